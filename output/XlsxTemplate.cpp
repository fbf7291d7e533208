/*
 * Reads an .xlsx template into a Workbook model: sheets with their rows, cells, styles, merges,
 * comments and page set-up. readWorkbook opens the zip package and reads workbook.xml for the
 * sheet list and print titles. It then follows the workbook's relationships to the theme, styles
 * and shared strings, and parses each worksheet together with its comments. The order matters: the
 * theme is read before the styles, because colours are turned into RGB while the styles are
 * parsed. The styles and shared strings are read before any sheet, because cells are checked
 * against the style count and the string list. One cell budget is shared by all sheets, and every
 * failure returns false with a Czech phrase in *error.
 */
#include "output/XlsxTemplate.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <memory>

namespace output::xlsx {

namespace {

// Far above any real template; a part or a sheet beyond them is refused rather than read.
constexpr qint64 kMaxPartBytes = 64 * 1024 * 1024;
// Each <c> element of every sheet uses one unit of this limit through the budget that SheetReader
// shares.
constexpr qint64 kMaxCells = 1000000;
// A workbook listing more sheet entries than this is refused as unreadable, as is one listing
// none.
constexpr int kMaxSheets = 255;
// Checked in readStyles each time a cellXfs <xf> is about to be added.
constexpr int kMaxStyles = 64000;

// The namespace of the r:id attribute on <sheet>. relId matches by this namespace and the local
// name, so any prefix the template uses works.
const QString kRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// zip_discard closes the archive without writing anything back; the archive is only ever opened
// read-only.
struct ZipCloser { void operator()(zip_t *z) const { zip_discard(z); } };

// Owns the opened archive and keeps its path for error messages. open must succeed before read is
// called, because read uses the archive without checking it.
class Package
{
public:
    bool open(const QString &path, QString *error)
    {
        int code = 0;
        // libzip's error code is not reported; any failure to open gives the same "not a valid
        // XLSX" phrase.
        zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!z) {
            *error = QStringLiteral("soubor šablony %1 není platný sešit XLSX (soubor je poškozený nebo má jiný formát)").arg(path);
            return false;
        }
        m_zip.reset(z);
        m_path = path;
        return true;
    }

    // The part's bytes; false when it is missing (found = false) or unreadable (error set).
    bool read(const QString &name, QByteArray &out, bool &found, QString *error)
    {
        // found is cleared first, so an absent part returns true with found false and each caller
        // decides whether absence is fatal.
        found = false;
        const QByteArray n = name.toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        // ZIP_FL_NOCASE matches part names regardless of case, both here and in zip_fopen below.
        if (zip_stat(m_zip.get(), n.constData(), ZIP_FL_NOCASE, &st) != 0)
            return true;
        found = true;
        // The size must be known and no more than kMaxPartBytes before any buffer is allocated, so
        // a 100 MiB entry is refused without reading it.
        if (!(st.valid & ZIP_STAT_SIZE) || st.size > quint64(kMaxPartBytes)) {
            *error = QStringLiteral("část %1 šablony %2 je příliš velká").arg(name, m_path);
            return false;
        }
        zip_file_t *f = zip_fopen(m_zip.get(), n.constData(), ZIP_FL_NOCASE);
        if (!f) {
            *error = QStringLiteral("část %1 šablony %2 nelze přečíst (soubor je poškozený)").arg(name, m_path);
            return false;
        }
        // The buffer takes the declared size. The loop below keeps reading because zip_fread may
        // deliver fewer bytes than asked.
        out.resize(qsizetype(st.size));
        qint64 got = 0;
        while (got < qint64(st.size)) {
            const zip_int64_t r = zip_fread(f, out.data() + got, st.size - got);
            // A zero or negative count ends the loop; the count check after closing turns a short
            // read into an error.
            if (r <= 0)
                break;
            got += r;
        }
        zip_fclose(f);
        if (got != qint64(st.size)) {
            *error = QStringLiteral("část %1 šablony %2 nelze přečíst (soubor je poškozený)").arg(name, m_path);
            return false;
        }
        return true;
    }

    QString path() const { return m_path; }

private:
    // The deleter discards the archive when the Package goes out of scope, so every early return
    // in readWorkbook closes it.
    std::unique_ptr<zip_t, ZipCloser> m_zip;
    QString m_path;
};

// With the attribute absent the caller's default applies; when present only "1" or "true" counts
// as on. So <b/> is bold because absent is passed as true, while val="0" or val="on" is off.
bool isOn(const QXmlStreamAttributes &a, const QString &name, bool absent)
{
    if (!a.hasAttribute(name))
        return absent;
    const QStringView v = a.value(name);
    return v == u"1" || v == u"true";
}

// A missing attribute gives an empty value that fails toInt, so missing and non-numeric both yield
// the fallback.
int intAttr(const QXmlStreamAttributes &a, const QString &name, int fallback = 0)
{
    bool ok = false;
    const int v = a.value(name).toInt(&ok);
    return ok ? v : fallback;
}

double doubleAttr(const QXmlStreamAttributes &a, const QString &name, double fallback = 0)
{
    bool ok = false;
    const double v = a.value(name).toDouble(&ok);
    return ok ? v : fallback;
}

QString relId(const QXmlStreamAttributes &a)
{
    for (const QXmlStreamAttribute &at : a)
        if (at.name() == u"id" && at.namespaceUri() == kRelNs)
            return at.value().toString();
    return {};
}

// The text of a string item (<si>, <is>, a comment's <text>): its <t> and runs' <t>, phonetic
// runs left out. The reader stands on the item's start element.
QString richText(QXmlStreamReader &x)
{
    QString text;
    // The item's element name is captured before the reader moves on, so the loop stops at the
    // matching end tag and leaves the reader standing on it.
    const QString end = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            // IncludeChildElements gathers all text inside <t>, and this also picks up the <t>
            // inside each <r> run, since runs are not skipped.
            if (x.name() == u"t")
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
            else if (x.name() == u"rPh")
                x.skipCurrentElement();
        } else if (x.isEndElement() && x.name() == end) {
            break;
        }
    }
    return text;
}

