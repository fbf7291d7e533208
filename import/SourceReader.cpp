/*
 * Turns a source kind into its reader and maps kinds to and from file suffixes and Czech display
 * names. It also holds the number rules every reader shares: readNumber() parses cell text and
 * numberText() writes a double back as cell text. readNumber() first tries a fast scan for plain
 * ASCII numbers and falls back to two regular expressions only when that scan refuses.
 * makeReader() sends .xls and Access files to IsolatedReader. makeDirectReader() builds every kind
 * in this process.
 */
#include "import/SourceReader.h"
#include "import/AccessReader.h"
#include "import/CsvReader.h"
#include "import/DbfReader.h"
#include "import/IsolatedReader.h"
#include "import/OdsReader.h"
#include "import/XlsReader.h"
#include "import/XlsxReader.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <optional>

namespace import {

std::unique_ptr<SourceReader> makeReader(SourceKind kind)
{
    // Only these two kinds go through IsolatedReader; every other kind gets the same object
    // makeDirectReader() would build.
    if (kind == SourceKind::Xls || kind == SourceKind::Access)
        return std::make_unique<IsolatedReader>(kind);
    return makeDirectReader(kind);
}

std::unique_ptr<SourceReader> makeDirectReader(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Xls:
        return std::make_unique<XlsReader>();
    case SourceKind::Dbf:
        return std::make_unique<DbfReader>();
    case SourceKind::Text:
        return std::make_unique<CsvReader>();
    case SourceKind::Access:
        return std::make_unique<AccessReader>();
    case SourceKind::Xlsx:
        return std::make_unique<XlsxReader>();
    case SourceKind::Ods:
        return std::make_unique<OdsReader>();
    }
    // Reached only for a value outside the enum, since every listed kind returns inside the
    // switch.
    return nullptr;
}

SourceKind kindForSuffix(const QString &suffix, bool *ok)
{
    // Surrounding blanks and case are dropped, so " CSV " and "csv" both give Text.
    const QString s = suffix.trimmed().toLower();
    if (ok)
        *ok = true;
    if (s == QLatin1String("xls"))
        return SourceKind::Xls;
    if (s == QLatin1String("dbf"))
        return SourceKind::Dbf;
    if (s == QLatin1String("csv") || s == QLatin1String("txt"))
        return SourceKind::Text;
    if (s == QLatin1String("mdb") || s == QLatin1String("accdb"))
        return SourceKind::Access;
    if (s == QLatin1String("xlsx"))
        return SourceKind::Xlsx;
    if (s == QLatin1String("ods"))
        return SourceKind::Ods;
    if (ok)
        *ok = false;
    // An unknown suffix still returns Text, so callers must check ok rather than the returned
    // kind.
    return SourceKind::Text;
}

QString kindName(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Xls:
        return QStringLiteral("Sešit MS Excel (*.xls)");
    case SourceKind::Dbf:
        return QStringLiteral("Soubor dBase (*.dbf)");
    case SourceKind::Text:
        return QStringLiteral("Textový soubor (*.csv)");
    case SourceKind::Access:
        return QStringLiteral("Soubor Access (*.mdb)");
    case SourceKind::Xlsx:
        return QStringLiteral("Sešit Excel (*.xlsx)");
    case SourceKind::Ods:
        return QStringLiteral("Tabulka OpenDocument (*.ods)");
    }
    return {};
}

QList<SourceKind> allKinds()
{
    return {SourceKind::Xls, SourceKind::Dbf, SourceKind::Text, SourceKind::Access, SourceKind::Xlsx, SourceKind::Ods};
}

namespace {

// The common case of a supplier's file, plain ASCII "[+-]digits" with an optional ',' or '.' and
// decimals between ASCII blanks: read without the expressions below, with the same result. Anything
// else (groups of thousands, other spaces, other digits) is left to the full rule.
std::optional<double> plainAsciiNumber(const QString &text)
{
    const QChar *b = text.constData();
    const QChar *e = b + text.size();
    const auto blank = [](QChar c) { return c == u' ' || (c.unicode() >= 9 && c.unicode() <= 13); };
    while (b < e && blank(*b))
        ++b;
    while (e > b && blank(e[-1]))
        --e;
    // Sixty-four characters at most, so every digit plus one '.' fits in the 72-byte buffer;
    // longer text goes to the full rule.
    if (e - b > 64)
        return std::nullopt;
    char buffer[72];
    int n = 0;
    const QChar *p = b;
    // Only the sign is noted here; the digits are parsed unsigned and negated at the end.
    const bool negative = p < e && *p == u'-';
    if (p < e && (*p == u'-' || *p == u'+'))
        ++p;
    const auto digits = [&] {
        const QChar *start = p;
        while (p < e && p->unicode() >= '0' && p->unicode() <= '9')
            buffer[n++] = char(p++->unicode());
        return p > start;
    };
    if (!digits())
        return std::nullopt;
    // A comma and a point both become '.', so "12,5" and "12.5" read as 12.5, and a separator must
    // be followed by at least one digit.
    if (p < e && (*p == u',' || *p == u'.')) {
        ++p;
        buffer[n++] = '.';
        if (!digits())
            return std::nullopt;
    }
    // Any leftover character, such as a space between thousands, refuses the fast path so that
    // readNumber() applies the regular expressions.
    if (p != e)
        return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(buffer, buffer + n, v);
    if (ec != std::errc() || end != buffer + n || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

} // namespace

bool readNumber(const QString &text, double *value, QString *error)
{
    if (const std::optional<double> v = plainAsciiNumber(text)) {
        if (value)
            *value = *v;
        return true;
    }
    // Non-breaking and narrow non-breaking spaces are what spreadsheets put between groups.
    QString t = text;
    t.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    t = t.trimmed();
    static const QRegularExpression czech(QStringLiteral("^([+-]?)(\\d{1,3}(?: \\d{3})+|\\d+)(?:,(\\d+))?$"));
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d+)(?:\\.(\\d+))?$"));
    QRegularExpressionMatch m = czech.match(t);
    // The Czech form is tried first. For example, "1 234,5" with non-breaking spaces captures "1
    // 234" and "5", which becomes "1234.5" and then 1234.5.
    if (!m.hasMatch())
        m = plain.match(t);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("hodnotu \"%1\" nelze převést na číslo").arg(text);
        return false;
    }
    QString digits = m.captured(2).remove(QLatin1Char(' '));
    if (!m.captured(3).isEmpty())
        digits += QLatin1Char('.') + m.captured(3);
    bool ok = false;
    double v = digits.toDouble(&ok);
    if (!ok || !std::isfinite(v)) {
        if (error)
            *error = QStringLiteral("hodnotu \"%1\" nelze převést na číslo").arg(text);
        return false;
    }
    // The sign is applied after conversion because the captured digits never carry it.
    if (m.captured(1) == QLatin1String("-"))
        v = -v;
    if (value)
        *value = v;
    return true;
}

QString numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    // Whole values below 1e15 in magnitude print through qint64, so 3.0 gives "3" with no
    // decimals.
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Shortest representation that reads back exactly; written without an exponent.
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (s.contains(QLatin1Char('e')))
    {
        // A value whose shortest form has an exponent is rewritten with 15 fixed decimals and the
        // trailing zeros are stripped. For example, 1e20 goes from "1e+20" to
        // "100000000000000000000".
        s = QString::number(value, 'f', 15);
        s.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        if (s.isEmpty() || s == QLatin1String("-"))
            s = QStringLiteral("0");
    }
    return s;
}

} // namespace import
