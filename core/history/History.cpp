/*
 * Keeps the change history of offers in the Akce table: each saved offer can leave a row with a
 * one-line summary and, at the detailed level, JSON copies of its header and items. copyRows
 * snapshots a query into a TableCopy of column names and value rows. copyToText and copyFromText
 * turn such a copy into compact JSON and back. historyEntries lists one offer's rows, and
 * loadCopies reads a stored pair of copies back.
 */
#include "core/history/History.h"

#include "core/Prompter.h"
#include "core/Session.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSqlField>
#include <QSqlRecord>

namespace {
// Integers of every width become JSON integers and doubles become JSON numbers; any other type,
// dates and booleans included, is stored as its string form and comes back as text.
QJsonValue toJson(const QVariant &v)
{
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QJsonValue(v.toLongLong());
    case QMetaType::Double:
        return QJsonValue(v.toDouble());
    default:
        return QJsonValue(v.toString());
    }
}
} // namespace

QVariant TableCopy::value(qsizetype row, const QString &column) const
{
    // The server reports column names in lower case: a copy made there names them so.
    qsizetype c = -1;
    for (qsizetype i = 0; i < columns.size() && c < 0; ++i)
        if (columns[i].compare(column, Qt::CaseInsensitive) == 0)
            c = i;
    // A missing column, or a row or column index out of range, gives an invalid QVariant, which
    // reads as 0 or as empty text.
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows[row].size())
        return {};
    return rows[row][c];
}

QString offerStateText(int state)
{
    static const QStringList texts = {
        QStringLiteral("rozpracovaná (zatím neodeslaná)"),
        QStringLiteral("odeslaná (čekáme na vyjádření odběratele)"),
        QStringLiteral("korekce (dodatečná úprava)"),
        QStringLiteral("uzavřená (odběratel nabídku akceptoval)"),
        QStringLiteral("bez reakce (vyhrála konkurence ?)"),
        QStringLiteral("zamítnutá (nechceme pokračovat, jiný důvod)"),
        QStringLiteral("stornovaná"),
    };
    // State 0 gives the first text; an unknown state, negative or above 6, gives empty text.
    return texts.value(state);
}

QString amountText(double value) { return QLocale().toString(value, 'f', 2); }

TableCopy copyRows(Database &db, const QString &sql, const QVariantMap &params)
{
    TableCopy copy;
    QSqlQuery q = db.query(sql, params);
    // A failed query leaves the copy with no columns and no rows.
    if (!q.isActive())
        return copy;
    const QSqlRecord rec = q.record();
    for (int c = 0; c < rec.count(); ++c)
        copy.columns << rec.fieldName(c);
    while (q.next()) {
        QVariantList row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row << q.value(c);
        copy.rows << row;
    }
    return copy;
}

