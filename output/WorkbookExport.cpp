/*
 * Fills an .xlsx template with the rows of a DotNetDataSet and writes the result through
 * libxlsxwriter in constant-memory mode. exportWorkbook reads the template, checks the output path
 * and creates the workbook under a temporary name beside the target. For each template sheet a
 * SheetWriter compiles the sheet: Compiler turns marker rows into a tree of Node sections and
 * {{Table.Column}} fields in texts into CompiledText. The writer then walks the tree and writes
 * template rows once per data row of each repeated table. All writers share one format per
 * template style and one progress counter. The temporary file replaces the target only after every
 * sheet is written and the workbook is closed.
 */
#include "output/WorkbookExport.h"

#include "core/Progress.h"
#include "output/DotNetDataSet.h"
#include "output/XlsxTemplate.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cmath>
#include <cstdio>
#include <memory>

namespace output {

using namespace output::xlsx;

namespace {

// The most sections Compiler lets stay open at once; a deeper opening marker fails the compile.
constexpr int kMaxSectionDepth = 16;
constexpr int kMaxTextLength = 32767;  // longest text a cell can hold

const QString kCancelled = QStringLiteral("export byl přerušen");

// ---- the template compiled against the data set ---------------------------------------------

struct FieldRef
{
    // Indexes into data.tables() and into that table's columns; table -1 means no field.
    int table = -1;
    int column = -1;  // -1: the table itself (a section over its rows)
};

struct TextPart
{
    QString literal;
    FieldRef ref;  // ref.table < 0: a literal
};

// parts keeps the literals and fields in text order; with hasRefs false the text is written
// unchanged.
struct CompiledText
{
    QList<TextPart> parts;
    bool hasRefs = false;
    bool single = false;  // exactly one field and nothing else: the field's type is kept
};

// A RowNode writes one template row. Repeat writes its children once per row of ref.table. IfSet
// and IfNotSet write their children once when isSet of the field is true or false. Only section
// nodes have children.
struct Node
{
    enum Kind { RowNode, Repeat, IfSet, IfNotSet } kind = RowNode;
    int templateRow = -1;
    FieldRef ref;
    QList<Node> children;
};

// Zero-based row and column to an A1 name, with letters in bijective base 26: cellName(0, 27)
// gives c = 28 → 'B', then c = 1 → 'A', so "AB1".
QString cellName(int row, int col)
{
    QString letters;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

// Resolves the table and column names of one sheet against the data set; the first failure leaves
// its message in error.
class Compiler
{
public:
    Compiler(const DotNetDataSet &data, const Sheet &sheet, const QString &templatePath)
        : m_data(data), m_sheet(sheet), m_path(templatePath) {}

    QString error;

    // Takes the first table with the given name. An empty column refers to the table itself
    // (column -1) and succeeds. An unknown column fails with ref.table already set. An unknown
    // table fails with ref unchanged.
    bool fieldRef(const QString &table, const QString &column, FieldRef &ref)
    {
        const QList<DataTable> &tables = m_data.tables();
        for (int t = 0; t < tables.size(); ++t) {
            if (tables[t].name != table)
                continue;
            ref.table = t;
            ref.column = column.isEmpty() ? -1 : tables[t].columnIndex(column);
            return column.isEmpty() || ref.column >= 0;
        }
        return false;
    }

    // Splits the text at each {{Table.Column}} (spaces allowed inside the braces); the text
    // between fields becomes literal parts. "Total: {{T.c}} Kč" gives a literal, a field and a
    // literal, so single is false; "{{T.c}}" alone gives one part with single true. row, col and
    // what only go into the error message.
    bool compileText(const QString &text, CompiledText &out, int row, int col, const QString &what)
    {
        static const QRegularExpression field(QStringLiteral("\\{\\{\\s*([A-Za-z0-9_]+)\\.([A-Za-z0-9_]+)\\s*\\}\\}"));
        out = CompiledText();
        qsizetype at = 0;
        auto it = field.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedStart() > at)
                out.parts.append({text.mid(at, m.capturedStart() - at), {}});
            TextPart p;
            if (!fieldRef(m.captured(1), m.captured(2), p.ref)) {
                error = QStringLiteral("šablona %1 odkazuje na neznámé pole %2 (list „%3“, %4 %5)")
                            .arg(m_path, m.captured(0), m_sheet.name, what, cellName(row, col));
                return false;
            }
            out.parts.append(p);
            out.hasRefs = true;
            at = m.capturedEnd();
        }
        if (at < text.size())
            out.parts.append({text.mid(at), {}});
        out.single = out.hasRefs && out.parts.size() == 1;
        return true;
    }