// A fixed palette for indexed colours. colorOf uses the index into it directly, and an index
// outside 0..63 leaves the colour unset.
const unsigned kIndexed[64] = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,
};

// These defaults stay in place when the template has no theme part or a slot cannot be read;
// readTheme overwrites slots one by one.
struct Theme
{
    // lt1, dk1, lt2, dk2, accent1..6, hlink, folHlink: the order colours are numbered in cells.
    QList<unsigned> colors = {0xFFFFFF, 0x000000, 0xE7E6E6, 0x44546A, 0x4472C4, 0xED7D31,
                              0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
};

unsigned tinted(unsigned rgb, double tint)
{
    if (tint == 0)
        return rgb;
    QColor c = QColor::fromRgb(rgb);
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    l = tint < 0 ? float(l * (1 + tint)) : float(l * (1 - tint) + tint);
    c.setHslF(h, s, qBound(0.0f, l, 1.0f), a);
    // rgb() carries an alpha byte, which is masked off so only the 24-bit colour is kept.
    return c.rgb() & 0xFFFFFF;
}

// Only the first of rgb, indexed and theme that is present is used. An unparsable rgb therefore
// leaves the colour unset instead of falling back to theme. A set flag distinguishes "no colour"
// from black.
Color colorOf(const QXmlStreamAttributes &a, const Theme &theme)
{
    Color c;
    if (a.hasAttribute(QStringLiteral("rgb"))) {
        bool ok = false;
        const unsigned v = a.value(QStringLiteral("rgb")).toUInt(&ok, 16);
        if (ok) {
            c.set = true;
            // rgb is usually ARGB, e.g. "FF112233"; masking keeps 0x112233 and drops the alpha
            // byte.
            c.rgb = v & 0xFFFFFF;
        }
    } else if (a.hasAttribute(QStringLiteral("indexed"))) {
        const int i = intAttr(a, QStringLiteral("indexed"), -1);
        if (i >= 0 && i < 64) {
            c.set = true;
            c.rgb = kIndexed[i];
        }
    } else if (a.hasAttribute(QStringLiteral("theme"))) {
        const int i = intAttr(a, QStringLiteral("theme"), -1);
        if (i >= 0 && i < theme.colors.size()) {
            c.set = true;
            c.rgb = tinted(theme.colors[i], doubleAttr(a, QStringLiteral("tint")));
        }
    }
    return c;
}

// The number stored is the name's position in this list, so reordering the list changes every
// stored border style. An unknown or missing name gives 0, the first entry.
int borderStyle(QStringView s)
{
    static const char *names[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                  "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                                  "mediumDashDotDot", "slantDashDot"};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (s == QLatin1String(names[i]))
            return i;
    return 0;
}

// As with borderStyle, the position in this list is the stored pattern number, and an unknown or
// missing patternType gives 0.
int patternIndex(QStringView s)
{
    static const char *names[] = {"none", "solid", "mediumGray", "darkGray", "lightGray", "darkHorizontal",
                                  "darkVertical", "darkDown", "darkUp", "darkGrid", "darkTrellis",
                                  "lightHorizontal", "lightVertical", "lightDown", "lightUp", "lightGrid",
                                  "lightTrellis", "gray125", "gray0625"};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (s == QLatin1String(names[i]))
            return i;
    return 0;
}

// Returns 0 for a missing or unknown value, and 1..7 otherwise. vAlignOf uses 8..12, so horizontal
// and vertical numbers never overlap.
int hAlignOf(QStringView s)
{
    if (s == u"left") return 1;
    if (s == u"center") return 2;
    if (s == u"right") return 3;
    if (s == u"fill") return 4;
    if (s == u"justify") return 5;
    if (s == u"centerContinuous") return 6;
    if (s == u"distributed") return 7;
    return 0;
}

int vAlignOf(QStringView s)
{
    if (s == u"top") return 8;
    if (s == u"bottom") return 9;
    if (s == u"center") return 10;
    if (s == u"justify") return 11;
    if (s == u"distributed") return 12;
    return 0;
}

// <u/> without val is a single underline (1); an unknown val gives 0.
int underlineOf(const QXmlStreamAttributes &a)
{
    if (!a.hasAttribute(QStringLiteral("val")))
        return 1;
    const QStringView v = a.value(QStringLiteral("val"));
    if (v == u"single") return 1;
    if (v == u"double") return 2;
    if (v == u"singleAccounting") return 3;
    if (v == u"doubleAccounting") return 4;
    return 0;
}

// Reads only the first clrScheme and stops at its end. A slot element such as accent1 selects the
// slot, and the next srgbClr (val) or sysClr (lastClr) inside it supplies the colour. Malformed
// XML simply ends the loop, keeping the defaults.
void readTheme(const QByteArray &bytes, Theme &theme)
{
    QXmlStreamReader x(bytes);
    static const QStringList order = {QStringLiteral("lt1"), QStringLiteral("dk1"), QStringLiteral("lt2"),
                                      QStringLiteral("dk2"), QStringLiteral("accent1"), QStringLiteral("accent2"),
                                      QStringLiteral("accent3"), QStringLiteral("accent4"), QStringLiteral("accent5"),
                                      QStringLiteral("accent6"), QStringLiteral("hlink"), QStringLiteral("folHlink")};
    bool inScheme = false;
    int slot = -1;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"clrScheme")
                inScheme = true;
            else if (inScheme && order.contains(x.name().toString()))
                slot = order.indexOf(x.name().toString());
            else if (inScheme && slot >= 0 && (x.name() == u"srgbClr" || x.name() == u"sysClr")) {
                const QString v = x.attributes().value(x.name() == u"srgbClr" ? QStringLiteral("val")
                                                                              : QStringLiteral("lastClr")).toString();
                bool ok = false;
                const unsigned rgb = v.toUInt(&ok, 16);
                if (ok)
                    theme.colors[slot] = rgb & 0xFFFFFF;
                // The slot is cleared after one colour, so any further colour element under the
                // same slot is ignored.
                slot = -1;
            }
        } else if (x.isEndElement() && x.name() == u"clrScheme") {
            break;
        }
    }
}

