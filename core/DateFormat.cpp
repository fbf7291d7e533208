#include "core/DateFormat.h"

#include <QLocale>
#include <QRegularExpression>

QString adjustedDatePattern(const QString &pattern)
{
    // The separator is what stands between the first two date fields.
    static const QRegularExpression sep(QStringLiteral("[dMy]+([^dMy]+)[dMy]"));
    const QRegularExpressionMatch m = sep.match(pattern);
    if (!m.hasMatch())
        return pattern;
    const QString separator = m.captured(1);
    if (separator.size() == 1)
        return pattern;
    const QString trimmed = separator.trimmed();
    const QString one = trimmed.isEmpty() ? QString(separator.at(0)) : trimmed.left(1);
    return QString(pattern).replace(separator, one);
}

QString shortDatePattern()
{
    static const QString pattern = [] {
        QString p = adjustedDatePattern(QLocale().dateFormat(QLocale::ShortFormat));
        // Documents carry the full year (Qt's Czech short format has two digits: 31.12.08).
        if (!p.contains(QLatin1String("yyyy")))
            p.replace(QLatin1String("yy"), QLatin1String("yyyy"));
        return p;
    }();
    return pattern;
}
