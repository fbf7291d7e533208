#pragma once
#include "import/SourceReader.h"

#include <QVector>

namespace import {

// One cell of a row as a reader found it: typed where the file says so (spreadsheet numbers,
// booleans, dBase numeric fields), text otherwise.
struct Cell
{
    enum class Type { Null, Text, Number, Bool };
    Type type = Type::Null;
    QString text;
    double value = 0;

    static Cell ofText(const QString &t) { return {Type::Text, t, 0}; }
    static Cell ofNumber(double v) { return {Type::Number, QString(), v}; }
    static Cell ofBool(bool b) { return {Type::Bool, QString(), b ? 1.0 : 0.0}; }
};

// The current row of a reader and the cell access all typed readers share: numbers as text by
// numberText(), booleans as "1"/"0", text cells as numbers by readNumber(), empty cells as 0.
class CellRow
{
public:
    void clear() { m_cells.clear(); }
    void set(int column, Cell cell);
    void append(Cell cell) { m_cells.append(std::move(cell)); }
    int size() const { return m_cells.size(); }
    bool isEmpty() const;  // no cell holds anything
    QString text(int column) const;
    bool number(int column, double *value, QString *error) const;
    bool isNull(int column) const;
    const Cell *cell(int column) const
    {
        return column >= 0 && column < m_cells.size() ? &m_cells.at(column) : nullptr;
    }
    // The largest column count a row may have; cells beyond are dropped, so that a hostile file
    // cannot make one row eat the memory.
    static constexpr int MaxColumns = 16384;

private:
    QVector<Cell> m_cells;
};

// "A", "B", ... "Z", "AA" -> 0, 1, ... 25, 26; -1 when not a column name.
int columnIndex(QStringView letters);
// The name of a column without a header: "F1", "F2", ... as users of spreadsheet imports know it.
QString unnamedColumn(int column);
// Column names from a header row: the row's cells up to the last one holding text, an empty
// cell named by unnamedColumn().
QStringList headerNames(const CellRow &row);

} // namespace import