// Single pass over styles.xml. numFmts, fonts, fills and borders are collected into local lists,
// and each cellXfs <xf> copies the entries its ids point to. An xf that names a list not yet read,
// or an id out of range, keeps the CellStyle defaults. The position of each style in styles is the
// index that cell s attributes refer to.
bool readStyles(const QByteArray &bytes, const Theme &theme, QList<CellStyle> &styles, QString *error,
                const QString &path)
{
    QHash<int, QString> numFmts;
    QList<Font> fonts;
    struct Fill { int pattern = 0; Color fg, bg; };
    QList<Fill> fills;
    struct Borders { BorderSide left, right, top, bottom; };
    QList<Borders> borders;

    QXmlStreamReader x(bytes);
    QString container;  // the top-level list being read
    BorderSide *side = nullptr;
    CellStyle *xf = nullptr;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            const QStringView n = x.name();
            const QXmlStreamAttributes a = x.attributes();
            // Naming every top-level list sets container, so children of lists not handled here
            // (dxfs, cellStyleXfs and others) fall through all branches instead of being taken for
            // fonts or xfs.
            if (n == u"numFmts" || n == u"fonts" || n == u"fills" || n == u"borders" || n == u"cellXfs"
                || n == u"cellStyleXfs" || n == u"dxfs" || n == u"cellStyles" || n == u"colors"
                || n == u"extLst" || n == u"tableStyles") {
                container = n.toString();
            } else if (container == u"numFmts" && n == u"numFmt") {
                // A missing numFmtId reads as 0, and a missing formatCode as an empty string.
                numFmts.insert(intAttr(a, QStringLiteral("numFmtId")), a.value(QStringLiteral("formatCode")).toString());
            } else if (container == u"fonts") {
                // Each <font> starts a default Font, and its following child elements modify the
                // last one.
                if (n == u"font")
                    fonts.append(Font());
                else if (!fonts.isEmpty()) {
                    Font &f = fonts.last();
                    if (n == u"b") f.bold = isOn(a, QStringLiteral("val"), true);
                    else if (n == u"i") f.italic = isOn(a, QStringLiteral("val"), true);
                    else if (n == u"strike") f.strike = isOn(a, QStringLiteral("val"), true);
                    else if (n == u"u") f.underline = underlineOf(a);
                    else if (n == u"sz") f.size = doubleAttr(a, QStringLiteral("val"));
                    else if (n == u"name") f.name = a.value(QStringLiteral("val")).toString();
                    else if (n == u"color") f.color = colorOf(a, theme);
                    else if (n == u"vertAlign") {
                        const QStringView v = a.value(QStringLiteral("val"));
                        f.script = v == u"superscript" ? 1 : v == u"subscript" ? 2 : 0;
                    }
                }
            } else if (container == u"fills") {
                if (n == u"fill")
                    fills.append(Fill());
                else if (!fills.isEmpty()) {
                    if (n == u"patternFill")
                        fills.last().pattern = patternIndex(a.value(QStringLiteral("patternType")));
                    else if (n == u"fgColor")
                        fills.last().fg = colorOf(a, theme);
                    else if (n == u"bgColor")
                        fills.last().bg = colorOf(a, theme);
                }
            } else if (container == u"borders") {
                // side is cleared at each new <border>, so a <color> cannot land on a side of the
                // previous border.
                if (n == u"border") {
                    borders.append(Borders());
                    side = nullptr;
                } else if (!borders.isEmpty()) {
                    Borders &b = borders.last();
                    // start and end are treated as left and right.
                    if (n == u"left" || n == u"start") side = &b.left;
                    else if (n == u"right" || n == u"end") side = &b.right;
                    else if (n == u"top") side = &b.top;
                    else if (n == u"bottom") side = &b.bottom;
                    else if (n == u"diagonal") side = nullptr;
                    // The style is read from the side element itself; the <color> nested under it
                    // then goes to the same side through the pointer.
                    if ((n == u"left" || n == u"start" || n == u"right" || n == u"end" || n == u"top"
                         || n == u"bottom") && side)
                        side->style = borderStyle(a.value(QStringLiteral("style")));
                    else if (n == u"color" && side)
                        side->color = colorOf(a, theme);
                }
            } else if (container == u"cellXfs") {
                if (n == u"xf") {
                    if (styles.size() >= kMaxStyles) {
                        *error = QStringLiteral("šablona %1 má příliš mnoho formátů buněk").arg(path);
                        return false;
                    }
                    // A missing fontId, fillId or borderId reads as 0 and takes the first entry of
                    // its list when that list has one.
                    CellStyle s;
                    s.numFmtId = intAttr(a, QStringLiteral("numFmtId"));
                    // Ids not defined in the numFmts part (built-in formats) get an empty code;
                    // numFmtId is kept beside it.
                    s.numFmtCode = numFmts.value(s.numFmtId);
                    const int font = intAttr(a, QStringLiteral("fontId"));
                    if (font >= 0 && font < fonts.size())
                        s.font = fonts[font];
                    const int fill = intAttr(a, QStringLiteral("fillId"));
                    if (fill >= 0 && fill < fills.size()) {
                        s.pattern = fills[fill].pattern;
                        s.fg = fills[fill].fg;
                        s.bg = fills[fill].bg;
                    }
                    const int border = intAttr(a, QStringLiteral("borderId"));
                    if (border >= 0 && border < borders.size()) {
                        s.left = borders[border].left;
                        s.right = borders[border].right;
                        s.top = borders[border].top;
                        s.bottom = borders[border].bottom;
                    }
                    styles.append(s);
                    // The pointer is taken after append and cleared at </xf>, so alignment and
                    // protection only reach the xf they belong to.
                    xf = &styles.last();
                } else if (xf && n == u"alignment") {
                    xf->hAlign = hAlignOf(a.value(QStringLiteral("horizontal")));
                    xf->vAlign = vAlignOf(a.value(QStringLiteral("vertical")));
                    xf->wrap = isOn(a, QStringLiteral("wrapText"), false);
                    xf->shrink = isOn(a, QStringLiteral("shrinkToFit"), false);
                    xf->indent = qBound(0, intAttr(a, QStringLiteral("indent")), 15);
                    const int r = intAttr(a, QStringLiteral("textRotation"));
                    // textRotation 255 becomes 270, 91..180 become negative angles (135 gives
                    // -(135-90) = -45), and other values are clamped to 0..90.
                    xf->rotation = r == 255 ? 270 : r > 90 && r <= 180 ? -(r - 90) : qBound(0, r, 90);
                } else if (xf && n == u"protection") {
                    // Cells are locked unless the attribute says otherwise; hidden is off by
                    // default.
                    xf->locked = isOn(a, QStringLiteral("locked"), true);
                    xf->hidden = isOn(a, QStringLiteral("hidden"), false);
                }
            }
        } else if (x.isEndElement()) {
            const QStringView n = x.name();
            // Closing a top-level list clears container, and closing an xf stops later alignment
            // elements from modifying it.
            if (n == container)
                container.clear();
            else if (n == u"xf")
                xf = nullptr;
        }
    }
    // On a parse error, styles may already hold some entries, but readWorkbook returns false at
    // once.
    if (x.hasError()) {
        *error = QStringLiteral("formáty buněk šablony %1 nelze přečíst (soubor je poškozený)").arg(path);
        return false;
    }
    return true;
}

