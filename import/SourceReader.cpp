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
#include <cmath>

namespace import {

std::unique_ptr<SourceReader> makeReader(SourceKind kind)
{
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
    return nullptr;
}

SourceKind kindForSuffix(const QString &suffix, bool *ok)
{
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

bool readNumber(const QString &text, double *value, QString *error)
{
    // Non-breaking and narrow non-breaking spaces are what spreadsheets put between groups.
    QString t = text;
    t.replace(QChar(0x00A0), QLatin1Char(' ')).replace(QChar(0x202F), QLatin1Char(' '));
    t = t.trimmed();
    static const QRegularExpression czech(QStringLiteral("^([+-]?)(\\d{1,3}(?: \\d{3})+|\\d+)(?:,(\\d+))?$"));
    static const QRegularExpression plain(QStringLiteral("^([+-]?)(\\d+)(?:\\.(\\d+))?$"));
    QRegularExpressionMatch m = czech.match(t);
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
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    // Shortest representation that reads back exactly; written without an exponent.
    QString s = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (s.contains(QLatin1Char('e')))
    {
        s = QString::number(value, 'f', 15);
        s.remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        if (s.isEmpty() || s == QLatin1String("-"))
            s = QStringLiteral("0");
    }
    return s;
}

} // namespace import
