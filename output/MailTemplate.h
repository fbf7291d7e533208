#pragma once

// The text of an offer's e-mail, kept per company: a subject and a body with placeholders in
// braces that are filled from the offer when it is sent. A company that never saved its own
// texts uses the Czech defaults below. Changing the texts needs the right to the company's data.

#include <QString>
#include <QStringList>

struct Session;

namespace output {

struct MailTemplate
{
    QString subject;
    QString body;
};

// The placeholders a template may use, each "{name}" with its Czech description, in the order
// the settings dialog lists them.
struct MailPlaceholder
{
    QString name;         // without braces
    QString description;  // Czech, for the user
};
const QList<MailPlaceholder> &mailPlaceholders();

// The texts of a company that has not written its own.
MailTemplate defaultMailTemplate();

// The company's texts: Nastaveni key 20 (subject) and ImgData key 2 (body as UTF-8, since a body
// is longer than a settings value holds); each missing one is the default.
MailTemplate loadMailTemplate(Session &s);
// Writes both texts in one transaction; false (reported through the prompter) on failure.
bool saveMailTemplate(Session &s, const MailTemplate &t);

// Every "{name}" of a known placeholder replaced by its value; unknown braces stay as typed.
QString fillMailTemplate(const QString &text, const QHash<QString, QString> &values);

// The placeholder values of one offer: its number, dates, customer, issuer and our company.
QHash<QString, QString> offerMailValues(Session &s, qint64 offerId);

// The filled subject (on one line) and body of an offer's e-mail.
MailTemplate offerMailText(Session &s, qint64 offerId);

} // namespace output
