/*
 * Loads, saves and fills the per-company texts of an offer's e-mail. The subject is read from
 * Nastaveni and the body from ImgData, each by its IDHodnoty key, and a missing row keeps the
 * default text. offerMailText ties the pieces together: it loads the texts, reads one offer's
 * values from Nabidky and the session, and substitutes "{name}" placeholders in both texts. Saving
 * writes both rows inside one transaction, so a write that fails returns before the commit.
 */
#include "output/MailTemplate.h"

#include "core/Session.h"
#include "core/db/Database.h"
#include "core/settings/Commit.h"

#include <QDate>
#include <QHash>
#include <QSqlQuery>

namespace output {

namespace {

// IDHodnoty keys of the subject row in Nastaveni and the body row in ImgData; loading and saving
// must use the same pair.
constexpr int kSubjectKey = 20;  // Nastaveni
constexpr int kBodyKey = 2;      // ImgData
const QString kSubjectDescription = QStringLiteral("E-mail - předmět zprávy");
const QString kBodyDescription = QStringLiteral("E-mail - text zprávy");

// The first row of a key, as the settings stores read them.
QVariant firstValue(Session &s, const QString &table, int key, bool &found)
{
    // Ordering by ID makes the lowest-ID row of the key the one read, which is the same row
    // writeValue updates.
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Hodnota FROM ") + table
                                      + QStringLiteral(" WHERE IDHodnoty = :K ORDER BY ID"),
                                  {{QStringLiteral("K"), key}});
    found = q.isActive() && q.next();
    return found ? q.value(0) : QVariant();
}

bool writeValue(Session &s, const QString &table, int key, const QString &popis, const QVariant &value)
{
    const QVariantMap params{{QStringLiteral("K"), key}, {QStringLiteral("P"), popis}, {QStringLiteral("H"), value}};
    // An existing key has its lowest-ID row updated, matching what firstValue reads; otherwise a
    // new row is inserted. Any further rows with the same key are left as they are.
    const QVariant id = s.company.scalar(QStringLiteral("SELECT MIN(ID) FROM ") + table + QStringLiteral(" WHERE IDHodnoty = :K"),
                                         {{QStringLiteral("K"), key}});
    if (!id.isNull() && id.isValid()) {
        QVariantMap update = params;
        update.insert(QStringLiteral("ID"), id);
        return s.company.updateRow(QStringLiteral("UPDATE ") + table
                                       + QStringLiteral(" SET IDHodnoty = :K, Popis = :P, Hodnota = :H WHERE ID = :ID"),
                                   update, table);
    }
    return s.company.exec(QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (IDHodnoty, Popis, Hodnota) VALUES (:K, :P, :H)"),
                          params, table);
}

QString czechDate(const QVariant &stored)
{
    // Only the first ten characters are parsed as an ISO date, so a stored date-time still
    // converts. The result shows day and month without leading zeros; anything unparsable becomes
    // an empty string.
    const QDate d = QDate::fromString(stored.toString().left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("d. M. yyyy")) : QString();
}

} // namespace

const QList<MailPlaceholder> &mailPlaceholders()
{
    static const QList<MailPlaceholder> list = {
        {QStringLiteral("cislo"), QStringLiteral("číslo nabídky")},
        {QStringLiteral("datum"), QStringLiteral("datum vystavení")},
        {QStringLiteral("platnost"), QStringLiteral("platnost do")},
        {QStringLiteral("odberatel"), QStringLiteral("název odběratele")},
        {QStringLiteral("kontakt"), QStringLiteral("kontaktní osoba odběratele")},
        {QStringLiteral("vystavil"), QStringLiteral("kdo nabídku vystavil")},
        {QStringLiteral("firma"), QStringLiteral("název vaší firmy")},
    };
    return list;
}

MailTemplate defaultMailTemplate()
{
    return {QStringLiteral("Nabídka {cislo} - {firma}"),
            QStringLiteral("Dobrý den,\n\n"
                           "v příloze Vám zasíláme nabídku č. {cislo} ze dne {datum}.\n\n"
                           "V případě dotazů nás neváhejte kontaktovat.\n\n"
                           "S pozdravem\n\n"
                           "{vystavil}\n"
                           "{firma}\n")};
}

