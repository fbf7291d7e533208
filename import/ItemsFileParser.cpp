/*
 * Reads the offer card's items file into numbered records of a key and a quantity, from a workbook
 * sheet, a dBase table or tab-separated clipboard text. read() clears the records and dispatches
 * on the source; each source reader appends records in source order, and any failure clears them
 * again. Workbook and clipboard columns are 1-based numbers, while dBase columns are field names
 * matched without regard to letter case; validate() checks these assignments. Keys are cut to 255
 * characters and quantities are rounded to four decimal places.
 */
#include "import/ItemsFileParser.h"
#include "import/SourceReader.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

namespace import {

namespace {
// Longer keys are cut to this length, not rejected.
constexpr int kMaxKey = 255;

QString noDataText()
{
    return QStringLiteral("Zdrojový soubor neobsahuje požadovaná data.");
}

QString openErrorText(const QString &file)
{
    return QStringLiteral("Nastala chyba při načítání souboru \"%1\". Zkontrolujte prosím, zda není používán jiným "
                          "programem (např. zda není otevřen v MS Excel, apod.).")
        .arg(file);
}

QString quantityErrorText(qint64 row, const QString &value, bool clipboard)
{
    // The two texts differ only in how they name the source. row is the sheet row, the dBase
    // source row or the 1-based clipboard line.
    return (clipboard ? QStringLiteral("Chyba ve zdroji na řádku %1: hodnotu \"%2\" nelze konvertovat na počet mj.")
                      : QStringLiteral("Chyba ve zdrojovém souboru na řádku %1: hodnotu \"%2\" nelze konvertovat na počet mj."))
        .arg(row)
        .arg(value);
}

double fourPlaces(double v)
{
    // Rounds to four decimals: 2.123456 becomes 21234.56, then 21235, then 2.1235.
    return std::round(v * 10000.0) / 10000.0;
}

// A quantity written as text by the number rule of the import (Czech "1 234,5" or "1234.5").
bool quantityFromText(const QString &text, double *value)
{
    // Blank text is refused before parsing, so an empty clipboard cell is a quantity error rather
    // than zero.
    if (text.trimmed().isEmpty())
        return false;
    double v = 0;
    if (!readNumber(text, &v))
        return false;
    *value = fourPlaces(v);
    return true;
}

bool isWorkbook(ItemsSource s)
{
    // Clipboard and dBase are the two non-workbook sources.
    return s == ItemsSource::Xls || s == ItemsSource::Xlsx || s == ItemsSource::Ods;
}

SourceKind workbookKind(ItemsSource s)
{
    switch (s) {
    case ItemsSource::Xlsx:
        return SourceKind::Xlsx;
    case ItemsSource::Ods:
        return SourceKind::Ods;
    default:
        // The default covers Xls and any other source; it is only called for workbook sources.
        return SourceKind::Xls;
    }
}
} // namespace

QString itemsSourceName(ItemsSource source)
{
    switch (source) {
    case ItemsSource::Xls:
        return QStringLiteral("Sešit MS Excel (*.xls)");
    case ItemsSource::Dbf:
        return QStringLiteral("Soubor dBase (*.dbf)");
    case ItemsSource::Clipboard:
        return QStringLiteral("Schránka Windows");
    case ItemsSource::Xlsx:
        return kindName(SourceKind::Xlsx);
    case ItemsSource::Ods:
        return kindName(SourceKind::Ods);
    }
    // Reached only for a value outside the enum.
    return {};
}

QString itemsSourceFilter(ItemsSource source)
{
    const QString all = QStringLiteral(";;Všechny soubory (*)");
    switch (source) {
    case ItemsSource::Xls:
        return QStringLiteral("Sešity MS Excel (*.xls)") + all;
    case ItemsSource::Dbf:
        return QStringLiteral("Soubory dBase (*.dbf)") + all;
    case ItemsSource::Xlsx:
        return QStringLiteral("Sešity Excel (*.xlsx)") + all;
    case ItemsSource::Ods:
        return QStringLiteral("Tabulky OpenDocument (*.ods)") + all;
    // The clipboard has no file, so its filter is empty.
    case ItemsSource::Clipboard:
        break;
    }
    return {};
}

QString keyFieldName(int keyField)
{
    static const QStringList names = {QStringLiteral("Katalog"), QStringLiteral("Čárový kód"), QStringLiteral("PLU"),
                                      QStringLiteral("Zkratka"), QStringLiteral("Popis")};
    // An out-of-range index, e.g. -1 or 5, falls back to the first name.
    return names.value(keyField, names.first());
}

QString keyFieldColumn(int keyField)
{
    static const QStringList columns = {QStringLiteral("Katalog"), QStringLiteral("BarCode"), QStringLiteral("PLU"),
                                        QStringLiteral("Zkratka"), QStringLiteral("Popis")};
    // Same fallback as keyFieldName(): an out-of-range index gives Katalog.
    return columns.value(keyField, columns.first());
}

QString ItemsFileParser::validate(const ItemsFileSettings &settings)
{
    const auto source = ItemsSource(settings.source);
    // The checks stop at the first failure, in this order: file name, file exists, assignments,
    // column numbers.
    if (source != ItemsSource::Clipboard) {
        if (settings.fileName.trimmed().isEmpty())
            return QStringLiteral("Zadejte název zdrojového souboru.");
        if (!QFileInfo(settings.fileName).isFile())
            return QStringLiteral("Zdrojový soubor \"%1\" nebyl nalezen.").arg(settings.fileName);
    }
    // The quantity column is required only when the default quantity of 1 is off.
    if (settings.keyColumn.trimmed().isEmpty() || (!settings.defaultQuantity && settings.quantityColumn.trimmed().isEmpty()))
        return QStringLiteral("Určete všechna přiřazení sloupců ve zdroji dat.");
    // dBase columns are field names. For other sources each column must be a positive whole
    // number, e.g. " 3 " passes while "C" and "0" fail.
    if (source != ItemsSource::Dbf) {
        QStringList columns{settings.keyColumn};
        if (!settings.defaultQuantity)
            columns.append(settings.quantityColumn);
        for (const QString &c : columns) {
            bool ok = false;
            const int n = c.trimmed().toInt(&ok);
            if (!ok)
                return QStringLiteral("Sloupec ve zdroji dat musí být číslo.");
            if (n <= 0)
                return QStringLiteral("Sloupec ve zdroji dat musí být číslo větší než nula.");
        }
    }
    return {};
}

bool ItemsFileParser::read(const ItemsFileSettings &settings, const QString &clipboardText, QString *error)
{
    m_records.clear();
    const auto source = ItemsSource(settings.source);
    bool ok = false;
    if (source == ItemsSource::Clipboard)
        ok = readClipboard(settings, clipboardText, error);
    else if (source == ItemsSource::Dbf)
        ok = readDbf(settings, error);
    else
        ok = readWorkbook(settings, error);
    // No partial result is kept: a bad quantity on the tenth row discards the nine records before
    // it.
    if (!ok)
        m_records.clear();
    return ok;
}

bool ItemsFileParser::readWorkbook(const ItemsFileSettings &settings, QString *error)
{
    auto reader = makeReader(workbookKind(ItemsSource(settings.source)));
    // Rows are taken by their numbers in the sheet; the header row is skipped by number below.
    reader->setHeaderRow(false);
    QString why;
    // Only the first sheet is read. Any open or select failure gives the generic open-error text,
    // and the reader's own reason in why is not shown.
    if (!reader->open(settings.fileName, &why) || reader->tables().isEmpty()
        || !reader->selectTable(reader->tables().first(), &why)) {
        *error = openErrorText(settings.fileName);
        return false;
    }
    // Sheet rows are 1-based, so with a header the first data row is 2.
    const int firstRow = settings.headerRow ? 2 : 1;
    // Column numbers become 0-based indexes, e.g. "1" gives 0.
    const int keyColumn = settings.keyColumn.trimmed().toInt() - 1;
    const int quantityColumn = settings.quantityColumn.trimmed().toInt() - 1;
    while (reader->next()) {
        const qint64 row = reader->sourceRow();
        // record.number counts kept records, while row is the sheet's own number, used in
        // messages.
        if (row < firstRow)
            continue;
        ItemsFileRecord record;
        record.number = m_records.size() + 1;
        if (!settings.defaultQuantity) {
            double v = 0;
            const QString text = reader->text(quantityColumn);
            // Null, blank and non-numeric cells are all errors, and the message quotes the cell
            // text.
            if (reader->isNull(quantityColumn) || text.trimmed().isEmpty() || !reader->number(quantityColumn, &v, nullptr)) {
                *error = quantityErrorText(row, text, false);
                return false;
            }
            record.quantity = fourPlaces(v);
        }
        // With the default quantity on, the record keeps the quantity 1 it was created with.
        record.key = reader->text(keyColumn).left(kMaxKey);
        m_records.append(record);
    }
    // A reader error ends the read even after rows were taken, and its text is passed on as it
    // stands.
    if (!reader->errorText().isEmpty()) {
        *error = reader->errorText();
        return false;
    }
    // A sheet that is empty or holds only the header counts as having no data.
    if (m_records.isEmpty()) {
        *error = noDataText();
        return false;
    }
    return true;
}

bool ItemsFileParser::readDbf(const ItemsFileSettings &settings, QString *error)
{
    auto reader = makeReader(SourceKind::Dbf);
    QString why;
    if (!reader->open(settings.fileName, &why) || reader->tables().isEmpty()
        || !reader->selectTable(reader->tables().first(), &why)) {
        *error = openErrorText(settings.fileName);
        return false;
    }
    // A row-count hint of zero or below is refused as no data before any field is looked up.
    if (reader->rowCountHint() <= 0) {
        *error = noDataText();
        return false;
    }
    // Field names as dBase keeps them, without regard to letter case.
    auto field = [&](const QString &name) {
        // Returns the first column whose name matches the trimmed name, or -1.
        const QStringList columns = reader->columns();
        for (int i = 0; i < columns.size(); ++i)
            if (columns[i].compare(name.trimmed(), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int keyColumn = field(settings.keyColumn);
    if (keyColumn < 0) {
        *error = QStringLiteral("Sloupec \"%1\" nebyl ve zdrojovém souboru nalezen.").arg(settings.keyColumn);
        return false;
    }
    // -1 means no quantity is read, and records keep quantity 1.
    const int quantityColumn = settings.defaultQuantity ? -1 : field(settings.quantityColumn);
    if (!settings.defaultQuantity && quantityColumn < 0) {
        *error = QStringLiteral("Sloupec \"%1\" nebyl ve zdrojovém souboru nalezen.").arg(settings.quantityColumn);
        return false;
    }
    while (reader->next()) {
        ItemsFileRecord record;
        record.number = m_records.size() + 1;
        if (quantityColumn >= 0) {
            double v = 0;
            const QString text = reader->text(quantityColumn);
            // Unlike the workbook path, null or blank values are not checked separately; whatever
            // number() refuses is an error.
            if (!reader->number(quantityColumn, &v, nullptr)) {
                *error = quantityErrorText(reader->sourceRow(), text, false);
                return false;
            }
            record.quantity = fourPlaces(v);
        }
        record.key = reader->text(keyColumn).left(kMaxKey);
        m_records.append(record);
    }
    if (!reader->errorText().isEmpty()) {
        *error = reader->errorText();
        return false;
    }
    return true;
}

bool ItemsFileParser::readClipboard(const ItemsFileSettings &settings, const QString &text, QString *error)
{
    // Any of the three line-break styles splits lines, e.g. "a\r\nb\r\n" gives "a", "b", "".
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A copied range ends with a line break; it carries no line of its own.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // With a header the first line is skipped, so at least two lines are needed; without one, a
    // single line is enough.
    const int firstLine = settings.headerRow ? 1 : 0;
    if (lines.size() < firstLine + 1) {
        *error = QStringLiteral("Schránka neobsahuje požadovaná data.");
        return false;
    }
    // These are computed even when unused. A column past the end of a line, e.g. index 4 on a line
    // of three cells, reads as an empty string through value().
    const int keyColumn = settings.keyColumn.trimmed().toInt() - 1;
    const int quantityColumn = settings.quantityColumn.trimmed().toInt() - 1;
    for (int i = firstLine; i < lines.size(); ++i) {
        const QStringList pieces = lines[i].split(QLatin1Char('\t'));
        ItemsFileRecord record;
        record.number = m_records.size() + 1;
        if (!settings.defaultQuantity) {
            const QString value = pieces.value(quantityColumn);
            double v = 0;
            // Empty or unparsable text fails. The message uses i + 1, the 1-based clipboard line
            // counted from the top, header included.
            if (!quantityFromText(value, &v)) {
                *error = quantityErrorText(i + 1, value, true);
                return false;
            }
            record.quantity = v;
        }
        // A missing key column gives an empty key, not an error.
        record.key = pieces.value(keyColumn).left(kMaxKey);
        m_records.append(record);
    }
    return true;
}

} // namespace import