// A leading slash means a path from the package root; otherwise the target is relative to the
// source part's folder, and cleanPath resolves "..". For example, "worksheets/sheet1.xml" from
// "xl/workbook.xml" gives "xl/worksheets/sheet1.xml", and "../comments1.xml" from
// "xl/worksheets/sheet1.xml" gives "xl/comments1.xml".
QString resolveTarget(const QString &sourcePart, const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(target.mid(1));
    const int slash = sourcePart.lastIndexOf(QLatin1Char('/'));
    const QString base = slash >= 0 ? sourcePart.left(slash + 1) : QString();
    return QDir::cleanPath(base + target);
}

// Relationship id -> (type, part) of a part's relationships.
struct Rel { QString type, target; };
// External targets are skipped because they are not parts of the package. A repeated Id keeps the
// last entry, and parse errors are not reported, leaving whatever was read.
QHash<QString, Rel> readRels(const QByteArray &bytes, const QString &sourcePart)
{
    QHash<QString, Rel> rels;
    QXmlStreamReader x(bytes);
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"Relationship") {
            const QXmlStreamAttributes a = x.attributes();
            if (a.value(QStringLiteral("TargetMode")) == u"External")
                continue;
            rels.insert(a.value(QStringLiteral("Id")).toString(),
                        {a.value(QStringLiteral("Type")).toString(),
                         resolveTarget(sourcePart, a.value(QStringLiteral("Target")).toString())});
        }
    }
    return rels;
}

