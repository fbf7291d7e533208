#include "efrprint/ReportForm.h"

#include <kainjow/mustache.hpp>

#include <QAbstractTextDocumentLayout>
#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QLocale>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <functional>
#include <memory>

namespace efrprint {

using kainjow::mustache::data;
using kainjow::mustache::mustache;

namespace {

const QString kPageToken = QStringLiteral("@@STRANA@@");
const QString kPagesToken = QStringLiteral("@@STRAN@@");

// A table that continues the previous one (a long table read in parts, see bodyPieces).
constexpr int kContinuationProperty = QTextFormat::UserProperty + 0x4b56;
// Rows of a part: the text importer needs memory for a whole piece of HTML at once.
constexpr int kRowsPerPiece = 250;

// One tag of an HTML text, as the scanners of this file need it.
struct HtmlTag
{
    QString name;        // lower case
    qsizetype start = 0; // at '<'
    qsizetype end = 0;   // past '>'
    bool closing = false;
    bool isVoid = false; // an element without content (br, img, ...) or "<x ... />"
};

// Elements that a following element of the same name closes, as HTML parsers do.
const QSet<QString> &implicitlyClosedBySibling()
{
    static const QSet<QString> names = {QStringLiteral("p"),  QStringLiteral("li"), QStringLiteral("td"),
                                        QStringLiteral("th"), QStringLiteral("tr"), QStringLiteral("dt"),
                                        QStringLiteral("dd"), QStringLiteral("option")};
    return names;
}

// The next tag at or after `from`, past comments and quoted attribute values; false at the end.
bool nextTag(const QString &html, qsizetype from, HtmlTag &tag)
{
    static const QSet<QString> voidElements = {
        QStringLiteral("br"), QStringLiteral("img"), QStringLiteral("hr"), QStringLiteral("meta"), QStringLiteral("link"),
        QStringLiteral("input"), QStringLiteral("col"), QStringLiteral("area"), QStringLiteral("base"),
        QStringLiteral("param"), QStringLiteral("source"), QStringLiteral("wbr")};
    const qsizetype n = html.size();
    for (qsizetype i = html.indexOf(QLatin1Char('<'), from); i >= 0 && i < n; i = html.indexOf(QLatin1Char('<'), i + 1)) {
        if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0)
                return false;
            i = end + 2;
            continue;
        }
        const bool closing = i + 1 < n && html[i + 1] == QLatin1Char('/');
        qsizetype j = i + (closing ? 2 : 1);
        const qsizetype nameStart = j;
        while (j < n && (html[j].isLetterOrNumber() || html[j] == QLatin1Char('-')))
            ++j;
        if (j == nameStart)
            continue;
        tag.name = html.mid(nameStart, j - nameStart).toLower();
        QChar quote;
        while (j < n && (quote != QChar() || html[j] != QLatin1Char('>'))) {
            if (quote == QChar() && (html[j] == QLatin1Char('"') || html[j] == QLatin1Char('\'')))
                quote = html[j];
            else if (html[j] == quote)
                quote = QChar();
            ++j;
        }
        tag.start = i;
        tag.end = std::min(n, j + 1);
        tag.closing = closing;
        tag.isVoid = (j < n && html[j - 1] == QLatin1Char('/')) || voidElements.contains(tag.name);
        return true;
    }
    return false;
}

struct BodyPiece
{
    QString html;
    bool continuation = false;
};

// The body in pieces that the text importer reads one after another: a long table directly in
// the body is cut between its rows into tables of its opening tag, its head and some rows. Tables
// whose rows could not be cut safely (cells spanning rows, captions, footers) stay whole. Nothing
// is cut when nothing is long.
QList<BodyPiece> bodyPieces(const QString &html)
{
    QList<BodyPiece> pieces;
    qsizetype pieceFrom = 0;
    QStringList open;
    qsizetype tableStart = -1, openTagEnd = -1, closeAt = -1;
    QList<qsizetype> rows;
    bool cuttable = true;
    HtmlTag t;
    for (qsizetype from = 0; nextTag(html, from, t); from = t.end) {
        const QString &name = t.name;
        const qsizetype tagStart = t.start, tagEnd = t.end;
        const bool inTable = tableStart >= 0;
        if (t.closing) {
            const qsizetype at = open.lastIndexOf(name);
            if (at < 0)
                continue;
            open.resize(at);
            if (inTable && (name == QLatin1String("tbody") || name == QLatin1String("table")) && closeAt < 0 && !rows.isEmpty())
                closeAt = tagStart;
            if (inTable && open.isEmpty()) {
                // The end of a table directly in the body.
                if (cuttable && rows.size() > kRowsPerPiece && closeAt > 0) {
                    const QString opening = html.mid(tableStart, openTagEnd - tableStart);
                    const QString head = html.mid(openTagEnd, rows.first() - openTagEnd);
                    const bool tbody = head.contains(QLatin1String("<tbody"), Qt::CaseInsensitive);
                    pieces.append({html.mid(pieceFrom, tableStart - pieceFrom), false});
                    rows.append(closeAt);
                    for (qsizetype k = 0; k + 1 < rows.size(); k += kRowsPerPiece) {
                        const qsizetype last = std::min(rows.size() - 1, k + kRowsPerPiece);
                        pieces.append({opening + head + html.mid(rows[k], rows[last] - rows[k])
                                           + (tbody ? QStringLiteral("</tbody></table>") : QStringLiteral("</table>")),
                                       k > 0});
                    }
                    pieceFrom = tagEnd;
                }
                tableStart = -1;
            }
            continue;
        }
        if (t.isVoid)
            continue;
        if (implicitlyClosedBySibling().contains(name) && !open.isEmpty() && open.last() == name)
            open.removeLast();
        if (name == QLatin1String("table") && open.isEmpty()) {
            tableStart = tagStart;
            openTagEnd = tagEnd;
            closeAt = -1;
            rows.clear();
            cuttable = true;
        } else if (inTable) {
            const QString tag = html.mid(tagStart, tagEnd - tagStart);
            if (name == QLatin1String("caption") || name == QLatin1String("tfoot") || tag.contains(QLatin1String("rowspan"), Qt::CaseInsensitive))
                cuttable = false;
            // A row of the table itself (not of its head, not of a table within).
            if (name == QLatin1String("tr")
                && (open.size() == 1 || (open.size() == 2 && open.last() == QLatin1String("tbody"))))
                rows.append(tagStart);
        }
        open.append(name);
    }
    if (pieces.isEmpty())
        return {};
    pieces.append({html.mid(pieceFrom), false});
    return pieces;
}

