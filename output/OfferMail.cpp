/*
 * Sends an offer by e-mail through the desktop mail program. sendOfferByMail runs the steps in a
 * fixed order: it clears the temporary PDF and exports the report to it through the report runner.
 * It then asks for the address and options, lets the hand-off prepare, keeps the attachments that
 * exist, hands the message over and finally asks whether to mark the offer as sent.
 * isPlainMailAddress checks the dialog's address and is checked again inside xdgEmailArguments.
 * XdgEmailHandOff starts xdg-email with an argument list and polls it, so the caller's callback
 * keeps running while it waits.
 */
#include "output/OfferMail.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "offers/OfferData.h"
#include "output/MailTemplate.h"
#include "output/ReportCatalogue.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>

namespace output {

bool isPlainMailAddress(const QString &address)
{
    // All checks run on the trimmed text, which is also what sendOfferByMail and xdgEmailArguments
    // pass on.
    const QString a = address.trimmed();
    if (a.isEmpty() || a.startsWith(QLatin1Char('-')))
        return false;
    for (const QChar c : a) {
        // Any whitespace inside the address, control characters and DEL are refused.
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QChar(0x7f))
            return false;
        switch (c.unicode()) {
        case '?': case '&': case '%': case ',': case ';':
            return false;
        default: break;
        }
    }
    // One "@" with something on both sides: the mail program takes nothing else as an address.
    const qsizetype at = a.indexOf(QLatin1Char('@'));
    // Example: "a@b" passes (at 1, size 3), while "@b", "a@" and "a@b@c" fail.
    return at > 0 && at < a.size() - 1 && a.indexOf(QLatin1Char('@'), at + 1) < 0;
}

// Fixed file name, so each send reuses the same PDF path in the temporary folder.
QString mailPdfPath(const Session &s) { return s.tempFolder + QStringLiteral("nabidka.pdf"); }

QString customerMailAddress(Session &s, qint64 offerId)
{
    // Inner join: an offer without a company, or with a deleted one, yields no value, which
    // becomes an empty string.
    return s.company
        .scalar(QStringLiteral("SELECT a.Email FROM Nabidky n JOIN Adresar a ON a.ID = n.AdrCislo WHERE n.ID = :ID"),
                {{QStringLiteral("ID"), offerId}})
        .toString()
        .trimmed();
}

QStringList offerDocumentFiles(Session &s, qint64 offerId)
{
    QStringList files;
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Soubor FROM DokumentyNab WHERE CisloNab = :ID ORDER BY ID"),
                                  {{QStringLiteral("ID"), offerId}});
    while (q.next()) {
        const QString stored = q.value(0).toString();
        // When resolveDocument returns empty, the stored text is kept, so existingAttachments
        // later reports it as missing.
        const QString resolved = offers::resolveDocument(s, offerId, stored);
        files << (resolved.isEmpty() ? stored : resolved);
    }
    return files;
}

std::optional<QStringList> existingAttachments(Prompter &p, const QStringList &files)
{
    QStringList found;
    for (const QString &f : files) {
        // An empty entry counts as missing and also triggers the question.
        if (!f.isEmpty() && QFileInfo(f).isFile()) {
            found << QFileInfo(f).absoluteFilePath();
            continue;
        }
        // Answering No stops at once; the files after this one are not checked.
        if (!p.question(QStringLiteral("Soubor ") + f
                        + QStringLiteral(" neexistuje a nebude tedy připojen k e-mailu. Chcete pokračovat ?")))
            return std::nullopt;
    }
    return found;
}

QStringList xdgEmailArguments(const MailMessage &message)
{
    // The address is checked here too, so no argument list is built for an address that is not
    // plain.
    if (!isPlainMailAddress(message.to))
        return {};
    // Paths are passed as UTF-8 whatever the locale says.
    QStringList args{QStringLiteral("--utf8")};
    // Taken as the values of their options whatever they hold; the mail program shows them for editing.
    if (!message.subject.isEmpty())
        args << QStringLiteral("--subject") << message.subject;
    if (!message.body.isEmpty())
        args << QStringLiteral("--body") << message.body;
    for (const QString &f : message.attachments)
        args << QStringLiteral("--attach") << f;
    // The address comes last, after all options.
    args << message.to.trimmed();
    return args;
}

QString MailHandOff::workingText() const
{
    return QStringLiteral("Generování e-mailu, spouštění výchozího poštovního klienta\n[prosím čekejte]");
}