// For example, "xl/worksheets/sheet1.xml" gives "xl/worksheets/_rels/sheet1.xml.rels"; a name
// without a slash gives "_rels/<name>.rels".
QString relsPartOf(const QString &part)
{
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// A single reference becomes a one-cell range, with the comma expression copying first into last.
// Otherwise both ends must parse and be in order, so "B2:A1" is refused.
bool parseRange(QStringView ref, Merge &m)
{
    const int colon = ref.indexOf(u':');
    if (colon < 0)
        return parseCellRef(ref, m.firstRow, m.firstCol) && (m.lastRow = m.firstRow, m.lastCol = m.firstCol, true);
    return parseCellRef(ref.left(colon), m.firstRow, m.firstCol)
        && parseCellRef(ref.mid(colon + 1), m.lastRow, m.lastCol) && m.firstRow <= m.lastRow
        && m.firstCol <= m.lastCol;
}

// Reads worksheets one at a time against the shared strings and style count taken from
// readWorkbook. It holds references to the string list and the cell budget, so both must outlive
// the reader, and the budget keeps falling across sheets.
class SheetReader
{
public:
    SheetReader(const QStringList &shared, int styleCount, qint64 &cellBudget)
        : m_shared(shared), m_styleCount(styleCount), m_budget(cellBudget) {}

    // Streams the sheet XML. View, column, merge and page elements fill sheet fields directly,
    // while each <row> is handed to readRow, which consumes it up to </row>. nextRow enforces
    // strictly ascending rows and numbers rows that have no r attribute.
    bool read(const QByteArray &bytes, Sheet &sheet, QString *error, const QString &where)
    {
        QXmlStreamReader x(bytes);
        int nextRow = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const QStringView n = x.name();
            const QXmlStreamAttributes a = x.attributes();
            if (n == u"tabColor") {
                sheet.tabColor = colorOf(a, Theme());
            } else if (n == u"pageSetUpPr") {
                sheet.page.fitToPage = isOn(a, QStringLiteral("fitToPage"), false);
            } else if (n == u"sheetView") {
                sheet.showGridLines = isOn(a, QStringLiteral("showGridLines"), true);
                sheet.showZeros = isOn(a, QStringLiteral("showZeros"), true);
                // A missing zoomScale gives 0.
                sheet.zoom = intAttr(a, QStringLiteral("zoomScale"));
            } else if (n == u"pane") {
                const QStringView state = a.value(QStringLiteral("state"));
                if (state == u"frozen" || state == u"frozenSplit") {
                    // ySplit and xSplit are the counts of frozen rows and columns; they are read
                    // as doubles, truncated and clamped to the sheet's bounds.
                    sheet.freezeRow = qBound(0, int(doubleAttr(a, QStringLiteral("ySplit"))), kMaxRows - 1);
                    sheet.freezeCol = qBound(0, int(doubleAttr(a, QStringLiteral("xSplit"))), kMaxColumns - 1);
                }
            } else if (n == u"sheetFormatPr") {
                // -1 marks "not given" when the template has no defaultRowHeight.
                sheet.defaultRowHeight = doubleAttr(a, QStringLiteral("defaultRowHeight"), -1);
            } else if (n == u"col") {
                ColumnRange c;
                // min and max are 1-based and inclusive. A missing min gives -1, so that entry is
                // skipped like any other invalid range.
                c.first = intAttr(a, QStringLiteral("min")) - 1;
                c.last = intAttr(a, QStringLiteral("max")) - 1;
                if (c.first < 0 || c.last < c.first || c.last >= kMaxColumns)
                    continue;
                if (a.hasAttribute(QStringLiteral("width")))
                    c.width = xmlWidthToCharacters(doubleAttr(a, QStringLiteral("width")));
                c.hidden = isOn(a, QStringLiteral("hidden"), false);
                // -1 means the column has no style of its own; an index outside the style list
                // becomes 0.
                c.style = a.hasAttribute(QStringLiteral("style")) ? checkedStyle(intAttr(a, QStringLiteral("style"))) : -1;
                sheet.columns.append(c);
            } else if (n == u"row") {
                int r = a.hasAttribute(QStringLiteral("r")) ? intAttr(a, QStringLiteral("r")) - 1 : nextRow;
                // A row number equal to or below an earlier one is refused. With rows 1..5 read,
                // nextRow is 5, so r="5" (index 4) fails.
                if (r < nextRow || r >= kMaxRows) {
                    *error = QStringLiteral("%1: řádky nejsou v pořadí nebo leží mimo list").arg(where);
                    return false;
                }
                // Gaps are filled with empty rows so that the list index always equals the 0-based
                // row number.
                while (sheet.rows.size() <= r)
                    sheet.rows.append(Row());
                Row &row = sheet.rows[r];
                // A height is taken only when customHeight is on.
                if (isOn(a, QStringLiteral("customHeight"), false))
                    row.height = doubleAttr(a, QStringLiteral("ht"), -1);
                row.hidden = isOn(a, QStringLiteral("hidden"), false);
                // A row style is taken only when customFormat is on.
                if (isOn(a, QStringLiteral("customFormat"), false))
                    row.style = checkedStyle(intAttr(a, QStringLiteral("s")));
                nextRow = r + 1;
                if (!readRow(x, r, row, error, where))
                    return false;
            } else if (n == u"mergeCell") {
                Merge m;
                // Single-cell ranges are dropped, since merging one cell changes nothing.
                if (parseRange(a.value(QStringLiteral("ref")), m) && (m.firstRow != m.lastRow || m.firstCol != m.lastCol))
                    sheet.merges.append(m);
            } else if (n == u"printOptions") {
                sheet.page.centerHorizontally = isOn(a, QStringLiteral("horizontalCentered"), false);
                sheet.page.centerVertically = isOn(a, QStringLiteral("verticalCentered"), false);
                sheet.page.printGridLines = isOn(a, QStringLiteral("gridLines"), false);
            } else if (n == u"pageMargins") {
                PageSetup &p = sheet.page;
                p.hasMargins = true;
                p.left = doubleAttr(a, QStringLiteral("left"), p.left);
                p.right = doubleAttr(a, QStringLiteral("right"), p.right);
                p.top = doubleAttr(a, QStringLiteral("top"), p.top);
                p.bottom = doubleAttr(a, QStringLiteral("bottom"), p.bottom);
                p.headerMargin = doubleAttr(a, QStringLiteral("header"), p.headerMargin);
                p.footerMargin = doubleAttr(a, QStringLiteral("footer"), p.footerMargin);
            } else if (n == u"pageSetup") {
                PageSetup &p = sheet.page;
                p.landscape = a.value(QStringLiteral("orientation")) == u"landscape";
                p.paperSize = qBound(0, intAttr(a, QStringLiteral("paperSize")), 255);
                p.scale = qBound(0, intAttr(a, QStringLiteral("scale")), 400);
                // A missing fitToWidth or fitToHeight counts as 1; scale and paperSize give 0 when
                // missing.
                p.fitWidth = qBound(0, intAttr(a, QStringLiteral("fitToWidth"), 1), 32767);
                p.fitHeight = qBound(0, intAttr(a, QStringLiteral("fitToHeight"), 1), 32767);
            } else if (n == u"oddHeader") {
                // readElementText leaves the reader on the end tag, so the outer loop continues
                // after the header.
                sheet.page.header = x.readElementText();
            } else if (n == u"oddFooter") {
                sheet.page.footer = x.readElementText();
            }
        }
        if (x.hasError()) {
            *error = QStringLiteral("%1 nelze přečíst (soubor je poškozený)").arg(where);
            return false;
        }
        return true;
    }

    // The width as saved holds the cell padding; libxlsxwriter adds it again.
    static double xmlWidthToCharacters(double w)
    {
        return w <= 0 ? 0 : qMax(0.0, w - 5.0 / 7.0);
    }

private:
    // Out-of-range indexes fall back to 0, which always exists because readWorkbook adds a default
    // style when the styles part yields none.
    int checkedStyle(int s) const { return s >= 0 && s < m_styleCount ? s : 0; }

    // Consumes cells up to </row> and returns true there. Running out of input first is reported
    // as a corrupted sheet.
    bool readRow(QXmlStreamReader &x, int r, Row &row, QString *error, const QString &where)
    {
        int nextCol = 0;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.name() == u"row")
                return true;
            if (!x.isStartElement() || x.name() != u"c")
                continue;
            // Every <c> counts, even an empty one, and the budget is shared with all earlier
            // sheets.
            if (--m_budget < 0) {
                *error = QStringLiteral("%1 má příliš mnoho buněk").arg(where);
                return false;
            }
            const QXmlStreamAttributes a = x.attributes();
            Cell cell;
            // A cell without r takes the column after the previous cell.
            cell.col = nextCol;
            if (a.hasAttribute(QStringLiteral("r"))) {
                int rr = 0;
                // r must parse and name this row, so "B3" inside row 2 is refused.
                if (!parseCellRef(a.value(QStringLiteral("r")), rr, cell.col) || rr != r) {
                    *error = QStringLiteral("%1: neplatný odkaz na buňku %2").arg(where, a.value(QStringLiteral("r")).toString());
                    return false;
                }
            }
            // Columns must strictly increase within a row; readComments relies on this order when
            // inserting.
            if (!row.cells.isEmpty() && cell.col <= row.cells.last().col) {
                *error = QStringLiteral("%1: buňky řádku %2 nejsou v pořadí").arg(where).arg(r + 1);
                return false;
            }
            nextCol = cell.col + 1;
            cell.style = checkedStyle(intAttr(a, QStringLiteral("s")));
            const QString t = a.value(QStringLiteral("t")).toString();
            QString value, formula, inlineText;
            bool hasValue = false, hasInline = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isEndElement() && x.name() == u"c")
                    break;
                if (!x.isStartElement())
                    continue;
                if (x.name() == u"v") {
                    value = x.readElementText();
                    hasValue = true;
                } else if (x.name() == u"f") {
                    formula = x.readElementText();
                } else if (x.name() == u"is") {
                    inlineText = richText(x);
                    hasInline = true;
                }
            }
            // A formula takes precedence over the type attribute; its cached <v> becomes the
            // number, and non-numeric text reads as 0.
            if (!formula.isEmpty()) {
                cell.kind = CellKind::Formula;
                cell.text = formula;
                cell.number = value.toDouble();
            } else if (t == u"s") {
                bool ok = false;
                const int i = value.toInt(&ok);
                // A shared-string index that is missing, non-numeric or past the end of the list
                // is refused rather than read as empty.
                if (!ok || i < 0 || i >= m_shared.size()) {
                    *error = QStringLiteral("%1: buňka odkazuje na neexistující text").arg(where);
                    return false;
                }
                cell.kind = CellKind::Text;
                cell.text = m_shared[i];
            } else if (t == u"inlineStr" || t == u"str") {
                cell.kind = CellKind::Text;
                // Inline rich text is used when present; otherwise the <v> text is used, as for
                // str formula results.
                cell.text = hasInline ? inlineText : value;
            } else if (t == u"b") {
                cell.kind = CellKind::Boolean;
                // Only a value of exactly "1" after trimming is true.
                cell.number = value.trimmed() == u"1" ? 1 : 0;
            } else if (t == u"e") {
                cell.kind = CellKind::Text;
                cell.text = value;
            } else if (t == u"d") {
                cell.kind = CellKind::Text;  // ISO dates are kept as they are shown
                cell.text = value;
            } else if (hasValue && !value.isEmpty()) {
                bool ok = false;
                cell.number = value.toDouble(&ok);
                cell.kind = ok ? CellKind::Number : CellKind::Text;
                if (!ok)
                    cell.text = value;
            }
            row.cells.append(cell);
        }
        *error = QStringLiteral("%1 nelze přečíst (soubor je poškozený)").arg(where);
        return false;
    }

    // References into readWorkbook's locals; see the class comment.
    const QStringList &m_shared;
    int m_styleCount;
    qint64 &m_budget;
};