const QLocale &czech()
{
    static const QLocale l(QLocale::Czech, QLocale::CzechRepublic);
    return l;
}

std::string u8(const QString &s) { return s.toStdString(); }

bool parseSize(const QString &text, QPageSize::PageSizeId &size)
{
    static const QMap<QString, QPageSize::PageSizeId> sizes = {
        {QStringLiteral("a3"), QPageSize::A3}, {QStringLiteral("a4"), QPageSize::A4}, {QStringLiteral("a5"), QPageSize::A5},
        {QStringLiteral("letter"), QPageSize::Letter}, {QStringLiteral("legal"), QPageSize::Legal}};
    const auto it = sizes.find(text.toLower());
    if (it == sizes.end())
        return false;
    size = *it;
    return true;
}

bool parseSetup(const QString &line, PageSetup &page, QString *error)
{
    static const QRegularExpression attr(QStringLiteral("([A-Za-z-]+)\\s*=\\s*(\"([^\"]*)\"|[^\\s\"]+)"));
    for (auto it = attr.globalMatch(line); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(3).isNull() ? m.captured(2) : m.captured(3);
        bool ok = true;
        if (key == QLatin1String("size")) {
            ok = parseSize(value, page.size);
        } else if (key == QLatin1String("orientation")) {
            if (value.compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Landscape;
            else if (value.compare(QLatin1String("portrait"), Qt::CaseInsensitive) == 0)
                page.orientation = QPageLayout::Portrait;
            else
                ok = false;
        } else if (key == QLatin1String("margins")) {
            const QStringList parts = value.split(QLatin1Char(','));
            double v[4] = {};
            ok = parts.size() == 4;
            for (int i = 0; ok && i < 4; ++i)
                v[i] = parts[i].trimmed().toDouble(&ok);
            if (ok)
                page.margins = QMarginsF(v[0], v[1], v[2], v[3]);
        } else if (key == QLatin1String("font")) {
            page.fontFamily = value;
        } else if (key == QLatin1String("font-size")) {
            page.fontSize = value.toDouble(&ok);
            ok = ok && page.fontSize > 0;
        } else if (key == QLatin1String("gap")) {
            page.gap = value.toDouble(&ok);
        } else {
            ok = false;
        }
        if (!ok) {
            if (error)
                *error = QStringLiteral("neplatné nastavení stránky %1=\"%2\"").arg(key, value);
            return false;
        }
    }
    return true;
}

QString fieldDate(const QString &text)
{
    // "yyyy-mm-dd" or "yyyy-mm-ddThh:nn:ss"; the zero date prints as nothing.
    if (text.isEmpty() || text.startsWith(QLatin1String("0001-01-01")))
        return {};
    const QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid() && dt.time() != QTime(0, 0))
        return dt.toString(QStringLiteral("d.M.yyyy H:mm"));
    const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
    return d.isValid() ? d.toString(QStringLiteral("d.M.yyyy")) : text;
}

// A picture read under the caps: nothing from devices, pipes or files over the size limit, and no
// picture whose pixels would exceed the limit when decoded.
QImage limitedImage(QIODevice &source)
{
    QImageReader reader(&source);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > limits::kMaxPicturePixels)
        return {};
    return reader.read();
}

QImage imageFromBytes(const QByteArray &bytes)
{
    if (bytes.isEmpty() || bytes.size() > limits::kMaxPictureBytes)
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return limitedImage(buffer);
}

// The names a template asks for (first part of a dotted name), so rows carry only those fields.
struct TemplateScan
{
    QSet<QString> names;
    double work = 0;      // tags rendered, counting every run of every enclosing list
    double output = 0;    // bytes those tags may produce at most
    int depth = 0;        // deepest nesting of sections
    QSet<QString> outsideParent;  // related tables the template lists outside their parent's section
    QString fault;        // why the template cannot be filled
};

// A column's largest value per name (all tables): the output a tag can produce.
using ValueSizes = QHash<QString, qsizetype>;

// A related table's parent (child table -> parent table).
using RelationParents = QHash<QString, QString>;

void scanTemplate(const QString &tmpl, const QHash<QString, int> &listRows, const ValueSizes &sizes, TemplateScan &scan,
                  const RelationParents &parents = {})
{
    QList<double> runs{1};  // runs of the innermost section
    QStringList sections;   // names of the open sections
    qsizetype from = 0;
    while (true) {
        const qsizetype open = tmpl.indexOf(QLatin1String("{{"), from);
        if (open < 0)
            break;
        const bool triple = tmpl.mid(open + 2, 1) == QLatin1String("{");
        const qsizetype close = tmpl.indexOf(triple ? QLatin1String("}}}") : QLatin1String("}}"), open + 2);
        if (close < 0)
            break;  // the template parser reports it
        QString tag = tmpl.mid(open + (triple ? 3 : 2), close - open - (triple ? 3 : 2)).trimmed();
        from = close + (triple ? 3 : 2);
        const QChar sigil = tag.isEmpty() ? QChar() : tag.front();
        if (sigil == QLatin1Char('!'))
            continue;
        if (sigil == QLatin1Char('=')) {
            scan.fault = QStringLiteral("formulář mění oddělovače značek ({{=...=}}), to sestavy nepodporují");
            return;
        }
        if (sigil == QLatin1Char('#') || sigil == QLatin1Char('^') || sigil == QLatin1Char('/') || sigil == QLatin1Char('&')
            || sigil == QLatin1Char('>'))
            tag = tag.mid(1).trimmed();
        const QString name = tag.section(QLatin1Char('.'), 0, 0);
        scan.names.insert(name);
        if (sigil == QLatin1Char('/')) {
            if (runs.size() > 1) {
                runs.removeLast();
                sections.removeLast();
            }
            continue;
        }
        scan.work += runs.last();
        if (sigil == QLatin1Char('#') || sigil == QLatin1Char('^')) {
            double rows = sigil == QLatin1Char('#') ? std::max(1, listRows.value(name, 1)) : 1;
            // Within a row of its parent a related table lists only that row's children: over all
            // parent rows together its rows once.
            const QString parent = parents.value(name);
            if (sigil == QLatin1Char('#') && !parent.isEmpty() && sections.contains(parent))
                rows /= std::max(1, listRows.value(parent, 1));
            else if (!parent.isEmpty())
                scan.outsideParent.insert(name);
            runs.append(runs.last() * rows);
            sections.append(name);
            scan.depth = std::max(scan.depth, int(runs.size()) - 1);
            if (scan.depth > limits::kMaxSectionDepth) {
                scan.fault = QStringLiteral("formulář vnořuje oddíly {{#...}} hlouběji než do %1 úrovní").arg(limits::kMaxSectionDepth);
                return;
            }
        } else {
            scan.output += runs.last() * double(sizes.value(name, 16));
        }
    }
}