bool XdgEmailHandOff::handOver(const MailMessage &message, QString &error)
{
    const QStringList args = xdgEmailArguments(message);
    if (args.isEmpty()) {
        error = kInvalidMailAddress;
        return false;
    }
    QProcess p;
    p.setProgram(m_program);
    p.setArguments(args);
    // Standard output goes to this program's output; standard error stays captured for the error
    // text below.
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start();
    // -1 waits for the start with no time limit.
    if (!p.waitForStarted(-1)) {
        error = QStringLiteral("Poštovní klient se nepodařilo spustit (") + m_program
                + QStringLiteral("). Nainstalujte balík xdg-utils a nastavte výchozí poštovní program.");
        return false;
    }
    // Polls in 10 ms steps so m_whileWaiting can run between them; there is no timeout, and the
    // loop ends only when the process has ended.
    while (p.state() != QProcess::NotRunning) {
        p.waitForFinished(10);
        if (m_whileWaiting)
            m_whileWaiting();
    }
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    // Only the last 2000 characters of the error output are added to the message.
    const QString said = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    error = QStringLiteral("Výchozí poštovní klient se nepodařilo spustit.")
            + (said.isEmpty() ? QString() : QStringLiteral("\n\n") + said.right(2000));
    return false;
}

MailOutcome sendOfferByMail(Session &s, const PrintSource &source, const ReportRow &report, MailHandOff &handOff,
                            const std::function<std::optional<MailDetails>(const QString &address)> &askDetails,
                            const std::function<void()> &whileWaiting)
{
    MailOutcome outcome;
    const QString pdf = mailPdfPath(s);
    // The old PDF is removed first; if it still exists afterwards the send stops, so an earlier
    // PDF is never attached as the new one.
    QFile::remove(pdf);
    if (QFileInfo::exists(pdf)) {
        s.prompter.error(QStringLiteral("Nelze přepsat dočasný soubor ") + pdf);
        return outcome;
    }

    RunSettings settings;
    settings.exportFile = pdf;
    QStringList written;
    // written lists the helper files prepareRun created; they are removed whether or not the run
    // started.
    const std::optional<RunFiles> files = prepareRun(s, source, report, Operation::PdfExport, settings, written);
    RunnerResult result;
    // Short-circuit: the runner is not called when prepareRun returned nothing.
    const bool started = files && runReportRunner(s, *files, whileWaiting, nullptr, &result);
    for (const QString &f : written)
        QFile::remove(f);
    if (!started)
        return outcome;
    // A run that made no PDF is said why; the missing PDF is then asked about with the others.
    if (const QString failure = runFailure(s, result, Operation::PdfExport, pdf); !failure.isEmpty()) {
        // The failed PDF is removed, so existingAttachments asks about it like any other missing
        // file.
        QFile::remove(pdf);
        s.prompter.error(failure);
    }

    // The dialog is shown even after a failed export and starts with the customer's address, which
    // may be empty.
    const std::optional<MailDetails> details = askDetails(customerMailAddress(s, source.offerId));
    if (!details)
        return outcome;
    if (!isPlainMailAddress(details->address)) {
        s.prompter.warning(kInvalidMailAddress);
        return outcome;
    }

    MailMessage message;
    message.to = details->address.trimmed();
    const MailTemplate text = offerMailText(s, source.offerId);
    message.subject = text.subject;
    message.body = text.body;
    // fromName is the company name from settings; the address and texts are set just above.
    message.fromName = s.settings.nazev;
    {
        QString error;
        // prepare runs before the progress window is opened; an empty error means the user
        // cancelled and nothing is shown.
        if (!handOff.prepare(error)) {
            if (!error.isEmpty())
                s.prompter.error(error);
            return outcome;
        }
    }
    {
        // The cancel flag is cleared before the scope opens, so an earlier cancel cannot stop this
        // hand-off.
        s.progress.clearCancel();
        ProgressScope progress(s.progress, handOff.workingText(), handOff.cancellable());
        // The PDF is always the first attachment, followed by the offer's documents when they were
        // asked for.
        QStringList attachments{pdf};
        if (details->withDocuments)
            attachments << offerDocumentFiles(s, source.offerId);
        const std::optional<QStringList> existing = existingAttachments(s.prompter, attachments);
        if (!existing)
            return outcome;
        message.attachments = *existing;
        QString error;
        outcome.handedOver = handOff.handOver(message, error);
        if (!outcome.handedOver) {
            if (!error.isEmpty())
                s.prompter.error(error);
            return outcome;
        }
    }
    // Reached only after a successful hand-off; whether to mark the offer is left to
    // offerToMarkSent.
    outcome.markedSent = offerToMarkSent(s, source.offerId);
    return outcome;
}

} // namespace output
