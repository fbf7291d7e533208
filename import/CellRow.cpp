/*
 * Holds one reader row as typed cells and answers text, number and null queries over it, with a
 * column past the row's end reading as null. set() grows the row with Null cells up to the given
 * column and drops any column outside 0..MaxColumns-1. The free functions turn spreadsheet letters
 * into indexes and a header row into column names.
 */
#include "import/CellRow.h"

namespace import {

void CellRow::set(int column, Cell cell)
{
    if (column < 0 || column >= MaxColumns)
        return;
    if (column >= m_cells.size())
        m_cells.resize(column + 1);
    m_cells[column] = std::move(cell);
}

bool CellRow::isEmpty() const
{
    for (const Cell &c : m_cells)
        if (c.type != Cell::Type::Null && !(c.type == Cell::Type::Text && c.text.trimmed().isEmpty()))
            return false;
    return true;
}

QString CellRow::text(int column) const
{
    const Cell *c = cell(column);
    if (!c)
        return {};
    switch (c->type) {
    case Cell::Type::Null:
        return {};
    case Cell::Type::Text:
        return c->text;
    case Cell::Type::Number:
        return numberText(c->value);
    case Cell::Type::Bool:
        return c->value != 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

bool CellRow::number(int column, double *value, QString *error) const
{
    const Cell *c = cell(column);
    if (!c || c->type == Cell::Type::Null || (c->type == Cell::Type::Text && c->text.trimmed().isEmpty())) {
        if (value)
            *value = 0;
        return true;
    }
    if (c->type == Cell::Type::Text)
        return readNumber(c->text, value, error);
    if (value)
        *value = c->value;
    return true;
}

bool CellRow::isNull(int column) const
{
    const Cell *c = cell(column);
    return !c || c->type == Cell::Type::Null;
}

// Reads the letters as base 26 with A as 1: "AB" gives 1*26+2 = 28, returned as 27. More than
// three letters, or any character that is not a letter, gives -1.
int columnIndex(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t u = ch.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        n = n * 26 + (u - u'A' + 1);
    }
    return n - 1;
}

QString unnamedColumn(int column)
{
    return QStringLiteral("F%1").arg(column + 1);
}

// Trailing blank cells are dropped and inner blank ones are named by position, e.g. Name, blank,
// Qty, blank gives Name, F2, Qty.
QStringList headerNames(const CellRow &row)
{
    int last = -1;
    for (int c = 0; c < row.size(); ++c)
        if (!row.text(c).trimmed().isEmpty())
            last = c;
    QStringList names;
    for (int c = 0; c <= last; ++c) {
        const QString t = row.text(c).trimmed();
        names.append(t.isEmpty() ? unnamedColumn(c) : t);
    }
    return names;
}

} // namespace import