class DataBuilder
{
public:
    DataBuilder(RenderedReport &out, const QSet<QString> &names) : m_out(out), m_names(names) {}

    // Every row of the table in order, handed to sink as it is made.
    bool rows(const DataTableData &t, QString *fault, const std::function<void(int, data &)> &sink)
    {
        for (int i = 0; i < t.rows.size(); ++i) {
            data row{data::type::object};
            if (m_names.contains(QStringLiteral("_i")))
                row.set("_i", u8(QString::number(i + 1)));
            for (const DataColumn &c : t.columns)
                if (!field(row, t, i, c, t.rows[i].value(c.name), fault))
                    return false;
            sink(i, row);
        }
        return true;
    }

private:
    bool wanted(const QString &name) const { return m_names.contains(name); }

    void set(data &row, const QString &name, const QString &value)
    {
        if (wanted(name))
            row.set(u8(name), u8(value));
    }
    void set(data &row, const QString &name, bool value)
    {
        if (wanted(name))
            row.set(u8(name), data(value));
    }

    bool field(data &row, const DataTableData &t, int index, const DataColumn &c, const QString &v, QString *fault)
    {
        const QString &n = c.name;
        if (c.type == QLatin1String("double") || c.type == QLatin1String("decimal")) {
            const double x = v.toDouble();
            if (wanted(n))
                set(row, n, numberText(x));
            if (wanted(n + QLatin1String("_2")))
                set(row, n + QLatin1String("_2"), numberText(x, 2));
            if (wanted(n + QLatin1String("_0")))
                set(row, n + QLatin1String("_0"), numberText(x, 0));
            set(row, n + QLatin1String("_nz"), x != 0);
        } else if (c.type == QLatin1String("int") || c.type == QLatin1String("short")
                   || c.type == QLatin1String("unsignedShort")) {
            const qlonglong x = v.toLongLong();
            set(row, n, QString::number(x));
            set(row, n + QLatin1String("_nz"), x != 0);
        } else if (c.type == QLatin1String("boolean")) {
            const bool b = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            set(row, n, b);
            set(row, n + QLatin1String("_nz"), b);
        } else if (c.type == QLatin1String("dateTime")) {
            const QString d = fieldDate(v);
            set(row, n, d);
            set(row, n + QLatin1String("_nz"), !d.isEmpty());
        } else if (c.type == QLatin1String("base64Binary")) {
            if (!wanted(n) && !wanted(n + QLatin1String("_nz")))
                return true;
            const QImage image = v.isEmpty() ? QImage() : imageFromBytes(QByteArray::fromBase64(v.toLatin1()));
            const QString address = image.isNull() ? QString()
                                                   : QStringLiteral("efrprint:/%1/%2/%3").arg(t.name).arg(index).arg(c.name);
            if (!image.isNull())
                m_out.images.insert(address, image);
            set(row, n, address);
            set(row, n + QLatin1String("_nz"), !address.isEmpty());
        } else {
            set(row, n, v);
            if (wanted(n + QLatin1String("_html"))) {
                const QString html = htmlFragment(v);
                const QString problem = richTextProblem(html);
                if (!problem.isEmpty()) {
                    if (fault)
                        *fault = QStringLiteral("text %1 (tabulka %2, řádek %3) nelze vytisknout: %4")
                                     .arg(n, t.name).arg(index + 1).arg(problem);
                    return false;
                }
                row.set(u8(n + QLatin1String("_html")), u8(html));
            }
            set(row, n + QLatin1String("_nz"), !v.trimmed().isEmpty());
            if (n == QLatin1String("Obrazek") && (wanted(n + QLatin1String("_img")) || wanted(n + QLatin1String("_img_nz")))) {
                const QString address = pictureFile(v);
                set(row, n + QLatin1String("_img"), address);
                set(row, n + QLatin1String("_img_nz"), !address.isEmpty());
            }
        }
        return true;
    }

    // An item picture: a regular file of the picture folder (the program names it), read under the caps.
    QString pictureFile(const QString &path)
    {
        if (path.trimmed().isEmpty())
            return {};
        const QString address = QStringLiteral("efrprint:/picture/") + QString::fromLatin1(QUrl::toPercentEncoding(path));
        if (m_out.images.contains(address))
            return address;
        const QFileInfo info(path);
        if (!info.isFile() || info.size() > limits::kMaxPictureBytes)
            return {};
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QImage image = imageFromBytes(file.read(limits::kMaxPictureBytes + 1));
        if (image.isNull())
            return {};
        m_out.images.insert(address, image);
        return address;
    }

    RenderedReport &m_out;
    const QSet<QString> &m_names;
};