    // The rows as a tree of sections; marker rows are left out.
    bool compile(QList<Node> &nodes, QList<int> &markerRows)
    {
        static const QRegularExpression marker(
            QStringLiteral("^\\s*\\{\\{\\s*([#^/])\\s*([A-Za-z0-9_]+)(?:\\.([A-Za-z0-9_]+))?\\s*\\}\\}\\s*$"));
        struct Open { Node node; QString tag; int row; };
        QList<Open> stack;
        QList<Node> top;
        // The list that new nodes go to: the children of the innermost open section, or the top
        // level.
        auto current = [&]() -> QList<Node> & { return stack.isEmpty() ? top : stack.last().node.children; };

        for (int r = 0; r < m_sheet.rows.size(); ++r) {
            bool isMarker = false;
            for (const Cell &c : m_sheet.rows[r].cells) {
                if (c.kind != CellKind::Text)
                    continue;
                const QRegularExpressionMatch m = marker.match(c.text);
                if (!m.hasMatch())
                    continue;
                isMarker = true;
                const QString tag = m.captured(2) + (m.captured(3).isEmpty() ? QString() : QLatin1Char('.') + m.captured(3));
                const QString where = QStringLiteral("(list „%1“, buňka %2)").arg(m_sheet.name, cellName(r, c.col));
                // A closing tag must match the innermost open tag exactly, including its column
                // part: {{/T}} does not close {{#T.c}}.
                if (m.captured(1) == u"/") {
                    if (stack.isEmpty() || stack.last().tag != tag) {
                        error = QStringLiteral("značka {{/%1}} šablony %2 neuzavírá otevřenou sekci %3")
                                    .arg(tag, m_path, where);
                        return false;
                    }
                    // The node leaves the stack before it is appended, so current() now names the
                    // enclosing list it belongs in.
                    Node done = stack.takeLast().node;
                    current().append(done);
                    continue;
                }
                if (stack.size() >= kMaxSectionDepth) {
                    error = QStringLiteral("sekce šablony %1 jsou vnořeny příliš hluboko %2").arg(m_path, where);
                    return false;
                }
                Node n;
                if (!fieldRef(m.captured(2), m.captured(3), n.ref)) {
                    error = QStringLiteral("šablona %1 odkazuje na neznámou tabulku nebo pole %2 %3")
                                .arg(m_path, c.text.trimmed(), where);
                    return false;
                }
                // # on a table gives Repeat, # on a field gives IfSet, and ^ on either gives
                // IfNotSet.
                const bool table = m.captured(3).isEmpty();
                n.kind = m.captured(1) == u"#" ? (table ? Node::Repeat : Node::IfSet) : Node::IfNotSet;
                stack.append({n, tag, r});
            }
            if (isMarker) {
                markerRows.append(r);
                continue;
            }
            Node row;
            row.templateRow = r;
            current().append(row);
        }
        // Reports the innermost unclosed section with its row counted from 1.
        if (!stack.isEmpty()) {
            error = QStringLiteral("sekce {{#%1}} šablony %2 (list „%3“, řádek %4) není uzavřena značkou {{/%1}}")
                        .arg(stack.last().tag, m_path, m_sheet.name)
                        .arg(stack.last().row + 1);
            return false;
        }
        nodes = top;
        return true;
    }

private:
    const DotNetDataSet &m_data;
    const Sheet &m_sheet;
    QString m_path;
};

// ---- values ------------------------------------------------------------------------------------

// Texts as a cell can hold them: no control characters, line ends as LF, at most 32 767 characters.
QByteArray cellText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (QChar &c : text)
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\t')
            c = u' ';
    if (text.size() > kMaxTextLength)
        text.truncate(kMaxTextLength);
    return text.toUtf8();
}

// Values of these types are written as numbers, and textOf and isSet keep treating a null value of
// these types as a number.
bool isNumeric(ColumnType t)
{
    switch (t) {
    case ColumnType::Short:
    case ColumnType::Int:
    case ColumnType::UShort:
    case ColumnType::Float:
    case ColumnType::Currency: return true;
    default: return false;
    }
}

// Join key between parent and child rows. An integral number prints without decimals, so an int 5,
// a double 5.0 and the text "5" all give "5"; 5.5 gives "5.5", and values that are not numbers use
// toString.
QString keyOf(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (ok && d == qint64(d))
        return QString::number(qint64(d));
    return v.toString();
}

// ---- writing -----------------------------------------------------------------------------------

struct WorkbookCloser { void operator()(lxw_workbook *wb) const { if (wb) lxw_workbook_free(wb); } };

// Writes one template sheet into the workbook. m_outRow counts output rows, and m_context holds
// the (table, row) pairs of the sections being written, which rowOf and rowsOf read.
class SheetWriter
{
public:
    SheetWriter(lxw_workbook *wb, const Workbook &tpl, const DotNetDataSet &data, Progress &progress,
                QList<lxw_format *> &formats)
        : m_wb(wb), m_tpl(tpl), m_data(data), m_progress(progress), m_formats(formats) {}

    QString error;
    // Counter shared by all writers of one export, raised once per repeated data row; total is the
    // divisor for the percent.
    qint64 *done = nullptr;
    qint64 total = 1;