// Authors are collected in document order and resolved by authorId, so an id out of range, or an
// author listed after the comment, gives an empty author. Each comment is attached to the cell it
// names: rows are padded and an empty cell is inserted when the row has none at that column. A
// comment with an unparsable ref is skipped whole.
void readComments(const QByteArray &bytes, Sheet &sheet)
{
    QXmlStreamReader x(bytes);
    QStringList authors;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"author") {
            authors.append(x.readElementText());
        } else if (x.name() == u"comment") {
            int r = 0, c = 0;
            if (!parseCellRef(x.attributes().value(QStringLiteral("ref")), r, c)) {
                x.skipCurrentElement();
                continue;
            }
            const int author = intAttr(x.attributes(), QStringLiteral("authorId"), -1);
            QString text;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"text")
                    text = richText(x);
                else if (x.isEndElement() && x.name() == u"comment")
                    break;
            }
            while (sheet.rows.size() <= r)
                sheet.rows.append(Row());
            QList<Cell> &cells = sheet.rows[r].cells;
            // A linear scan finds the position by column, keeping the ascending order readRow
            // established.
            int i = 0;
            while (i < cells.size() && cells[i].col < c)
                ++i;
            if (i == cells.size() || cells[i].col != c) {
                Cell empty;
                empty.col = c;
                cells.insert(i, empty);
            }
            cells[i].comment = text;
            cells[i].commentAuthor = author >= 0 && author < authors.size() ? authors[author] : QString();
        }
    }
}

} // namespace