std::string htmlEscaped(const std::string &s)
{
    std::string out;
    out.reserve(s.size() + 8);
    for (const char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

QString fill(const QString &tmpl, const data &root, QString *error)
{
    mustache m(u8(tmpl));
    m.set_custom_escape(htmlEscaped);
    if (!m.is_valid()) {
        if (error)
            *error = QString::fromStdString(m.error_message());
        return {};
    }
    std::string out = m.render(root);
    if (!m.is_valid()) {
        if (error)
            *error = QString::fromStdString(m.error_message());
        return {};
    }
    return QString::fromStdString(out);
}

// The text layout reads a picture that the document cannot give straight from its address (a
// file, a device). Every picture of the text that is neither registered by the report nor embedded
// is therefore renamed to an empty one before the document is laid out, and background pictures
// of that kind are dropped.
void emptyForeignPictures(QTextDocument &doc)
{
    static const QUrl blocked(QStringLiteral("efrprint:/-"));
    if (doc.resource(QTextDocument::ImageResource, blocked).isNull()) {
        QImage empty(1, 1, QImage::Format_ARGB32);
        empty.fill(Qt::transparent);
        doc.addResource(QTextDocument::ImageResource, blocked, empty);
    }
    const auto allowed = [&](const QString &name) {
        const QUrl url(name);
        return (url.scheme() == QLatin1String("efrprint") || url.scheme() == QLatin1String("data"))
               && !doc.resource(QTextDocument::ImageResource, url).isNull();
    };
    const auto foreign = [&](const QTextFormat &f) {
        return (f.isImageFormat() && !allowed(f.toImageFormat().name()))
               || (f.hasProperty(QTextFormat::BackgroundImageUrl) && !allowed(f.stringProperty(QTextFormat::BackgroundImageUrl)));
    };
    bool any = false;
    for (const QTextFormat &f : doc.allFormats())
        any = any || foreign(f);
    if (!any)
        return;
    // Fragments first, then the changes (a change may merge or split fragments).
    QList<std::pair<QTextCursor, QTextCharFormat>> fragments;
    QList<std::pair<QTextCursor, QTextBlockFormat>> blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (foreign(b.blockFormat())) {
            QTextBlockFormat f = b.blockFormat();
            f.clearProperty(QTextFormat::BackgroundImageUrl);
            blocks.append({QTextCursor(b), f});
        }
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat f = fragment.charFormat();
            if (!foreign(f))
                continue;
            f.clearProperty(QTextFormat::BackgroundImageUrl);
            if (f.isImageFormat() && !allowed(f.toImageFormat().name()))
                f.setProperty(QTextFormat::ImageName, blocked.toString());
            QTextCursor c(&doc);
            c.setPosition(fragment.position());
            c.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            fragments.append({c, f});
        }
    }
    for (auto &[c, f] : fragments)
        c.setCharFormat(f);
    for (auto &[c, f] : blocks)
        c.setBlockFormat(f);
    // Frames and table cells.
    QList<QTextFrame *> frames{doc.rootFrame()};
    while (!frames.isEmpty()) {
        QTextFrame *frame = frames.takeLast();
        frames += frame->childFrames();
        if (foreign(frame->frameFormat())) {
            QTextFrameFormat f = frame->frameFormat();
            f.clearProperty(QTextFormat::BackgroundImageUrl);
            frame->setFrameFormat(f);
        }
        if (auto *table = qobject_cast<QTextTable *>(frame))
            for (int r = 0; r < table->rows(); ++r)
                for (int c = 0; c < table->columns(); ++c) {
                    QTextTableCell cell = table->cellAt(r, c);
                    if (cell.row() == r && cell.column() == c && foreign(cell.format())) {
                        QTextCharFormat f = cell.format();
                        f.clearProperty(QTextFormat::BackgroundImageUrl);
                        cell.setFormat(f);
                    }
                }
    }
}

} // namespace

QPageLayout PageSetup::pageLayout() const
{
    return QPageLayout(QPageSize(size), orientation, margins, QPageLayout::Millimeter);
}

QFont PageSetup::font() const
{
    QFont f(fontFamily);
    f.setPointSizeF(fontSize);
    return f;
}

QString numberText(double value, int decimals)
{
    if (std::abs(value) < 0.5 * std::pow(10.0, -decimals))
        value = 0;  // no "-0,00"
    return czech().toString(value, 'f', decimals);
}

QString numberText(double value)
{
    QString t = numberText(value, 4);
    const QChar point = czech().decimalPoint().at(0);
    if (t.contains(point)) {
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(point))
            t.chop(1);
    }
    return t;
}

QString htmlFragment(const QString &text)
{
    if (Qt::mightBeRichText(text)) {
        static const QRegularExpression body(QStringLiteral("<body[^>]*>(.*)</body>"),
                                             QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = body.match(text);
        return m.hasMatch() ? m.captured(1) : text;
    }
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br/>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
    return html;
}

std::optional<FormTemplate> parseForm(const QString &text, QString *error)
{
    static const QRegularExpression setup(QStringLiteral("^\\s*<!--page\\b(.*?)-->"), QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = setup.match(text);
    if (!m.hasMatch()) {
        if (error)
            *error = QStringLiteral("chybí úvodní řádek s nastavením stránky (<!--page ...-->)");
        return std::nullopt;
    }
    FormTemplate form;
    if (!parseSetup(m.captured(1), form.page, error))
        return std::nullopt;

    static const QRegularExpression marker(QStringLiteral("<!--(style|title|header|footer|body)-->"));
    const QString rest = text.mid(m.capturedEnd());
    QString *section = &form.body;
    qsizetype from = 0;
    for (auto it = marker.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch s = it.next();
        *section += rest.mid(from, s.capturedStart() - from);
        const QString name = s.captured(1);
        section = name == QLatin1String("style")    ? &form.style
                  : name == QLatin1String("title")  ? &form.title
                  : name == QLatin1String("header") ? &form.header
                  : name == QLatin1String("footer") ? &form.footer
                                                    : &form.body;
        from = s.capturedEnd();
    }
    *section += rest.mid(from);
    for (QString *s : {&form.style, &form.title, &form.header, &form.footer, &form.body})
        *s = s->trimmed();
    return form;
}

std::optional<FormTemplate> readForm(const QString &path, QString *error)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.exists() ? QStringLiteral("není to soubor") : f.errorString();
        return std::nullopt;
    }
    if (f.size() > limits::kMaxFormBytes) {
        if (error)
            *error = QStringLiteral("formulář je větší než %1 MiB").arg(limits::kMaxFormBytes >> 20);
        return std::nullopt;
    }
    return parseForm(QString::fromUtf8(f.read(limits::kMaxFormBytes)), error);
}