MailTemplate loadMailTemplate(Session &s)
{
    MailTemplate t = defaultMailTemplate();
    bool found = false;
    const QVariant subject = firstValue(s, QStringLiteral("Nastaveni"), kSubjectKey, found);
    if (found)
        t.subject = subject.toString();
    // The body is stored as bytes and decoded as UTF-8, mirroring the toUtf8 in saveMailTemplate.
    const QVariant body = firstValue(s, QStringLiteral("ImgData"), kBodyKey, found);
    if (found)
        t.body = QString::fromUtf8(body.toByteArray());
    return t;
}

bool saveMailTemplate(Session &s, const MailTemplate &t)
{
    Transaction transaction(s.company);
    // A subject is one line of at most a settings value.
    QString subject = t.subject;
    // Line breaks become spaces and the subject is cut to 255 characters, so it fits one settings
    // value.
    subject.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (!writeValue(s, QStringLiteral("Nastaveni"), kSubjectKey, kSubjectDescription, subject.left(255))
        || !writeValue(s, QStringLiteral("ImgData"), kBodyKey, kBodyDescription, t.body.toUtf8()))
        return false;
    return commitOrReport(s, transaction, QStringLiteral("Nastaveni"));
}

QString fillMailTemplate(const QString &text, const QHash<QString, QString> &values)
{
    QString out;
    out.reserve(text.size() + 64);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A '{' with no later '}' is copied as it is. A brace pair whose inner text is not a known
        // key copies only the '{' and goes on scanning. For example, "{a{cislo}" yields "{a"
        // followed by the value of cislo.
        if (c == QLatin1Char('{')) {
            const qsizetype end = text.indexOf(QLatin1Char('}'), i + 1);
            if (end > i) {
                const QString name = text.mid(i + 1, end - i - 1);
                const auto it = values.constFind(name);
                if (it != values.constEnd()) {
                    out += *it;
                    i = end + 1;
                    continue;
                }
            }
        }
        out += c;
        ++i;
    }
    return out;
}

QHash<QString, QString> offerMailValues(Session &s, qint64 offerId)
{
    QHash<QString, QString> v;
    // Every placeholder starts empty, so a missing offer or field removes its "{name}" instead of
    // leaving the braces in the mail.
    for (const MailPlaceholder &p : mailPlaceholders())
        v.insert(p.name, QString());
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Doklad, DatVystaveni, DatPlatnosti, AdrNazev, AdrKontakt, Vytvoril "
                                                 "FROM Nabidky WHERE ID = :ID"),
                                  {{QStringLiteral("ID"), offerId}});
    if (q.isActive() && q.next()) {
        v[QStringLiteral("cislo")] = q.value(0).toString();
        v[QStringLiteral("datum")] = czechDate(q.value(1));
        v[QStringLiteral("platnost")] = czechDate(q.value(2));
        v[QStringLiteral("odberatel")] = q.value(3).toString();
        v[QStringLiteral("kontakt")] = q.value(4).toString();
        v[QStringLiteral("vystavil")] = q.value(5).toString();
    }
    // Offers written before the issuer was recorded are signed by whoever sends them.
    if (v[QStringLiteral("vystavil")].trimmed().isEmpty())
        v[QStringLiteral("vystavil")] = s.user.jmeno;
    v[QStringLiteral("firma")] = s.settings.nazev;
    return v;
}

MailTemplate offerMailText(Session &s, qint64 offerId)
{
    const MailTemplate t = loadMailTemplate(s);
    const QHash<QString, QString> values = offerMailValues(s, offerId);
    // simplified collapses the double space left by an empty value: "Nabídka {cislo} - {firma}"
    // with no number becomes "Nabídka - " followed by the firm's name.
    QString subject = fillMailTemplate(t.subject, values).simplified();
    return {subject, fillMailTemplate(t.body, values)};
}

} // namespace output