    // Order: compile the sections, compile each text and comment once, keep the merges that can
    // repeat, create the sheet and its columns, emit the rows, then set up the page. The page
    // setup comes last because repeat rows and frozen panes need the output rows recorded in
    // m_firstOut.
    bool write(const Sheet &sheet, const QString &templatePath)
    {
        m_sheet = &sheet;
        Compiler compiler(m_data, sheet, templatePath);
        QList<Node> nodes;
        QList<int> markerRows;
        if (!compiler.compile(nodes, markerRows)) {
            error = compiler.error;
            return false;
        }
        // Every text cell and comment compiled once; the rows are written many times.
        m_texts.clear();
        m_comments.clear();
        for (int r = 0; r < sheet.rows.size(); ++r) {
            if (markerRows.contains(r))
                continue;
            for (int i = 0; i < sheet.rows[r].cells.size(); ++i) {
                const Cell &c = sheet.rows[r].cells[i];
                // Template row in the high bits and column in the low 16; the same key is built in
                // emitRow.
                const quint64 key = (quint64(r) << 16) | quint64(c.col);
                if (c.kind == CellKind::Text) {
                    CompiledText t;
                    if (!compiler.compileText(c.text, t, r, c.col, QStringLiteral("buňka")))
                        return (error = compiler.error), false;
                    m_texts.insert(key, t);
                }
                if (!c.comment.isEmpty()) {
                    CompiledText t;
                    if (!compiler.compileText(c.comment, t, r, c.col, QStringLiteral("komentář buňky")))
                        return (error = compiler.error), false;
                    m_comments.insert(key, t);
                }
            }
        }
        // Row 0 and column 0 only fill the error message for the header and footer.
        CompiledText header, footer;
        if (!compiler.compileText(sheet.page.header, header, 0, 0, QStringLiteral("záhlaví")))
            return (error = compiler.error), false;
        if (!compiler.compileText(sheet.page.footer, footer, 0, 0, QStringLiteral("zápatí")))
            return (error = compiler.error), false;
        // A merge is repeated with its rows only when they follow each other in one section.
        m_rowList.fill(-1, sheet.rows.size());
        m_rowPos.fill(-1, sheet.rows.size());
        int listId = 0;
        indexRows(nodes, listId);
        m_merges.clear();
        for (const Merge &m : sheet.merges) {
            if (m.lastRow >= sheet.rows.size() || m_rowList.value(m.firstRow, -1) < 0
                || m_rowList[m.firstRow] != m_rowList[m.lastRow]
                || m_rowPos[m.lastRow] - m_rowPos[m.firstRow] != m.lastRow - m.firstRow)
                continue;
            m_merges.insert(m.firstRow, m);
        }

        const QByteArray name = sheet.name.toUtf8();
        // An empty name lets the library choose one. If the library refuses the given name, the
        // sheet is added again under a default name.
        m_ws = workbook_add_worksheet(m_wb, name.isEmpty() ? nullptr : name.constData());
        if (!m_ws)
            m_ws = workbook_add_worksheet(m_wb, nullptr);
        if (!m_ws) {
            error = QStringLiteral("list „%1“ nelze vytvořit").arg(sheet.name);
            return false;
        }
        // The template's default height when positive, else the library's; it is set on the sheet
        // only when it differs from the library's.
        m_defaultHeight = sheet.defaultRowHeight > 0 ? sheet.defaultRowHeight : LXW_DEF_ROW_HEIGHT;
        if (sheet.defaultRowHeight > 0 && sheet.defaultRowHeight != LXW_DEF_ROW_HEIGHT)
            worksheet_set_default_row(m_ws, sheet.defaultRowHeight, LXW_FALSE);
        for (const ColumnRange &c : sheet.columns) {
            lxw_row_col_options opt = {};
            opt.hidden = c.hidden;
            worksheet_set_column_opt(m_ws, lxw_col_t(c.first), lxw_col_t(c.last),
                                     c.width < 0 ? LXW_DEF_COL_WIDTH : c.width,
                                     c.style >= 0 ? format(c.style) : nullptr, c.hidden ? &opt : nullptr);
        }

        // m_firstOut records for each template row the first output row it was written to.
        m_firstOut.fill(-1, sheet.rows.size());
        m_outRow = 0;
        m_pending.clear();
        m_context.clear();
        if (!emitNodes(nodes))
            return false;

        pageSetup(sheet, header, footer);
        return true;
    }

private:
    // Every list (the top level and each section's children) gets its own id, numbered depth
    // first. For top-level rows A, section, B, row A gets position 0 and B gets 1000001, so a
    // merge from A to B fails the span check.
    void indexRows(const QList<Node> &nodes, int &listId)
    {
        const int id = listId++;
        int pos = 0;
        for (const Node &n : nodes) {
            if (n.kind == Node::RowNode) {
                m_rowList[n.templateRow] = id;
                m_rowPos[n.templateRow] = pos++;
            } else {
                pos += 1000000;  // rows on both sides of a section never count as neighbours
                indexRows(n.children, listId);
            }
        }
    }