QString RenderedReport::withPage(const QString &html, int page, int pages)
{
    return QString(html).replace(kPageToken, QString::number(page)).replace(kPagesToken, QString::number(pages));
}

void RenderedReport::prepare(QTextDocument &doc, const QString &html, QPaintDevice *device) const
{
    if (device)
        doc.documentLayout()->setPaintDevice(device);
    doc.setDocumentMargin(0);
    doc.setDefaultFont(page.font());
    doc.setDefaultStyleSheet(style);
    for (auto it = images.begin(); it != images.end(); ++it)
        doc.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
    const QList<BodyPiece> pieces = bodyPieces(html);
    if (pieces.isEmpty()) {
        doc.setHtml(html);
    } else {
        doc.clear();
        QTextCursor cursor(&doc);
        for (const BodyPiece &piece : pieces) {
            cursor.movePosition(QTextCursor::End);
            cursor.insertHtml(piece.html);
            if (!piece.continuation)
                continue;
            const QList<QTextFrame *> frames = doc.rootFrame()->childFrames();
            if (auto *table = frames.isEmpty() ? nullptr : qobject_cast<QTextTable *>(frames.last())) {
                QTextTableFormat f = table->format();
                f.setProperty(kContinuationProperty, true);
                table->setFormat(f);
            }
        }
    }
    emptyForeignPictures(doc);
}

std::optional<RenderedReport> renderReport(const FormTemplate &form, const DataSetData &ds, QString *error, bool *dataFault)
{
    const auto failed = [&](const QString &text, bool inData) -> std::optional<RenderedReport> {
        if (error)
            *error = text;
        if (dataFault)
            *dataFault = inData;
        return std::nullopt;
    };
    // The work the form asks for, before any of it is done: a form (or a text in the data) can
    // otherwise make the runner work for hours or run out of memory.
    QHash<QString, int> listRows;
    ValueSizes sizes;
    for (const DataTableData &t : ds.tables) {
        listRows.insert(t.name, int(t.rows.size()));
        for (const auto &row : t.rows)
            for (auto it = row.begin(); it != row.end(); ++it) {
                qsizetype &size = sizes[it.key()];
                size = std::max(size, it.value().size() * 2 + 16);
            }
    }
    RelationParents parents;
    for (const DataRelation &r : ds.relations)
        parents.insert(r.childTable, r.parentTable);
    TemplateScan scan;
    for (const QString *section : {&form.title, &form.header, &form.footer, &form.body}) {
        const QString problem = richTextProblem(*section, limits::kMaxFormNesting, limits::kMaxFormTableNesting);
        if (!problem.isEmpty())
            return failed(QStringLiteral("chyba v šabloně: ") + problem, false);
        scanTemplate(*section, listRows, sizes, scan, parents);
        if (!scan.fault.isEmpty())
            return failed(QStringLiteral("chyba v šabloně: ") + scan.fault, false);
    }
    if (scan.work > limits::kMaxTemplateWork || scan.output > limits::kMaxOutputBytes)
        return failed(QStringLiteral("chyba v šabloně: formulář by s těmito daty vyžadoval příliš mnoho práce "
                                     "(oddíly {{#...}} vnořené do sebe opakují tabulky mnohokrát)"),
                      false);

    RenderedReport out;
    out.page = form.page;
    out.style = form.style;
    data root{data::type::object};
    DataBuilder builder(out, scan.names);
    // Every table as a list of its rows; a row of a related parent table also carries the list of
    // its child rows under the child table's name (and <child>_nz), so that a section nested in
    // its parent's section lists only the rows that belong to that parent row. A child table gets
    // a list of its own at the top only when the form uses it outside its parent: every row is
    // then held once, not once per level.
    QString fault;
    QSet<QString> building;
    using Sink = std::function<void(int, data &)>;
    std::function<bool(const DataTableData &, const Sink &)> emitRows = [&](const DataTableData &t, const Sink &sink) -> bool {
        const bool cycle = building.contains(t.name);  // a cycle of relations: rows without children
        building.insert(t.name);
        struct Children { QString name, parentColumn; QHash<QString, data> byKey; };
        QList<Children> children;
        for (const DataRelation &r : ds.relations) {
            const DataTableData *child = !cycle && r.parentTable == t.name ? ds.table(r.childTable) : nullptr;
            if (!child || (!scan.names.contains(child->name) && !scan.names.contains(child->name + QLatin1String("_nz"))))
                continue;
            Children c{child->name, r.parentColumn, {}};
            const bool ok = emitRows(*child, [&](int i, data &row) {
                data &group = c.byKey[child->rows[i].value(r.childColumn)];
                if (!group.is_list())
                    group = data{data::type::list};
                group.push_back(row);
            });
            if (!ok)
                return false;
            children.append(std::move(c));
        }
        const bool ok = builder.rows(t, &fault, [&](int i, data &row) {
            for (Children &c : children) {
                const auto it = c.byKey.find(t.rows[i].value(c.parentColumn));
                const bool any = it != c.byKey.end();
                row.set(u8(c.name), any ? *it : data{data::type::list});
                row.set(u8(c.name) + "_nz", data(any));
                if (any)
                    c.byKey.erase(it);  // copied into the row: not kept twice
            }
            sink(i, row);
        });
        if (!cycle)
            building.remove(t.name);
        return ok;
    };
    for (const DataTableData &t : ds.tables) {
        if (!parents.contains(t.name) || scan.outsideParent.contains(t.name)) {
            data rows{data::type::list};
            if (!emitRows(t, [&](int, data &row) { rows.push_back(row); }))
                return failed(fault, true);
            root.set(u8(t.name), rows);
        }
        root.set(u8(t.name) + "_nz", data(!t.rows.isEmpty()));
    }
    root.set("page", u8(kPageToken));
    root.set("pages", u8(kPagesToken));
    root.set("dnes", u8(QDate::currentDate().toString(QStringLiteral("d.M.yyyy"))));

    const std::pair<const QString *, QString *> sections[] = {
        {&form.title, &out.title}, {&form.header, &out.header}, {&form.footer, &out.footer}, {&form.body, &out.body}};
    for (const auto &[tmpl, html] : sections) {
        QString e;
        *html = fill(*tmpl, root, &e);
        if (!e.isEmpty())
            return failed(QStringLiteral("chyba v šabloně: ") + e, false);
    }
    out.title = QTextDocumentFragment::fromHtml(out.title).toPlainText().simplified();
    if (out.title.isEmpty())
        out.title = documentTitle(ds);
    return out;
}

