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

namespace {
int twoDigitYear(int yy, int thisYear)
{
    int year = thisYear - thisYear % 100 + yy;
    if (year > thisYear + 19)
        year -= 100;
    else if (year <= thisYear - 81)
        year += 100;
    return year;
}
} // namespace

QDate parseTypedDate(const QString &text, const QString &pattern, const QDate &today)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // What the field itself shows always reads back, whatever the pattern's words.
    const QDate shown = QLocale().toDate(t, pattern);
    if (shown.isValid() && QLocale().toString(shown, pattern) == t)
        return shown;
    // Order of the parts as the pattern writes them (day first in Czech).
    QList<QChar> order;
    for (QChar c : pattern)
        if ((c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y')) && !order.contains(c))
            order.append(c);
    if (order.size() != 3)
        order = {QLatin1Char('d'), QLatin1Char('M'), QLatin1Char('y')};

    QStringList parts;
    static const QRegularExpression digitsOnly(QStringLiteral("^\\d{6}$|^\\d{8}$"));
    if (digitsOnly.match(t).hasMatch()) {
        // 050127 or 05012027: two digits for day and month, the rest for the year.
        int at = 0;
        for (QChar c : order) {
            const int len = c == QLatin1Char('y') ? t.size() - 4 : 2;
            parts << t.mid(at, len);
            at += len;
        }
    } else {
        static const QRegularExpression allowed(QStringLiteral("^\\d{1,4}(\\s*[./-]\\s*|\\s+)\\d{1,4}((\\s*[./-]\\s*|\\s+)\\d{1,4})?\\s*\\.?$"));
        if (!allowed.match(t).hasMatch())
            return {};
        static const QRegularExpression number(QStringLiteral("\\d+"));
        for (auto it = number.globalMatch(t); it.hasNext();)
            parts << it.next().captured();
    }
    int day = 0, month = 0, year = today.year();
    for (int i = 0; i < parts.size(); ++i) {
        const QString &p = parts[i];
        const int v = p.toInt();
        const QChar c = order[i];
        if (c == QLatin1Char('d')) {
            if (p.size() > 2)
                return {};
            day = v;
        } else if (c == QLatin1Char('M')) {
            if (p.size() > 2)
                return {};
            month = v;
        } else if (p.size() == 4) {
            year = v;
        } else if (p.size() == 2) {
            year = twoDigitYear(v, today.year());
        } else {
            return {};
        }
    }
    // Without a year only day and month may be given, in that order of the pattern.
    if (parts.size() == 2 && order[2] != QLatin1Char('y'))
        return {};
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}