    // A style index out of range falls back to style 0. Formats are cached in the list shared by
    // all sheets, so each style becomes one lxw_format per workbook. A colour of rgb 0 is treated
    // as unset for the font and the borders.
    lxw_format *format(int style)
    {
        if (style < 0 || style >= m_tpl.styles.size())
            style = 0;
        if (m_formats[style])
            return m_formats[style];
        const CellStyle &s = m_tpl.styles[style];
        lxw_format *f = workbook_add_format(m_wb);
        if (!s.font.name.isEmpty())
            format_set_font_name(f, s.font.name.toUtf8().constData());
        if (s.font.size > 0)
            format_set_font_size(f, s.font.size);
        if (s.font.bold) format_set_bold(f);
        if (s.font.italic) format_set_italic(f);
        if (s.font.strike) format_set_font_strikeout(f);
        if (s.font.underline) format_set_underline(f, uint8_t(s.font.underline));
        if (s.font.script) format_set_font_script(f, uint8_t(s.font.script));
        if (s.font.color.set && s.font.color.rgb != 0) format_set_font_color(f, s.font.color.rgb);
        // A custom code wins; otherwise only ids 1 to 163 are used, since the xlsx format numbers
        // custom formats from 164.
        if (!s.numFmtCode.isEmpty())
            format_set_num_format(f, s.numFmtCode.toUtf8().constData());
        else if (s.numFmtId > 0 && s.numFmtId < 164)
            format_set_num_format_index(f, uint8_t(s.numFmtId));
        if (s.pattern == LXW_PATTERN_SOLID) {
            // libxlsxwriter names the visible colour of a solid fill its background
            format_set_pattern(f, LXW_PATTERN_SOLID);
            if (s.fg.set) format_set_bg_color(f, s.fg.rgb);
        } else if (s.pattern > 0) {
            format_set_pattern(f, uint8_t(s.pattern));
            if (s.fg.set) format_set_fg_color(f, s.fg.rgb);
            if (s.bg.set) format_set_bg_color(f, s.bg.rgb);
        }
        // A side is set only with a style above 0, and its colour only when set and nonzero.
        auto side = [&](const BorderSide &b, void (*set)(lxw_format *, uint8_t),
                        void (*color)(lxw_format *, lxw_color_t)) {
            if (b.style > 0) {
                set(f, uint8_t(b.style));
                if (b.color.set && b.color.rgb != 0)
                    color(f, b.color.rgb);
            }
        };
        side(s.left, format_set_left, format_set_left_color);
        side(s.right, format_set_right, format_set_right_color);
        side(s.top, format_set_top, format_set_top_color);
        side(s.bottom, format_set_bottom, format_set_bottom_color);
        // libxlsxwriter takes the horizontal and the vertical alignment through the same
        // format_set_align call.
        if (s.hAlign) format_set_align(f, uint8_t(s.hAlign));
        if (s.vAlign) format_set_align(f, uint8_t(s.vAlign));
        if (s.wrap) format_set_text_wrap(f);
        if (s.shrink) format_set_shrink(f);
        if (s.indent) format_set_indent(f, uint8_t(s.indent));
        if (s.rotation) format_set_rotation(f, int16_t(s.rotation));
        if (!s.locked) format_set_unlocked(f);
        if (s.hidden) format_set_hidden(f);
        m_formats[style] = f;
        return f;
    }

    // The row of a table that a field reads: the innermost section over that table, else the
    // table's first row (the one-row header tables); -1 when the table has no rows.
    int rowOf(int table) const
    {
        for (int i = int(m_context.size()) - 1; i >= 0; --i)
            if (m_context[i].first == table)
                return m_context[i].second;
        return m_data.tables()[table].rows.isEmpty() ? -1 : 0;
    }

    // Empty when the table has no rows, when the reference is a whole table, or when the row holds
    // fewer values than the column index.
    QVariant value(const FieldRef &f) const
    {
        const int row = rowOf(f.table);
        if (row < 0 || f.column < 0)
            return {};
        const QVariantList &values = m_data.tables()[f.table].rows[row];
        return f.column < values.size() ? values[f.column] : QVariant();
    }

    // Only valid for field references (column ≥ 0).
    ColumnType typeOf(const FieldRef &f) const { return m_data.tables()[f.table].columns[f.column].type; }

    // A null value of a non-numeric type gives an empty text, while a null numeric value goes on
    // and prints as 0. Float and Currency use the Czech locale with up to 15 significant digits,
    // so 2.5 prints as "2,5". Dates use d.M.yyyy, and pictures give no text.
    QString textOf(const FieldRef &f) const
    {
        const QVariant v = value(f);
        const ColumnType t = typeOf(f);
        if (v.isNull() && !isNumeric(t))
            return {};
        switch (t) {
        case ColumnType::Float:
        case ColumnType::Currency: return QLocale(QLocale::Czech).toString(v.toDouble(), 'g', 15);
        case ColumnType::Boolean: return v.toBool() ? QStringLiteral("ano") : QStringLiteral("ne");
        case ColumnType::Date: return v.toDate().toString(QStringLiteral("d.M.yyyy"));
        case ColumnType::DateTime: return v.toDateTime().toString(QStringLiteral("d.M.yyyy H:mm:ss"));
        case ColumnType::Time: return v.toTime().toString(QStringLiteral("H:mm:ss"));
        case ColumnType::Picture: return {};
        default: return v.toString();
        }
    }

    QString substituted(const CompiledText &t) const
    {
        QString out;
        for (const TextPart &p : t.parts)
            out += p.ref.table < 0 ? p.literal : textOf(p.ref);
        return out;
    }

    // Null is never set. A Boolean counts when true, a picture when it has bytes, String and Memo
    // when not blank after trimming, and numbers when nonzero. Any other non-null type, such as a
    // date, counts as set.
    bool isSet(const FieldRef &f) const
    {
        const QVariant v = value(f);
        if (v.isNull())
            return false;
        switch (typeOf(f)) {
        case ColumnType::Boolean: return v.toBool();
        case ColumnType::Picture: return !v.toByteArray().isEmpty();
        case ColumnType::String:
        case ColumnType::Memo: return !v.toString().trimmed().isEmpty();
        default:
            if (isNumeric(typeOf(f)))
                return v.toDouble() != 0;
            return true;
        }
    }