QString documentTitle(const DataSetData &ds)
{
    // Forms without a title of their own: an offer is named by its heading, number and customer.
    if (const DataTableData *h = ds.table(QStringLiteral("mtHlavickaNab")); h && !h->rows.isEmpty()) {
        const QHash<QString, QString> &r = h->rows.first();
        QString title = (r.value(QStringLiteral("Nadpis")).trimmed() + QLatin1Char(' ') + r.value(QStringLiteral("Doklad")).trimmed()).trimmed();
        const QString customer = r.value(QStringLiteral("AdrNazev")).trimmed();
        if (!customer.isEmpty())
            title += (title.isEmpty() ? QString() : QStringLiteral(" – ")) + customer;
        return title.simplified();
    }
    return {};
}

QString richTextProblem(const QString &html, int maxDepth, int maxTables)
{
    if (html.size() > limits::kMaxRichTextChars)
        return QStringLiteral("text je delší než %1 znaků").arg(limits::kMaxRichTextChars);
    QStringList open;
    int tables = 0;
    HtmlTag t;
    for (qsizetype from = 0; nextTag(html, from, t); from = t.end) {
        const QString &name = t.name;
        if (t.closing) {
            const qsizetype at = open.lastIndexOf(name);
            if (at >= 0) {
                for (qsizetype k = at; k < open.size(); ++k)
                    tables -= open[k] == QLatin1String("table");
                open.resize(at);
            }
            continue;
        }
        if (t.isVoid)
            continue;
        if (implicitlyClosedBySibling().contains(name) && !open.isEmpty() && open.last() == name)
            open.removeLast();
        open.append(name);
        if (name == QLatin1String("table") && ++tables > maxTables)
            return QStringLiteral("tabulky jsou vnořeny do sebe hlouběji než do %1 úrovní").arg(maxTables);
        if (open.size() > maxDepth)
            return QStringLiteral("prvky textu jsou vnořeny do sebe hlouběji než do %1 úrovní").arg(maxDepth);
    }
    return {};
}

QVariant ReportDocument::loadResource(int type, const QUrl &name) { return embeddedResource(type, name); }

QVariant embeddedResource(int type, const QUrl &name)
{
    // Only pictures embedded in the text itself; a text never makes the runner read a file, a
    // device or a network address.
    if (type != QTextDocument::ImageResource || name.scheme() != QLatin1String("data"))
        return {};
    const QString path = name.path(QUrl::FullyEncoded);
    const qsizetype comma = path.indexOf(QLatin1Char(','));
    if (comma < 0 || !path.left(comma).endsWith(QLatin1String(";base64")) || !path.startsWith(QLatin1String("image/")))
        return {};
    if (path.size() - comma > limits::kMaxPictureBytes * 4 / 3 + 4)
        return {};
    const QImage image = imageFromBytes(QByteArray::fromBase64(QByteArray::fromPercentEncoding(path.mid(comma + 1).toLatin1())));
    return image.isNull() ? QVariant() : QVariant(image);
}

namespace {

// The body is laid out once as one long page and cut into pages here, because the text layout's
// own page breaks cut table rows line by line and cost far more on long reports. A break never
// falls inside an atom: a line of a top-level paragraph, or a row of a top-level table (a table's
// header rows stay with its first row; rows joined by a cell that spans them are one atom).
struct Atom
{
    qreal top = 0;
    qreal bottom = 0;
    bool breakBefore = false;  // page-break-before: always
};

// A table whose header rows repeat at the top of every page the table continues on.
struct TableHead
{
    qreal docTop = 0;  // where the head is drawn from (pages count without hidden stretches)
    qreal headTop = 0;
    qreal headBottom = 0;
    qreal tableBottom = 0;
    qreal height() const { return headBottom - headTop; }
};

struct BodyLayout
{
    QList<Atom> atoms;
    QList<TableHead> heads;
    // Stretches never shown: between the parts of a long table that was laid out in parts (the
    // gap between them and the repeated header of the later part).
    QList<std::pair<qreal, qreal>> hidden;
    qreal lastTableBottom = 0;
    bool lastTableHasHead = false;
};



void collectTable(QAbstractTextDocumentLayout *layout, QTextTable *table, BodyLayout &out)
{
    const QTextDocument *doc = table->document();
    const int rows = table->rows();
    const int columns = table->columns();
    if (rows == 0)
        return;
    const qreal inf = std::numeric_limits<qreal>::max();
    QList<qreal> top(rows, inf), bottom(rows, -inf);
    QList<int> joinedUntil(rows);  // last row a row is joined with by spanning cells
    for (int r = 0; r < rows; ++r) {
        joinedUntil[r] = r;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            // Most cells are one paragraph: one look-up gives both ends.
            const QTextBlock first = doc->findBlock(cell.firstPosition());
            const QRectF firstRect = layout->blockBoundingRect(first);
            top[r] = std::min(top[r], firstRect.top());
            const qreal b = first.contains(cell.lastPosition()) ? firstRect.bottom()
                                                                : layout->blockBoundingRect(doc->findBlock(cell.lastPosition())).bottom();
            if (cell.rowSpan() > 1)
                joinedUntil[r] = std::max(joinedUntil[r], std::min(rows - 1, r + cell.rowSpan() - 1));
            bottom[std::min(rows - 1, r + cell.rowSpan() - 1)] = std::max(bottom[std::min(rows - 1, r + cell.rowSpan() - 1)], b);
        }
    }
    // Rows without cells of their own take the place where the previous one ends.
    for (int r = 0; r < rows; ++r) {
        if (top[r] == inf)
            top[r] = r > 0 ? bottom[r - 1] : layout->frameBoundingRect(table).top();
        if (bottom[r] < top[r])
            bottom[r] = top[r];
    }
    // Row borders: halfway between the text of two rows (paddings and borders split evenly).
    QList<qreal> edge(rows + 1);
    for (int r = 1; r < rows; ++r)
        edge[r] = std::max(bottom[r - 1], (bottom[r - 1] + top[r]) / 2);
    const qreal firstGap = rows > 1 ? std::max<qreal>(0, edge[1] - bottom[0]) : 0;
    const qreal lastGap = rows > 1 ? std::max<qreal>(0, top[rows - 1] - edge[rows - 1]) : 0;
    const QRectF frame = layout->frameBoundingRect(table);
    // The first row starts where the table does: a heading cell's padding and background reach
    // above its text by more than half the gap between rows.
    edge[0] = std::min(frame.top(), top[0] - firstGap);
    edge[rows] = std::min(std::max(frame.bottom(), bottom[rows - 1]), bottom[rows - 1] + lastGap);