OfferCopy takeOfferCopy(Session &s, int offerId)
{
    return {copyRows(s.company, QStringLiteral("SELECT * FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), offerId}}),
            copyRows(s.company, QStringLiteral("SELECT * FROM NabPolozky WHERE CisloNab = :CisloNab ORDER BY Poradi ASC"),
                     {{QStringLiteral("CisloNab"), offerId}})};
}

QString copyToText(const TableCopy &copy)
{
    // An empty copy gives a null string, which recordAction stores as empty text rather than as an
    // empty JSON object.
    if (copy.isEmpty())
        return {};
    QJsonArray rows;
    for (const QVariantList &row : copy.rows) {
        QJsonArray values;
        for (const QVariant &v : row)
            values.append(toJson(v));
        rows.append(values);
    }
    const QJsonObject o{{QStringLiteral("columns"), QJsonArray::fromStringList(copy.columns)},
                        {QStringLiteral("rows"), rows}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

TableCopy copyFromText(const QString &text)
{
    TableCopy copy;
    // Text that is not a JSON object, including the empty text stored for a non-detailed entry,
    // parses to an empty object and so gives an empty copy.
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    for (const QJsonValue &c : o.value(QStringLiteral("columns")).toArray())
        copy.columns << c.toString();
    for (const QJsonValue &r : o.value(QStringLiteral("rows")).toArray())
        copy.rows << r.toArray().toVariantList();
    return copy;
}

bool recordAction(Session &s, ActionType type, int offerId, const QString &description, const QString &headerCopy,
                  const QString &itemsCopy)
{
    // An empty QString binds as NULL; the memo columns hold empty text instead.
    const auto text = [](const QString &t) { return t.isNull() ? QStringLiteral("") : t; };
    // The description is cut to 255 characters to fit the VARCHAR(255) Description column of Akce.
    // The date is written as text that historyEntries reads back with Qt::ISODate.
    const bool ok = s.company.exec(
        QStringLiteral("INSERT INTO Akce (ObjectType, ObjectID, ActionType, UserID, UserName, ActionDate, Description, "
                       "ActionData1, ActionData2) VALUES (:ObjectType, :ObjectID, :ActionType, :UserID, :UserName, "
                       ":ActionDate, :Description, :ActionData1, :ActionData2)"),
        {{QStringLiteral("ObjectType"), kObjectTypeOffer},
         {QStringLiteral("ObjectID"), offerId},
         {QStringLiteral("ActionType"), int(type)},
         {QStringLiteral("UserID"), s.user.uzivId},
         {QStringLiteral("UserName"), text(s.user.jmeno)},
         {QStringLiteral("ActionDate"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"))},
         {QStringLiteral("Description"), text(description.left(255))},
         {QStringLiteral("ActionData1"), text(headerCopy)},
         {QStringLiteral("ActionData2"), text(itemsCopy)}},
        QStringLiteral("Akce"), false);
    if (!ok)
        s.prompter.error(QStringLiteral("Při ukládání záznamu do tabulky Akce došlo k chybě: metoda \"Execute\" selhala."));
    return ok;
}

bool writeOfferHistory(Session &s, int offerId, bool isNew)
{
    const auto level = HistoryLevel(s.settings.urovenHistorie);
    // With history off, nothing is written and the save still counts as successful.
    if (level == HistoryLevel::Off)
        return true;
    const OfferCopy copy = takeOfferCopy(s, offerId);
    // State and total come from the first header row; with no such row both read as 0, giving the
    // first state text and a zero amount. trimmed drops the trailing space when the currency
    // symbol is empty.
    const QString summary = QStringLiteral("Stav: %1, Celkem s DPH: %2 %3")
                                .arg(offerStateText(copy.header.value(0, QStringLiteral("IDStav")).toInt()),
                                     amountText(copy.header.value(0, QStringLiteral("Celkem")).toDouble()),
                                     s.settings.symbolMeny)
                                .trimmed();
    // Only the detailed level stores the copies; otherwise both data columns get a null string,
    // which recordAction writes as empty text.
    const bool detailed = level == HistoryLevel::Detailed;
    return recordAction(s, isNew ? ActionType::Added : ActionType::Changed, offerId, summary,
                        detailed ? copyToText(copy.header) : QString(), detailed ? copyToText(copy.items) : QString());
}

QList<HistoryEntry> historyEntries(Session &s, int offerId)
{
    QList<HistoryEntry> entries;
    QSqlQuery q = s.company.query(QStringLiteral("SELECT ID, ActionType, UserName, ActionDate, Description FROM Akce "
                                                 "WHERE (ObjectID = :ObjectID) AND (ObjectType = :ObjectType) ORDER BY ID ASC"),
                                  {{QStringLiteral("ObjectID"), offerId}, {QStringLiteral("ObjectType"), kObjectTypeOffer}});
    // Entries come oldest first by ID; a date that does not parse gives an invalid QDateTime.
    while (q.next())
        entries.append({q.value(0).toInt(), ActionType(q.value(1).toInt()), q.value(2).toString(),
                        QDateTime::fromString(q.value(3).toString(), Qt::ISODate), q.value(4).toString()});
    return entries;
}

OfferCopy loadCopies(Session &s, int entryId)
{
    QSqlQuery q = s.company.query(QStringLiteral("SELECT ActionData1, ActionData2 FROM Akce WHERE ID = :ID"),
                                  {{QStringLiteral("ID"), entryId}});
    // An unknown entry ID gives two empty copies.
    if (!q.next())
        return {};
    return {copyFromText(q.value(0).toString()), copyFromText(q.value(1).toString())};
}
