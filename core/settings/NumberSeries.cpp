#include "core/settings/NumberSeries.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/settings/Commit.h"

namespace {
const QString kTable = QStringLiteral("CisRady");
// The module's first row, as the program has always taken it.
const QString kFirstRow = QStringLiteral("(SELECT MIN(ID) FROM CisRady WHERE ModulOzn = :ModulOzn)");
} // namespace

NumberSeries readNumberSeries(Session &s, const QString &module)
{
    NumberSeries series;
    QSqlQuery q = s.company.query(QStringLiteral("SELECT ID, PrefixOzn, Cislo, PocetMist FROM CisRady WHERE ID = ")
                                      + kFirstRow,
                                  {{QStringLiteral("ModulOzn"), module}});
    if (q.isActive() && q.next()) {
        series.id = q.value(0).toLongLong();
        series.prefix = q.value(1).toString();
        series.cislo = q.value(2).toInt();
        series.pocetMist = q.value(3).toInt();
    }
    return series;
}

bool writeNumberSeries(Session &s, const QString &module, const NumberSeries &series)
{
    QVariantMap params{{QStringLiteral("PrefixOzn"), series.prefix},
                       {QStringLiteral("Cislo"), series.cislo},
                       {QStringLiteral("PocetMist"), series.pocetMist},
                       {QStringLiteral("ModulOzn"), module}};
    if (series.id == 0)
        return s.company.exec(QStringLiteral("INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) "
                                             "VALUES (:PrefixOzn, :Cislo, :PocetMist, :ModulOzn)"),
                              params, kTable);
    params.insert(QStringLiteral("ID"), series.id);
    return s.company.exec(QStringLiteral("UPDATE CisRady SET PrefixOzn = :PrefixOzn, Cislo = :Cislo, "
                                         "PocetMist = :PocetMist, ModulOzn = :ModulOzn WHERE ID = :ID"),
                          params, kTable);
}

QString formatDocumentNumber(const QString &prefix, qint64 number, int places)
{
    const QString digits = QString::number(number);
    const int zeros = qBound(0, places - int(digits.size()), 5);
    return prefix + QString(zeros, QLatin1Char('0')) + digits;
}

std::optional<DocumentNumber> nextDocumentNumber(Session &s, const QString &module)
{
    const QVariantMap params{{QStringLiteral("ModulOzn"), module}};
    // Inside a caller's transaction this guard does not start one; the caller's commit then
    // publishes the number.
    Transaction transaction(s.company);
    // Advancing first takes the write lock before anything is read, so a second station waits
    // here until this one has committed and then reads the advanced value.
    if (!s.company.exec(QStringLiteral("UPDATE CisRady SET Cislo = COALESCE(Cislo, 0) + 1 WHERE ID = ") + kFirstRow,
                        params, kTable))
        return std::nullopt;
    QSqlQuery q = s.company.query(QStringLiteral("SELECT PrefixOzn, Cislo, PocetMist FROM CisRady WHERE ID = ")
                                      + kFirstRow,
                                  params);
    if (!q.isActive() || !q.next())
        return std::nullopt;  // no series: nothing was advanced
    DocumentNumber result;
    result.prefix = q.value(0).toString();
    result.value = q.value(1).toLongLong() - 1;
    result.number = formatDocumentNumber(result.prefix, result.value, q.value(2).toInt());
    q.finish();
    if (!commitOrReport(s, transaction, kTable))
        return std::nullopt;
    return result;
}