    const int head = std::clamp(table->format().headerRowCount(), 0, rows - 1);
    const bool continuation = table->format().boolProperty(kContinuationProperty) && !out.atoms.isEmpty();
    int r = 0;
    if (continuation) {
        // Hidden from the end of the previous part to this part's first row; what was collected
        // in between (the empty paragraph between two tables) goes with it.
        const qreal from = out.lastTableBottom;
        while (!out.atoms.isEmpty() && out.atoms.last().top >= from - 0.01)
            out.atoms.removeLast();
        out.hidden.append({from, edge[head]});
        if (out.lastTableHasHead && !out.heads.isEmpty())
            out.heads.last().tableBottom = edge[rows];
        r = head;
    } else {
        out.lastTableHasHead = head > 0;
        if (head > 0)
            out.heads.append({edge[0], edge[0], edge[head], edge[rows]});
    }
    out.lastTableBottom = edge[rows];
    const bool breakBefore = !continuation && (table->format().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore);
    while (r < rows) {
        int last = r == 0 && head > 0 && !continuation ? head : r;  // header rows with the first row
        for (int k = r; k <= last; ++k)
            last = std::max(last, joinedUntil[k]);
        out.atoms.append({edge[r], edge[last + 1], r == 0 && breakBefore});
        r = last + 1;
    }
}

void collectFrame(QAbstractTextDocumentLayout *layout, QTextFrame *frame, BodyLayout &out)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame *child = it.currentFrame()) {
            if (auto *table = qobject_cast<QTextTable *>(child))
                collectTable(layout, table, out);
            else
                collectFrame(layout, child, out);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        const qreal y = layout->blockBoundingRect(block).top();
        const bool breakBefore = block.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            out.atoms.append({y + line.y(), y + line.y() + line.height(), i == 0 && breakBefore});
        }
    }
}

// The tops of every line of the document: where an atom taller than a page may be cut.
QList<qreal> lineTops(QTextDocument &doc)
{
    QList<qreal> tops;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextLayout *lines = b.layout();
        if (!lines)
            continue;
        const qreal y = doc.documentLayout()->blockBoundingRect(b).top();
        for (int i = 0; i < lines->lineCount(); ++i)
            tops.append(y + lines->lineAt(i).y());
    }
    std::sort(tops.begin(), tops.end());
    return tops;
}

struct Page
{
    qreal top = 0;
    qreal bottom = 0;
    const TableHead *head = nullptr;  // header rows repeated above the page's part of the body
};

// Document positions without the hidden stretches (where pages are counted) and back.
class HiddenMap
{
public:
    explicit HiddenMap(QList<std::pair<qreal, qreal>> hidden) : m_hidden(std::move(hidden))
    {
        std::sort(m_hidden.begin(), m_hidden.end());
    }
    qreal toVisual(qreal y) const
    {
        qreal cut = 0;
        for (const auto &[a, b] : m_hidden) {
            if (y >= b)
                cut += b - a;
            else if (y > a)
                cut += y - a;
            if (y < b)
                break;
        }
        return y - cut;
    }
    qreal toDocument(qreal v) const
    {
        qreal cut = 0;
        for (const auto &[a, b] : m_hidden) {
            if (v < a - cut - 0.01)
                break;
            cut += b - a;
        }
        return v + cut;
    }
    qreal nextHidden(qreal y) const
    {
        for (const auto &[a, b] : m_hidden)
            if (a > y + 0.01)
                return a;
        return std::numeric_limits<qreal>::max();
    }
    bool isEmpty() const { return m_hidden.isEmpty(); }

private:
    QList<std::pair<qreal, qreal>> m_hidden;
};