    // The rows of a table to repeat in the current context: the child rows of the innermost
    // enclosing table the data set relates it to, else all its rows.
    QList<int> rowsOf(int table)
    {
        // The child rows of each relation are indexed once, keyed by keyOf of the child column,
        // and cached in m_childIndex under the relation name and parent table. The innermost
        // parent row's key then picks its children: a parent id of 7 finds the child rows holding
        // 7 or 7.0. A relation whose columns cannot be found is skipped.
        const QString name = m_data.tables()[table].name;
        const QList<DotNetDataSet::RelationInfo> relations = m_data.relations();
        for (int i = int(m_context.size()) - 1; i >= 0; --i) {
            const DataTable &parent = m_data.tables()[m_context[i].first];
            for (const DotNetDataSet::RelationInfo &r : relations) {
                if (r.childTable != name || r.parentTable != parent.name)
                    continue;
                const int pc = parent.columnIndex(r.parentColumn);
                const int cc = m_data.tables()[table].columnIndex(r.childColumn);
                if (pc < 0 || cc < 0)
                    continue;
                const QString cacheKey = r.name + QLatin1Char('\n') + r.parentTable;
                auto it = m_childIndex.find(cacheKey);
                if (it == m_childIndex.end()) {
                    QHash<QString, QList<int>> index;
                    const QList<QVariantList> &rows = m_data.tables()[table].rows;
                    for (int row = 0; row < rows.size(); ++row)
                        index[keyOf(rows[row].value(cc))].append(row);
                    it = m_childIndex.insert(cacheKey, index);
                }
                return it->value(keyOf(m_data.tables()[m_context[i].first].rows[m_context[i].second].value(pc)));
            }
        }
        QList<int> all(m_data.tables()[table].rows.size());
        for (int row = 0; row < all.size(); ++row)
            all[row] = row;
        return all;
    }

    bool emitNodes(const QList<Node> &nodes)
    {
        for (const Node &n : nodes) {
            switch (n.kind) {
            case Node::RowNode:
                if (!emitRow(n.templateRow))
                    return false;
                break;
            case Node::IfSet:
            case Node::IfNotSet:
                if ((n.kind == Node::IfSet) == isSet(n.ref) && !emitNodes(n.children))
                    return false;
                break;
            case Node::Repeat:
                // Every 256th repeated row across the export updates the percent, capped at 99,
                // and checks for cancelling. With total 1000 the check at done = 256 shows 25.
                for (const int row : rowsOf(n.ref.table)) {
                    if (done && (++*done & 255) == 0) {
                        m_progress.setPercent(int(qMin<qint64>(99, *done * 100 / qMax<qint64>(1, total))));
                        if (m_progress.cancelRequested()) {
                            error = kCancelled;
                            return false;
                        }
                    }
                    // The row is pushed for its children, so fields inside read it and nested
                    // tables find it as their parent; it is popped before the next row or on
                    // failure.
                    m_context.append({n.ref.table, row});
                    const bool ok = emitNodes(n.children);
                    m_context.removeLast();
                    if (!ok)
                        return false;
                }
                break;
            }
        }
        return true;
    }

    // Used when a cell text is exactly one field, so the value keeps its type. Numeric types are
    // always numbers, a null one as 0. Dates that are invalid or before 1900, where xlsx date
    // serials begin, become blanks.
    void writeValue(int row, const Cell &c, lxw_format *f, const FieldRef &ref)
    {
        const lxw_row_t r = lxw_row_t(row);
        const lxw_col_t col = lxw_col_t(c.col);
        const ColumnType type = typeOf(ref);
        const QVariant v = value(ref);
        if (isNumeric(type)) {
            worksheet_write_number(m_ws, r, col, v.toDouble(), f);
            return;
        }
        switch (type) {
        case ColumnType::Boolean:
            worksheet_write_boolean(m_ws, r, col, v.toBool(), f);
            return;
        case ColumnType::Date:
        case ColumnType::DateTime: {
            // A Date becomes midnight of that day.
            const QDateTime dt = type == ColumnType::Date ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            if (!dt.isValid() || dt.date().year() < 1900) {
                worksheet_write_blank(m_ws, r, col, f);
                return;
            }
            const CellStyle &s = m_tpl.styles.value(c.style);
            if (s.numFmtId == 0 && s.numFmtCode.isEmpty()) {
                // a General cell would show the day number
                worksheet_write_string(m_ws, r, col, cellText(textOf(ref)).constData(), f);
                return;
            }
            lxw_datetime d = {dt.date().year(), dt.date().month(), dt.date().day(),
                              dt.time().hour(), dt.time().minute(), double(dt.time().second())};
            worksheet_write_datetime(m_ws, r, col, &d, f);
            return;
        }
        case ColumnType::Picture:
            worksheet_write_blank(m_ws, r, col, f);
            insertPicture(row, c, v.toByteArray());
            return;
        default: {
            const QString text = textOf(ref);
            if (text.isEmpty())
                worksheet_write_blank(m_ws, r, col, f);
            else
                worksheet_write_string(m_ws, r, col, cellText(text).constData(), f);
            fitText(c, text);
        }
        }
    }

    // Width and height in pixels of the cell, or of its merged area.
    QSizeF cellArea(int templateRow, int col) const
    {
        int lastRow = templateRow, lastCol = col;
        for (auto it = m_merges.constFind(templateRow); it != m_merges.cend() && it.key() == templateRow; ++it)
            if (it->firstCol == col) {
                lastRow = it->lastRow;
                lastCol = it->lastCol;
            }
        double w = 0, h = 0;
        for (int c = col; c <= lastCol; ++c) {
            double chars = LXW_DEF_COL_WIDTH;
            for (const ColumnRange &range : m_sheet->columns)
                if (c >= range.first && c <= range.last && range.width >= 0)
                    chars = range.width;
            w += chars < 1 ? chars * 12 : chars * 7 + 5;
        }
        for (int r = templateRow; r <= lastRow; ++r) {
            const double pt = r < m_sheet->rows.size() && m_sheet->rows[r].height >= 0 ? m_sheet->rows[r].height
                                                                                      : m_defaultHeight;
            h += pt * 4.0 / 3.0;
        }
        return {w, h};
    }