// Accepts an optional "$" before the ASCII letters and before the digits, ignoring case; the
// letters count in base 26 from A = 1. For example, "$AB$12" gives 1*26+2 = 28, so col 27 and row
// 11.
bool parseCellRef(QStringView ref, int &row, int &col)
{
    int i = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    qint64 c = 0;
    const int letters = i;
    // The check below 128 rejects non-ASCII letters, which would otherwise pass isLetter.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128) {
        c = c * 26 + (ref[i].toUpper().unicode() - 'A' + 1);
        // The check runs at every letter, so a long run of letters stops before the counter can
        // overflow.
        if (c > kMaxColumns)
            return false;
        ++i;
    }
    if (i == letters)
        return false;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    if (i >= ref.size() || !ref[i].isDigit())
        return false;
    bool ok = false;
    // toLongLong parses the whole remainder, so trailing characters such as in "A1B" make it fail.
    const qint64 r = ref.mid(i).toLongLong(&ok);
    if (!ok || r < 1 || r > kMaxRows)
        return false;
    row = int(r - 1);
    col = int(c - 1);
    return true;
}

// The error pointer may be null; messages then go to a local string. out is reset at the start and
// may hold part of the model when false is returned.
bool readWorkbook(const QString &path, Workbook &out, QString *error)
{
    QString dummy;
    if (!error)
        error = &dummy;
    out = Workbook();
    // Checked before opening the archive so that a missing file gets its own message instead of
    // "not a valid XLSX".
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("šablona %1 neexistuje").arg(path);
        return false;
    }
    Package pkg;
    if (!pkg.open(path, error))
        return false;

    QByteArray bytes;
    bool found = false;
    if (!pkg.read(QStringLiteral("xl/workbook.xml"), bytes, found, error))
        return false;
    if (!found) {
        *error = QStringLiteral("soubor šablony %1 není sešit XLSX (chybí v něm seznam listů)").arg(path);
        return false;
    }
    struct SheetRef { QString name, rid; bool hidden; };
    QList<SheetRef> refs;
    QHash<int, QString> printTitles;  // by sheet position
    {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const QXmlStreamAttributes a = x.attributes();
            if (x.name() == u"sheet") {
                const QStringView state = a.value(QStringLiteral("state"));
                refs.append({a.value(QStringLiteral("name")).toString(), relId(a),
                             state == u"hidden" || state == u"veryHidden"});
            } else if (x.name() == u"definedName" && a.value(QStringLiteral("name")) == u"_xlnm.Print_Titles") {
                // localSheetId is the sheet's position in the workbook list. A definition without
                // it is stored under -1, which no sheet position matches.
                const int sheet = intAttr(a, QStringLiteral("localSheetId"), -1);
                printTitles.insert(sheet, x.readElementText());
            }
        }
        // A parse error, an empty sheet list or more than kMaxSheets entries are all refused with
        // the same message.
        if (x.hasError() || refs.isEmpty() || refs.size() > kMaxSheets) {
            *error = QStringLiteral("seznam listů šablony %1 nelze přečíst (soubor je poškozený)").arg(path);
            return false;
        }
    }

    if (!pkg.read(QStringLiteral("xl/_rels/workbook.xml.rels"), bytes, found, error))
        return false;
    const QHash<QString, Rel> wbRels = readRels(bytes, QStringLiteral("xl/workbook.xml"));

    Theme theme;
    // These default names are used when no relationship names the styles or shared-strings part.
    QString stylesPart = QStringLiteral("xl/styles.xml"), sharedPart = QStringLiteral("xl/sharedStrings.xml");
    for (const Rel &r : wbRels) {
        if (r.type.endsWith(QLatin1String("/theme"))) {
            // The theme is read at once, while the styles are read only after this loop, so theme
            // colours are known before any style colour is resolved.
            if (!pkg.read(r.target, bytes, found, error))
                return false;
            if (found)
                readTheme(bytes, theme);
        } else if (r.type.endsWith(QLatin1String("/styles"))) {
            stylesPart = r.target;
        } else if (r.type.endsWith(QLatin1String("/sharedStrings"))) {
            sharedPart = r.target;
        }
    }

    if (!pkg.read(stylesPart, bytes, found, error))
        return false;
    if (found && !readStyles(bytes, theme, out.styles, error, path))
        return false;
    // Guarantees at least one style, so the fallback index 0 in checkedStyle is always valid.
    if (out.styles.isEmpty())
        out.styles.append(CellStyle());

    QStringList shared;
    if (!pkg.read(sharedPart, bytes, found, error))
        return false;
    if (found) {
        QXmlStreamReader x(bytes);
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si")
                shared.append(richText(x));
        }
        if (x.hasError()) {
            *error = QStringLiteral("texty šablony %1 nelze přečíst (soubor je poškozený)").arg(path);
            return false;
        }
    }

    // A single budget for the whole workbook, so several large sheets together cannot exceed
    // kMaxCells.
    qint64 budget = kMaxCells;
    SheetReader reader(shared, int(out.styles.size()), budget);
    for (int i = 0; i < refs.size(); ++i) {
        // Sheets whose id does not resolve, or that are not worksheets, are skipped. Their
        // position i is still counted, because printTitles is keyed by position in the workbook
        // list, not in out.sheets.
        const Rel rel = wbRels.value(refs[i].rid);
        if (rel.target.isEmpty() || !rel.type.endsWith(QLatin1String("/worksheet")))
            continue;  // chart sheets and the like carry no cells
        Sheet sheet;
        sheet.name = refs[i].name;
        sheet.hidden = refs[i].hidden;
        const QString where = QStringLiteral("list „%1“ šablony %2").arg(sheet.name, path);
        if (!pkg.read(rel.target, bytes, found, error))
            return false;
        if (!found) {
            *error = QStringLiteral("%1 v souboru chybí (soubor je poškozený)").arg(where);
            return false;
        }
        if (!reader.read(bytes, sheet, error, where))
            return false;

        QByteArray relBytes;
        // A sheet's own relationships are optional; without them it simply has no comments.
        if (!pkg.read(relsPartOf(rel.target), relBytes, found, error))
            return false;
        if (found) {
            for (const Rel &r : readRels(relBytes, rel.target)) {
                if (!r.type.endsWith(QLatin1String("/comments")))
                    continue;
                if (!pkg.read(r.target, bytes, found, error))
                    return false;
                if (found)
                    readComments(bytes, sheet);
            }
        }

        // Rows below the last used one carry nothing to write (some programs list them all).
        while (!sheet.rows.isEmpty() && sheet.rows.last().cells.isEmpty() && sheet.rows.last().height < 0
               && !sheet.rows.last().hidden && sheet.rows.last().style < 0)
            sheet.rows.removeLast();

        const QString titles = printTitles.value(i);
        // "'Ceník'!$5:$6" or with columns too ("...!$A:$A,...!$5:$6"): the rows part.
        static const QRegularExpression rows(QStringLiteral("!\\$?(\\d+):\\$?(\\d+)(?:,|$)"));
        const QRegularExpressionMatch m = rows.match(titles);
        if (m.hasMatch()) {
            // For "'Ceník'!$A:$A,'Ceník'!$5:$6" the column part cannot match "\d", so rows 5 and 6
            // are found and stored as 4 and 5.
            const int first = m.captured(1).toInt() - 1, last = m.captured(2).toInt() - 1;
            if (first >= 0 && last >= first && last < kMaxRows) {
                sheet.page.repeatFirstRow = first;
                sheet.page.repeatLastRow = last;
            }
        }
        out.sheets.append(sheet);
    }
    // A template whose sheets are all skipped, for example chart sheets only, is refused.
    if (out.sheets.isEmpty()) {
        *error = QStringLiteral("šablona %1 neobsahuje žádný list s buňkami").arg(path);
        return false;
    }
    return true;
}

} // namespace output::xlsx