QList<Page> paginate(const BodyLayout &body, qreal height, const std::function<QList<qreal>()> &lineTops, qreal pageHeight)
{
    constexpr qreal eps = 0.01;
    const QList<Atom> &atoms = body.atoms;
    for (const Atom &a : atoms)
        height = std::max(height, a.bottom);
    std::optional<QList<qreal>> tops;
    QList<Page> pages;
    qreal pageTop = 0;
    qsizetype i = 0;
    while (true) {
        if (pages.size() > limits::kMaxPages)
            return {};
        while (i < atoms.size() && atoms[i].bottom <= pageTop + eps)
            ++i;
        if (i == atoms.size() && (pageTop >= height - eps || !pages.isEmpty()))
            break;
        const TableHead *head = nullptr;
        for (const TableHead &h : body.heads)
            if (pageTop >= h.headBottom - eps && pageTop < h.tableBottom - eps && h.height() < pageHeight / 2)
                head = &h;
        const qreal limit = pageTop + pageHeight - (head ? head->height() : 0);
        qsizetype j = i;
        while (j < atoms.size() && atoms[j].bottom <= limit + eps && !(j > i && atoms[j].breakBefore))
            ++j;
        qreal end, next;
        if (j == atoms.size()) {
            end = next = std::min(height, limit);
            if (end >= height - eps) {
                pages.append({pageTop, end, head});
                break;
            }
        } else if (j > i) {
            // The next atom may begin inside the previous one (a table's top margin over an empty
            // paragraph): the page then ends where the next atom begins, or its top would show.
            end = atoms[j].top >= atoms[j - 1].top ? std::min(atoms[j].top, std::max(limit, atoms[j - 1].bottom))
                                                   : std::clamp(atoms[j].top, atoms[j - 1].bottom, std::max(limit, atoms[j - 1].bottom));
            next = std::max(end, atoms[j].top);
        } else {
            // An atom taller than a page: cut it at the last line that starts on this page.
            if (!tops)
                tops = lineTops();
            auto it = std::upper_bound(tops->begin(), tops->end(), limit);
            end = it != tops->begin() && *(it - 1) > pageTop + pageHeight / 4 ? *(it - 1) : limit;
            next = end;
        }
        pages.append({pageTop, end, head});
        pageTop = next;
    }
    if (pages.isEmpty())
        pages.append({0, std::min(height, pageHeight), nullptr});
    return pages;  // empty only when over the page limit
}

} // namespace

int paintReport(const RenderedReport &report, QPagedPaintDevice &device, int from, int to, QString *error,
                PaintTimes *times)
{
    QElapsedTimer timer;
    timer.start();
    device.setPageLayout(report.page.pageLayout());
    // The documents are laid out at the resolution of the screen's fonts and painted scaled to the
    // device: laying them out for the device itself costs several times more on long reports.
    const qreal layoutDpi = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->logicalDotsPerInchY() : 96;
    const qreal scale = device.logicalDpiY() / layoutDpi;
    const qreal width = device.width() / scale;
    const qreal height = device.height() / scale;
    const qreal gap = report.page.gap * layoutDpi / 25.4;
    const auto prepare = [&](ReportDocument &doc, const QString &html) {
        doc.setUseDesignMetrics(true);
        report.prepare(doc, html, nullptr);
        doc.setTextWidth(width);
    };

    // Header and footer are measured once, with the page tokens as digits.
    const auto measure = [&](const QString &html) -> qreal {
        if (html.isEmpty())
            return 0;
        ReportDocument doc;
        prepare(doc, RenderedReport::withPage(html, 8, 8));
        return doc.size().height() + gap;
    };
    const qreal headerHeight = measure(report.header);
    const qreal footerHeight = measure(report.footer);
    const qreal bodyHeight = std::max<qreal>(height - headerHeight - footerHeight, height / 4);

    ReportDocument body;
    prepare(body, report.body);
    BodyLayout atoms;
    collectFrame(body.documentLayout(), body.rootFrame(), atoms);
    // Pages are counted without the hidden stretches.
    const HiddenMap hidden(atoms.hidden);
    for (Atom &a : atoms.atoms) {
        a.top = hidden.toVisual(a.top);
        a.bottom = hidden.toVisual(a.bottom);
    }
    for (TableHead &h : atoms.heads) {
        h.headTop = hidden.toVisual(h.headTop);
        h.headBottom = hidden.toVisual(h.headBottom);
        h.tableBottom = hidden.toVisual(h.tableBottom);
    }
    const QList<Page> pages = paginate(atoms, hidden.toVisual(body.documentLayout()->documentSize().height()), [&] {
        QList<qreal> tops = lineTops(body);
        for (qreal &y : tops)
            y = hidden.toVisual(y);
        return tops;
    }, bodyHeight);
    if (times)
        times->layoutMs = timer.restart();
    if (pages.isEmpty()) {
        if (error)
            *error = QStringLiteral("sestava by měla víc než %1 stran").arg(limits::kMaxPages);
        return 0;
    }
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error)
            *error = QStringLiteral("tisk nelze zahájit");
        return 0;
    }
    painter.scale(scale, scale);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    const auto drawAt = [&](QTextDocument &doc, qreal y, const QRectF &clip) {
        painter.save();
        painter.translate(0, y);
        painter.setClipRect(clip);
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();
    };
    // Header and footer are laid out again only when they show the page number.
    const auto section = [&](const QString &html, std::unique_ptr<ReportDocument> &doc, int page) -> QTextDocument & {
        if (!doc || html.contains(kPageToken) || html.contains(kPagesToken)) {
            doc = std::make_unique<ReportDocument>();
            prepare(*doc, RenderedReport::withPage(html, page, int(pages.size())));
        }
        return *doc;
    };
    std::unique_ptr<ReportDocument> headerDoc, footerDoc;
    const int first = std::max(1, from);
    const int last = std::min(int(pages.size()), to);
    for (int p = first; p <= last; ++p) {
        if (p > first)
            device.newPage();
        if (!report.header.isEmpty())
            drawAt(section(report.header, headerDoc, p), 0, QRectF(0, 0, width, headerHeight));
        const Page &page = pages[p - 1];
        qreal y = headerHeight;
        if (page.head) {
            drawAt(body, y - page.head->docTop, QRectF(0, page.head->docTop, width, page.head->height()));
            y += page.head->height();
        }
        // The page's part of the body, in slices around the hidden stretches.
        for (qreal v = page.top; v < page.bottom - 0.01;) {
            const qreal d = hidden.toDocument(v);
            const qreal length = std::min(page.bottom - v, hidden.nextHidden(d) - d);
            drawAt(body, y - d, QRectF(0, d, width, length));
            y += length;
            v += length;
        }
        if (!report.footer.isEmpty())
            drawAt(section(report.footer, footerDoc, p), height - footerHeight + gap, QRectF(0, 0, width, footerHeight));
    }
    painter.end();
    if (times)
        times->paintMs = timer.elapsed();
    return int(pages.size());
}

} // namespace efrprint