    // A picture fitted into its cell (or merged area), proportions kept; PNG, JPEG and BMP go
    // in as they are, other formats as PNG.
    void insertPicture(int templateRowOut, const Cell &c, const QByteArray &bytes)
    {
        if (bytes.isEmpty())
            return;
        QBuffer buffer;
        buffer.setData(bytes);
        QImageReader reader(&buffer);
        const QByteArray fmt = reader.format();
        const QSize size = reader.size();
        if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > 40000000)
            return;
        QByteArray data = bytes;
        if (fmt != "png" && fmt != "jpeg" && fmt != "bmp") {
            const QImage img = reader.read();
            if (img.isNull())
                return;
            data.clear();
            QBuffer out(&data);
            out.open(QIODevice::WriteOnly);
            img.save(&out, "PNG");
        }
        const QSizeF area = cellArea(m_currentTemplateRow, c.col);
        const double scale = qMin(1.0, qMin((area.width() - 4) / size.width(), (area.height() - 4) / size.height()));
        if (scale <= 0)
            return;
        m_pictures.append(data);  // kept until the workbook is closed
        lxw_image_options opt = {};
        opt.x_offset = 2;
        opt.y_offset = 2;
        opt.x_scale = scale;
        opt.y_scale = scale;
        worksheet_insert_image_buffer_opt(m_ws, lxw_row_t(templateRowOut), lxw_col_t(c.col),
                                          reinterpret_cast<const unsigned char *>(m_pictures.last().constData()),
                                          size_t(m_pictures.last().size()), &opt);
    }

    // Rows of automatic height are not measured again by every spreadsheet program when the
    // file is opened; a wrapped text gets a height for its lines here.
    void fitText(const Cell &c, const QString &text)
    {
        const CellStyle &s = m_tpl.styles.value(c.style);
        if (!s.wrap || text.isEmpty())
            return;
        const double size = s.font.size > 0 ? s.font.size : 11;
        const double charPx = 0.55 * size * 4.0 / 3.0;
        const double perLine = qMax(1.0, (cellArea(m_currentTemplateRow, c.col).width() - 6) / charPx);
        int lines = 0;
        for (const QStringView line : QStringView(text).split(u'\n'))
            lines += qMax(1, int(std::ceil(line.size() / perLine)));
        m_fitHeight = qMax(m_fitHeight, lines * size * 1.25 + 3);
    }

    // An Empty cell is written only with a style above 0, so unformatted empties add nothing. A
    // formula goes in with c.number as its cached result. A text that is a single field keeps the
    // field's type, and other texts are substituted or written as they stand. A comment that comes
    // out blank after substitution is dropped.
    void writeCell(int row, const Cell &c, const quint64 key)
    {
        lxw_format *f = format(c.style);
        const lxw_row_t r = lxw_row_t(row);
        const lxw_col_t col = lxw_col_t(c.col);
        switch (c.kind) {
        case CellKind::Empty:
            if (c.style > 0)
                worksheet_write_blank(m_ws, r, col, f);
            break;
        case CellKind::Number:
            worksheet_write_number(m_ws, r, col, c.number, f);
            break;
        case CellKind::Boolean:
            worksheet_write_boolean(m_ws, r, col, c.number != 0, f);
            break;
        case CellKind::Formula:
            worksheet_write_formula_num(m_ws, r, col, c.text.toUtf8().constData(), f, c.number);
            break;
        case CellKind::Text: {
            const CompiledText &t = m_texts[key];
            if (t.single) {
                writeValue(row, c, f, t.parts.first().ref);
            } else {
                const QString text = t.hasRefs ? substituted(t) : c.text;
                if (text.isEmpty())
                    worksheet_write_blank(m_ws, r, col, f);
                else
                    worksheet_write_string(m_ws, r, col, cellText(text).constData(), f);
                fitText(c, text);
            }
            break;
        }
        }
        if (!c.comment.isEmpty()) {
            const QString text = substituted(m_comments[key]);
            if (!text.trimmed().isEmpty()) {
                const QByteArray author = c.commentAuthor.toUtf8();
                lxw_comment_options opt = {};
                opt.author = author.isEmpty() ? nullptr : const_cast<char *>(author.constData());
                worksheet_write_comment_opt(m_ws, r, col, cellText(text).constData(), &opt);
            }
        }
    }

    // Refuses to go past kMaxRows output rows. The height is the template's explicit height, else
    // the fitted height when it exceeds the default, else none; the row options are set only when
    // a height, hidden flag or row style applies.
    bool emitRow(int t)
    {
        if (m_outRow >= kMaxRows) {
            error = QStringLiteral("export by přesáhl největší počet řádků listu (%1)").arg(kMaxRows);
            return false;
        }
        m_currentTemplateRow = t;
        if (m_firstOut[t] < 0)
            m_firstOut[t] = m_outRow;
        const Row &row = m_sheet->rows[t];
        m_fitHeight = 0;
        for (const Cell &c : row.cells)
            writeCell(m_outRow, c, (quint64(t) << 16) | quint64(c.col));
        // Still the current row: libxlsxwriter takes its height and format now.
        const double height = row.height >= 0 ? row.height : m_fitHeight > m_defaultHeight ? m_fitHeight : -1;
        if (height >= 0 || row.hidden || row.style >= 0) {
            lxw_row_col_options opt = {};
            opt.hidden = row.hidden;
            worksheet_set_row_opt(m_ws, lxw_row_t(m_outRow), height >= 0 ? height : m_defaultHeight,
                                  row.style >= 0 ? format(row.style) : nullptr, &opt);
        }

        // Each merge starting at this template row is queued with its rows moved to the output:
        // template rows 5–6 written at output row 40 become 40–41 and are added once row 41 is
        // written.
        for (auto it = m_merges.constFind(t); it != m_merges.cend() && it.key() == t; ++it)
            m_pending.append({m_outRow, it->firstCol, m_outRow + it->lastRow - it->firstRow, it->lastCol, t});
        // A merge is added when its last row is written: in libxlsxwriter's constant-memory mode
        // rows are written in order, and the merge pads its other cells with blanks.
        for (int i = 0; i < m_pending.size();) {
            const PendingMerge p = m_pending[i];
            if (p.lastRow != m_outRow) {
                ++i;
                continue;
            }
            m_pending.removeAt(i);
            const Cell *first = nullptr;
            for (const Cell &c : m_sheet->rows[p.templateRow].cells)
                if (c.col == p.firstCol)
                    first = &c;
            worksheet_merge_range(m_ws, lxw_row_t(p.firstRow), lxw_col_t(p.firstCol), lxw_row_t(p.lastRow),
                                  lxw_col_t(p.lastCol), "", format(first ? first->style : 0));
            if (first && p.firstRow == p.lastRow)  // the merge wrote an empty text over it
                writeCell(m_outRow, *first, (quint64(p.templateRow) << 16) | quint64(first->col));
        }
        ++m_outRow;
        return true;
    }

    // The print scale applies only without fit-to-page and from 10 up, and the zoom only from 10
    // to 400. The header and footer are cut to 255 characters. Repeat rows and the freeze row map
    // template rows to their first output rows through m_firstOut, and a freeze row past the
    // template's rows is used as it stands.
    void pageSetup(const Sheet &sheet, const CompiledText &header, const CompiledText &footer)
    {
        const PageSetup &p = sheet.page;
        if (p.landscape)
            worksheet_set_landscape(m_ws);
        if (p.paperSize > 0)
            worksheet_set_paper(m_ws, uint8_t(p.paperSize));
        if (p.hasMargins)
            worksheet_set_margins(m_ws, p.left, p.right, p.top, p.bottom);
        if (p.fitToPage)
            worksheet_fit_to_pages(m_ws, uint16_t(p.fitWidth), uint16_t(p.fitHeight));
        else if (p.scale >= 10)
            worksheet_set_print_scale(m_ws, uint16_t(p.scale));
        if (p.centerHorizontally)
            worksheet_center_horizontally(m_ws);
        if (p.centerVertically)
            worksheet_center_vertically(m_ws);
        worksheet_gridlines(m_ws, uint8_t((sheet.showGridLines ? LXW_SHOW_SCREEN_GRIDLINES : 0)
                                          | (p.printGridLines ? LXW_SHOW_PRINT_GRIDLINES : 0)));
        // Values in a header or footer: "&" is the format's code character.
        auto headerText = [&](const CompiledText &t, const QString &raw) {
            if (!t.hasRefs)
                return raw;
            // Only values from fields get their & doubled; literal template text keeps its format
            // codes.
            QString out;
            for (const TextPart &part : t.parts)
                out += part.ref.table < 0 ? part.literal
                                          : textOf(part.ref).replace(QLatin1Char('&'), QLatin1String("&&"));
            return out;
        };
        if (!p.header.isEmpty()) {
            lxw_header_footer_options opt = {};
            opt.margin = p.headerMargin > 0 ? p.headerMargin : 0.3;
            worksheet_set_header_opt(m_ws, cellText(headerText(header, p.header).left(255)).constData(), &opt);
        }
        if (!p.footer.isEmpty()) {
            lxw_header_footer_options opt = {};
            opt.margin = p.footerMargin > 0 ? p.footerMargin : 0.3;
            worksheet_set_footer_opt(m_ws, cellText(headerText(footer, p.footer).left(255)).constData(), &opt);
        }
        if (p.repeatFirstRow >= 0 && p.repeatLastRow < m_firstOut.size()) {
            const int first = m_firstOut[p.repeatFirstRow], last = m_firstOut[p.repeatLastRow];
            if (first >= 0 && last >= first)
                worksheet_repeat_rows(m_ws, lxw_row_t(first), lxw_row_t(last));
        }
        if (sheet.freezeRow > 0 || sheet.freezeCol > 0) {
            int row = 0;
            if (sheet.freezeRow > 0)
                row = sheet.freezeRow < m_firstOut.size() ? m_firstOut[sheet.freezeRow] : sheet.freezeRow;
            if (row >= 0)
                worksheet_freeze_panes(m_ws, lxw_row_t(row), lxw_col_t(sheet.freezeCol));
        }
        if (!sheet.showZeros)
            worksheet_hide_zero(m_ws);
        if (sheet.zoom >= 10 && sheet.zoom <= 400)
            worksheet_set_zoom(m_ws, uint16_t(sheet.zoom));
        if (sheet.tabColor.set)
            worksheet_set_tab_color(m_ws, sheet.tabColor.rgb);
        if (sheet.hidden)
            worksheet_hide(m_ws);
    }

    // Output rows of a queued merge, plus the template row whose first cell gives its style and
    // content.
    struct PendingMerge { int firstRow, firstCol, lastRow, lastCol, templateRow; };

    lxw_workbook *m_wb;
    const Workbook &m_tpl;
    const DotNetDataSet &m_data;
    Progress &m_progress;
    QList<lxw_format *> &m_formats;
    const Sheet *m_sheet = nullptr;
    lxw_worksheet *m_ws = nullptr;
    double m_defaultHeight = LXW_DEF_ROW_HEIGHT;
    // m_texts and m_comments are keyed by row << 16 | column; m_merges by the merge's template
    // first row; m_childIndex caches the child-row indexes of rowsOf.
    QHash<quint64, CompiledText> m_texts, m_comments;
    QMultiHash<int, Merge> m_merges;
    QList<int> m_rowList, m_rowPos, m_firstOut;
    QList<PendingMerge> m_pending;
    QList<QPair<int, int>> m_context;  // (table, row) of the enclosing sections
    QHash<QString, QHash<QString, QList<int>>> m_childIndex;
    QList<QByteArray> m_pictures;
    int m_outRow = 0;
    int m_currentTemplateRow = 0;
    double m_fitHeight = 0;
};

} // namespace

