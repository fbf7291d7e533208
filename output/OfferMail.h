#pragma once

// Sending an offer by e-mail: the offer's report as a PDF in the per-user temporary folder, the
// attachments (the PDF first, then the offer's documents), and the hand-off to the desktop mail
// program, which shows the message for editing and sending. The program has no mail transport of
// its own here, and the mail program cannot tell whether the user really sent the message: a
// hand-off that the mail program accepted counts as sent.

#include "output/ReportRun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Prompter;
struct Session;

namespace output {

inline const QString kInvalidMailAddress = QStringLiteral("Zadejte platnou e-mailovou adresu.");

// A plain address "local@domain" (surrounding blanks ignored): no blanks or control characters,
// none of ? & % , ; (which would add recipients, attachments or fields to the mailto link the mail
// program receives) and no leading "-" (which would read as an option).
bool isPlainMailAddress(const QString &address);

// The working file: nabidka.pdf in the per-user temporary folder.
QString mailPdfPath(const Session &s);

// The e-mail address of the offer's customer, empty when the offer has none or the company no
// longer exists.
QString customerMailAddress(Session &s, qint64 offerId);

// The offer's documents in stored order, each link into the offer's shared folder resolved; a
// link that names no file keeps its stored text (it is then reported as missing).
QStringList offerDocumentFiles(Session &s, qint64 offerId);

// The files that exist, in the given order. For each missing one the user is asked whether to go
// on without it; nullopt when the user said No (nothing is sent).
std::optional<QStringList> existingAttachments(Prompter &p, const QStringList &files);

struct MailMessage
{
    QString to;
    QStringList attachments;  // full paths, in order
    QString subject{};        // from the company's template; may be empty
    QString body{};
    QString fromName{};       // our company's name, shown as the sender's name over SMTP
};

// Hands a message to the user's mail program, which shows it for editing and sending.
class MailHandOff
{
public:
    virtual ~MailHandOff() = default;
    // True when the mail program took the message; otherwise error may say why (empty when the
    // user cancelled in the mail program).
    virtual bool handOver(const MailMessage &message, QString &error) = 0;
    // Before the working window: what must be asked first (a password). False stops the sending;
    // error says why (empty when the user cancelled).
    virtual bool prepare(QString &error)
    {
        Q_UNUSED(error);
        return true;
    }
    // The working window's text while the message is handed over, and whether it can be cancelled.
    virtual QString workingText() const;
    virtual bool cancellable() const { return false; }
};

// The arguments of xdg-email for a message: "--utf8", "--subject" and "--body" with the texts
// when there are any, "--attach" and the path for each file, then the address. Empty when the
// address is not a plain one.
QStringList xdgEmailArguments(const MailMessage &message);

// xdg-email started with an argument list (no shell); exit code 0 counts as taken.
class XdgEmailHandOff : public MailHandOff
{
public:
    explicit XdgEmailHandOff(std::function<void()> whileWaiting = {}, QString program = QStringLiteral("xdg-email"))
        : m_whileWaiting(std::move(whileWaiting)), m_program(std::move(program))
    {
    }
    bool handOver(const MailMessage &message, QString &error) override;

private:
    std::function<void()> m_whileWaiting;
    QString m_program;
};

// What the send dialog returns.
struct MailDetails
{
    QString address;
    bool withDocuments = false;
};

struct MailOutcome
{
    bool handedOver = false;  // the mail program took the message
    bool markedSent = false;  // the offer was then marked as sent
};

// The whole flow for the offer of source (module 1, kind 1) and a single-offer report: the PDF
// through the report runner, the send dialog (askDetails gets the customer's address and returns
// nullopt on Cancel), the attachments, the hand-off and then the question whether to mark the offer
// as sent. Every stop is explained through the prompter.
MailOutcome sendOfferByMail(Session &s, const PrintSource &source, const ReportRow &report, MailHandOff &handOff,
                            const std::function<std::optional<MailDetails>(const QString &address)> &askDetails,
                            const std::function<void()> &whileWaiting = {});

} // namespace output
