#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The items file of the offer card: a list that names price-list items by a key and a quantity,
// read from a workbook, a dBase table or text from the clipboard. The parser only reads; finding
// the items and adding them to the offer is the offer card's.
namespace import {

// Sources in the order of the dialog's list; the first three are the stored codes 0-2.
enum class ItemsSource { Xls = 0, Dbf = 1, Clipboard = 2, Xlsx = 3, Ods = 4 };
inline constexpr int kItemsSourceCount = 5;
QString itemsSourceName(ItemsSource source);
// The file-dialog filter of a file source ("Sešity MS Excel (*.xls);;Všechny soubory (*)").
QString itemsSourceFilter(ItemsSource source);

// Key fields in the order of the dialog's list and the column of Zasoby each one names.
inline constexpr int kKeyFieldCount = 5;
QString keyFieldName(int keyField);    // "Katalog", "Čárový kód", "PLU", "Zkratka", "Popis"
QString keyFieldColumn(int keyField);  // Katalog, BarCode, PLU, Zkratka, Popis (fixed list)

struct ItemsFileSettings
{
    int source = 0;            // ItemsSource
    int keyField = 0;
    QString fileName;
    bool headerRow = true;     // "první řádek obsahuje nadpisy sloupců"
    QString keyColumn;         // workbook and clipboard: column number 1..; dBase: field name
    QString quantityColumn;
    bool defaultQuantity = true;  // "na přidané položky dosadit Počet m.j. = 1"

    bool operator==(const ItemsFileSettings &) const = default;
};

struct ItemsFileRecord
{
    int number = 0;     // 1-based, in source order
    QString key;        // at most 255 characters
    double quantity = 1;  // four decimal places
};

class ItemsFileParser
{
public:
    // The checks of the dialog's OK in their order (file, column assignments, column numbers); the
    // first failing one's message, or an empty string.
    static QString validate(const ItemsFileSettings &settings);
    // Reads the source the settings name (the clipboard text for the clipboard source). The records
    // are cleared first; false with the message on failure.
    bool read(const ItemsFileSettings &settings, const QString &clipboardText, QString *error);
    const QList<ItemsFileRecord> &records() const { return m_records; }

private:
    bool readWorkbook(const ItemsFileSettings &settings, QString *error);
    bool readDbf(const ItemsFileSettings &settings, QString *error);
    bool readClipboard(const ItemsFileSettings &settings, const QString &text, QString *error);

    QList<ItemsFileRecord> m_records;
};

} // namespace import