QString workbookExportMessage() { return QStringLiteral("Probíhá export sestavy\rprosím čekejte..."); }

// A null error is redirected to a local string, so every later failure can set *error. The
// template is read before the output path is checked, and the path checks reject an empty name, a
// missing folder, the template itself and a folder.
bool exportWorkbook(const QString &templatePath, const DotNetDataSet &data, const QString &outPath,
                    Progress &progress, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    ProgressScope scope(progress, workbookExportMessage(), true);
    progress.clearCancel();

    Workbook tpl;
    if (!readWorkbook(templatePath, tpl, error))
        return false;

    const QFileInfo target(outPath);
    if (outPath.trimmed().isEmpty() || target.fileName().isEmpty()) {
        *error = QStringLiteral("není zadán název výstupního souboru");
        return false;
    }
    if (!target.absoluteDir().exists()) {
        *error = QStringLiteral("složka %1 neexistuje").arg(target.absolutePath());
        return false;
    }
    if (target.exists() && target.canonicalFilePath() == QFileInfo(templatePath).canonicalFilePath()) {
        *error = QStringLiteral("výstupní soubor %1 je sama šablona, která by se přepsala").arg(outPath);
        return false;
    }
    if (target.isDir()) {
        *error = QStringLiteral("%1 je složka, nikoli soubor").arg(target.absoluteFilePath());
        return false;
    }

    // Written under a temporary name beside the target and renamed when complete.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    temp.setAutoRemove(true);
    if (!temp.open()) {
        *error = QStringLiteral("do složky %1 nelze zapisovat").arg(target.absolutePath());
        return false;
    }
    const QString tempPath = temp.fileName();
    temp.close();

    const QByteArray tempName = QFile::encodeName(tempPath);
    const QByteArray tmpDir = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {};
    // zip64 lets the archive grow past the size limits of plain zip; tmpdir is where
    // constant-memory mode keeps its row data.
    options.constant_memory = LXW_TRUE;  // rows go to disk as they are written: memory stays small
    options.tmpdir = const_cast<char *>(tmpDir.constData());
    options.use_zip64 = LXW_TRUE;
    std::unique_ptr<lxw_workbook, WorkbookCloser> wb(workbook_new_opt(tempName.constData(), &options));
    if (!wb) {
        *error = QStringLiteral("sešit %1 nelze vytvořit").arg(outPath);
        return false;
    }

    // The rows of every table, used as the divisor for the percent; done counts repeated rows and
    // may exceed it, which the cap at 99 absorbs.
    qint64 total = 0;
    for (const DataTable &t : data.tables())
        total += t.rows.size();
    qint64 done = 0;
    // Shared by all sheets and filled by SheetWriter::format on first use of each style.
    QList<lxw_format *> formats(tpl.styles.size(), nullptr);
    for (const Sheet &sheet : tpl.sheets) {
        SheetWriter writer(wb.get(), tpl, data, progress, formats);
        writer.done = &done;
        writer.total = qMax<qint64>(1, total);
        if (!writer.write(sheet, templatePath)) {
            *error = writer.error;
            return false;  // the workbook is freed unwritten; the temporary file is removed
        }
    }
    // emitNodes checks for cancelling only every 256 rows, so a last check runs before the file is
    // finished.
    if (progress.cancelRequested()) {
        *error = kCancelled;
        return false;
    }

    // workbook_close frees the workbook itself, so the unique_ptr gives up ownership first and
    // WorkbookCloser does not free it again.
    const lxw_error closed = workbook_close(wb.release());
    if (closed != LXW_NO_ERROR) {
        *error = QStringLiteral("sešit %1 nelze zapsat (%2)").arg(outPath, QString::fromUtf8(lxw_strerror(closed)));
        return false;
    }
    // On failure temp still auto-removes, so the written file is deleted when temp goes out of
    // scope and the target stays as it was.
    if (std::rename(tempName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        *error = QStringLiteral("soubor %1 nelze přepsat (není otevřen jiným programem?)").arg(outPath);
        return false;
    }
    // The file now lives under the target's name, and auto-remove is switched off so that temp's
    // destruction leaves it alone.
    temp.setAutoRemove(false);
    // QTemporaryFile created the file with owner-only access. These permissions let the group and
    // others read it as well.
    QFile::setPermissions(target.absoluteFilePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser
                                                        | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    progress.setPercent(100);
    return true;
}

} // namespace output
