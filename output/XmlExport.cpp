/*
 * Builds the XML exports of offers and of the address list, and handles the user's export choices,
 * the checks on the target file and the optional program started afterwards. For offers,
 * exportOffersXml builds one OfferDocument per id, offerRecordLines turns each one into indented
 * record lines, and wholeFile wraps them in the KVData root, joins them with CR LF and encodes the
 * text as windows-1250. Addresses take the same path, but with a fixed order of sixteen elements.
 * The choices are four user values per kind, read and saved at consecutive keys.
 * checkXmlExportTarget is meant to run before the file is written, and startXmlExportProgram after
 * it.
 */
#include "output/XmlExport.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/ini/IniFile.h"
#include "core/settings/Settings.h"
#include "output/OfferDocument.h"
#include "output/ReportTables.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextDocument>

#include <array>

namespace output {

namespace {

// Every output line and every line of converted rich text ends with this pair.
const QString kCrLf = QStringLiteral("\r\n");

// Unicode code point -> windows-1250 byte for the upper half, built from the decoding table.
const QHash<char32_t, char> &cp1250Bytes()
{
    // Built once, on the first call. The decoded character at index i came from byte 0x80 + i.
    // Bytes that decode to the replacement character get no entry, so those code points are later
    // written as numeric references.
    static const QHash<char32_t, char> table = [] {
        QHash<char32_t, char> t;
        QByteArray upper;
        for (int b = 0x80; b <= 0xFF; ++b)
            upper.append(char(b));
        const QString decoded = IniFile::decodeWindows1250(upper);
        for (int i = 0; i < decoded.size(); ++i)
            if (decoded.at(i) != QChar(QChar::ReplacementCharacter))
                t.insert(decoded.at(i).unicode(), char(0x80 + i));
        return t;
    }();
    return table;
}

// An invalid date gives an empty string, so its element is written empty.
QString isoDate(const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString(); }

// The indent is a count of spaces and only the text is escaped. For example, valueLine(6, "Psc",
// "a<b") gives six spaces and then "<Psc>a&lt;b</Psc>".
QString valueLine(int indent, const QString &name, const QString &text)
{
    return QString(indent, QLatin1Char(' ')) + QLatin1Char('<') + name + QLatin1Char('>') + xmlExportEscape(text)
           + QStringLiteral("</") + name + QLatin1Char('>');
}

// One line per column of a row (picture columns left out), with optional replacements by name.
void rowLines(QStringList &out, const DataTable &t, int row, int indent, const QHash<QString, QString> &replaced = {})
{
    // A replacement found by column name takes the place of the column's own text. row.value(c)
    // gives an invalid QVariant when the row is shorter than the column list, and xmlColumnText
    // treats that as null.
    for (int c = 0; c < t.columns.size(); ++c) {
        const Column &col = t.columns[c];
        if (col.type == ColumnType::Picture)
            continue;
        const auto r = replaced.constFind(col.name);
        out << valueLine(indent, col.name, r != replaced.cend() ? *r : xmlColumnText(col, t.rows[row].value(c)));
    }
}

void tableLines(QStringList &out, const DotNetDataSet &ds, const QString &table, const QString &list,
                const QString &record)
{
    // When the table is missing or has no rows, nothing is written, not even an empty list
    // element.
    const DataTable *t = ds.table(table);
    if (!t || t->rows.isEmpty())
        return;
    out << QStringLiteral("      <") + list + QLatin1Char('>');
    for (int r = 0; r < t->rows.size(); ++r) {
        out << QStringLiteral("        <") + record + QLatin1Char('>');
        rowLines(out, *t, r, 10);
        out << QStringLiteral("        </") + record + QLatin1Char('>');
    }
    out << QStringLiteral("      </") + list + QLatin1Char('>');
}

// The export date and time both come from `at`, so one file always carries a single moment. The
// declared encoding matches the bytes that toWindows1250Xml produces. The file also ends with CR
// LF after the root.
QByteArray wholeFile(const QString &description, const QString &list, const QStringList &records, const QDateTime &at)
{
    QStringList lines;
    lines << QStringLiteral("<?xml version=\"1.0\" encoding=\"windows-1250\"?>");
    lines << QStringLiteral("<KVData description=\"%1\" ExportDate=\"%2\" ExportTime=\"%3\">")
                 .arg(description, at.date().toString(QStringLiteral("yyyy-MM-dd")),
                      at.time().toString(QStringLiteral("HH:mm:ss")));
    lines << QStringLiteral("  <") + list + QLatin1Char('>');
    lines << records;
    lines << QStringLiteral("  </") + list + QLatin1Char('>');
    lines << QStringLiteral("</KVData>");
    return toWindows1250Xml(lines.join(kCrLf) + kCrLf);
}

// Tag names of the blocks whose end closes a paragraph of rich text.
bool isBlockTag(const QString &name)
{
    // The comparison is by exact match, so it relies on the caller passing names already in
    // lowercase.
    static const std::array<const char *, 12> blocks = {"p", "div", "li", "h1", "h2", "h3", "h4", "h5", "h6",
                                                        "tr", "blockquote", "pre"};
    for (const char *b : blocks)
        if (name == QLatin1String(b))
            return true;
    return false;
}

// "#x41" and "#65" both give "A". A numeric code that fails to parse, is zero, or is above
// 0x10FFFF gives an empty string, so it is dropped. A named entity is looked up in lowercase, so
// "AMP" gives "&". Unknown names are kept as written, for example "&foo;".
QString decodeEntity(const QString &entity)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")}, {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},  {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QString(QChar(0x00A0))},
    };
    if (entity.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const uint code = entity.startsWith(QLatin1String("#x"), Qt::CaseInsensitive) ? entity.mid(2).toUInt(&ok, 16)
                                                                                       : entity.mid(1).toUInt(&ok, 10);
        if (ok && code > 0 && code <= 0x10FFFF) {
            const char32_t c = code;
            return QString::fromUcs4(&c, 1);
        }
        return {};
    }
    return named.value(entity.toLower(), QLatin1Char('&') + entity + QLatin1Char(';'));
}

} // namespace

// ASCII passes through unchanged. Characters that windows-1250 can hold become their single byte,
// and every other character becomes a decimal reference. For example, U+4E2D becomes "&#20013;".
QByteArray toWindows1250Xml(const QString &text)
{
    const QHash<char32_t, char> &upper = cp1250Bytes();
    QByteArray out;
    // Most characters take one byte, so the text length is a close first guess.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t u = text.at(i).unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        // A valid surrogate pair is joined into one code point, and the low half is then skipped.
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            u = QChar::surrogateToUcs4(char16_t(u), text.at(i + 1).unicode());
            ++i;
        } else if (QChar::isSurrogate(u) || u == 0xFFFE || u == 0xFFFF) {
            // Not a character at all, and no reference to it would be well-formed.
            out.append(' ');
            continue;
        }
        const auto b = upper.constFind(u);
        if (b != upper.cend())
            out.append(*b);
        else
            out.append("&#" + QByteArray::number(quint32(u)) + ';');
    }
    return out;
}

// Quotes are left as they are, since the shown callers only place the result between tags.
QString xmlExportEscape(const QString &text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (u == '>')
            out += QLatin1String("&gt;");
        else if (u < 0x20 && u != '\t' && u != '\r' && u != '\n')
            out += QLatin1Char(' ');  // not allowed in XML 1.0, not even as a reference
        else
            out += c;
    }
    return out;
}

// Boolean columns always give "True" or "False", with null counting as "False". String and Memo
// values are cut to a positive column width: with width 5, "Praha 10" gives "Praha". Other types
// use valueText and give an empty string when it yields nothing.
QString xmlColumnText(const Column &column, const QVariant &value)
{
    // A value that is either invalid or null counts as empty.
    const bool null = !value.isValid() || value.isNull();
    switch (column.type) {
    case ColumnType::Boolean:
        return (!null && value.toBool()) ? QStringLiteral("True") : QStringLiteral("False");
    case ColumnType::Date:
        return null ? QString() : isoDate(value.toDate());
    case ColumnType::Picture:
        return {};
    case ColumnType::String:
    case ColumnType::Memo:
        if (null)
            return {};
        return column.width > 0 ? value.toString().left(column.width) : value.toString();
    default:
        if (null)
            return {};
        return valueText(column, value).value_or(QString());
    }
}

QString richTextToPlain(const QString &text)
{
    // Plain text only gets its line ends made uniform: "a\rb\nc" becomes "a\r\nb\r\nc".
    if (!Qt::mightBeRichText(text)) {
        QString t = text;
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return t.split(QLatin1Char('\n')).join(kCrLf);
    }
    // A small reader of the HTML the rich-text editor stores: paragraphs end with their block,
    // <br> breaks a line, the head (style, title) is skipped. Spaces inside paragraphs are kept
    // as the editor keeps them (pre-wrap); the line ends between tags are layout only.
    QStringList paragraphs;
    QString current;
    bool inParagraph = false;
    int skipDepth = 0;  // inside head, style, script or title
    const qsizetype n = text.size();
    qsizetype i = 0;
    // A paragraph holding only a trailing <br> becomes an empty line. For example, "<p>a</p><p><br
    // /></p>" gives the paragraphs "a" and "", which join to "a\r\n".
    auto endParagraph = [&] {
        if (current.endsWith(kCrLf))  // a trailing <br> (the editor's empty paragraph) adds no line
            current.chop(2);
        paragraphs << current;
        current.clear();
        inParagraph = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('<')) {
            // A '<' with no closing '>' stops the reading, and the rest of the text is dropped.
            const qsizetype close = text.indexOf(QLatin1Char('>'), i);
            if (close < 0)
                break;
            QString tag = text.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
            // Comments, doctype declarations and processing instructions are skipped.
            if (tag.startsWith(QLatin1Char('!')) || tag.startsWith(QLatin1Char('?')))
                continue;
            const bool closing = tag.startsWith(QLatin1Char('/'));
            if (closing)
                tag = tag.mid(1);
            // The name runs up to the first whitespace or slash and is lowercased, so "br/" gives
            // "br" and "P style=..." gives "p".
            const QString name = tag.section(QRegularExpression(QStringLiteral("[\\s/]")), 0, 0).toLower();
            const bool skipped = name == QLatin1String("head") || name == QLatin1String("style")
                                 || name == QLatin1String("script") || name == QLatin1String("title");
            // skipDepth counts nested skipped elements. A self-closing tag does not count, and
            // qMax keeps a stray end tag from driving the depth below zero.
            if (skipped) {
                if (closing)
                    skipDepth = qMax(0, skipDepth - 1);
                else if (!tag.endsWith(QLatin1Char('/')))
                    ++skipDepth;
                continue;
            }
            if (skipDepth > 0)
                continue;
            if (name == QLatin1String("br")) {
                current += kCrLf;
                inParagraph = true;
            } else if (isBlockTag(name)) {
                if (closing) {
                    if (inParagraph)
                        endParagraph();
                } else {
                    if (!current.isEmpty())
                        endParagraph();
                    inParagraph = true;
                }
            }
            continue;
        }
        if (skipDepth > 0) {
            ++i;
            continue;
        }
        // An entity counts only when its ';' comes at most ten characters after the '&'. Otherwise
        // the '&' is kept as a plain character.
        if (c == QLatin1Char('&')) {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            if (semi > i && semi - i <= 10) {
                current += decodeEntity(text.mid(i + 1, semi - i - 1));
                inParagraph = true;
                i = semi + 1;
                continue;
            }
        }
        // Raw line ends in the HTML are dropped, because only <br> and block ends make lines.
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) {
            current += c;
            inParagraph = true;
        }
        ++i;
    }
    // Text left without a closing block still becomes the last paragraph.
    if (inParagraph || !current.isEmpty())
        endParagraph();
    return paragraphs.join(kCrLf);
}

QStringList offerRecordLines(const OfferDocument &d)
{
    const DotNetDataSet ds = offerDataSet(d);
    QStringList out;
    out << QStringLiteral("    <Nabidka>");
    // Only the first header row is written. A date element stays empty when the header's date
    // string is empty; otherwise the date comes from the offer fields in ISO form.
    if (const DataTable *head = ds.table(QStringLiteral("mtHlavickaNab")); head && !head->rows.isEmpty()) {
        const offers::OfferHeader &o = d.header.offer;
        // Dates in the ISO form whatever the user's date format; rich texts as plain paragraphs.
        const QHash<QString, QString> replaced = {
            {QStringLiteral("DatVystaveni"), d.header.DatVystaveni.isEmpty() ? QString() : isoDate(o.DatVystaveni)},
            {QStringLiteral("DatVyrizeni"), d.header.DatVyrizeni.isEmpty() ? QString() : isoDate(o.DatVyrizeni)},
            {QStringLiteral("DatPlatnosti"), d.header.DatPlatnosti.isEmpty() ? QString() : isoDate(o.DatPlatnosti)},
            {QStringLiteral("TextPred"), richTextToPlain(o.TextPred)},
            {QStringLiteral("TextZa"), richTextToPlain(o.TextZa)},
        };
        rowLines(out, *head, 0, 6, replaced);
    }
    // Items and identifiers follow the header fields inside the same Nabidka element, each one
    // only when its table has rows.
    tableLines(out, ds, QStringLiteral("mtPolozkyNab"), QStringLiteral("SeznamPolozek"), QStringLiteral("Polozka"));
    tableLines(out, ds, QStringLiteral("mtRozpisIdentif"), QStringLiteral("RozpisIdentif"),
               QStringLiteral("Identifikator"));
    out << QStringLiteral("    </Nabidka>");
    return out;
}

QStringList addressRecordLines(const DataTable &addresses)
{
    // The elements follow this fixed list. A column missing from the table still gives an empty
    // element, so every Adresa record has the same sixteen children.
    static const QStringList order = {
        QStringLiteral("Nazev"),   QStringLiteral("Ulice"),    QStringLiteral("Misto"), QStringLiteral("Psc"),
        QStringLiteral("Stat"),    QStringLiteral("ICO"),      QStringLiteral("Telefon"), QStringLiteral("Fax"),
        QStringLiteral("Email"),   QStringLiteral("WWW"),      QStringLiteral("Poznamka"), QStringLiteral("DIC"),
        QStringLiteral("EANKod"),  QStringLiteral("CenHladina"), QStringLiteral("Zprava"), QStringLiteral("ID"),
    };
    QStringList out;
    for (const QVariantList &row : addresses.rows) {
        out << QStringLiteral("    <Adresa>");
        for (const QString &name : order) {
            const int c = addresses.columnIndex(name);
            out << valueLine(6, name, c < 0 ? QString() : xmlColumnText(addresses.columns[c], row.value(c)));
        }
        out << QStringLiteral("    </Adresa>");
    }
    return out;
}

QByteArray offersXml(const QList<OfferDocument> &offers, const QDateTime &at)
{
    QStringList records;
    for (const OfferDocument &d : offers)
        records << offerRecordLines(d);
    return wholeFile(QStringLiteral("Nabídky"), QStringLiteral("SeznamNabidek"), records, at);
}

QByteArray addressesXml(const DataTable &addresses, const QDateTime &at)
{
    return wholeFile(QStringLiteral("Adresář"), QStringLiteral("SeznamAdres"), addressRecordLines(addresses), at);
}

// When nothing is marked, the result is the current offer if its id is positive, and empty
// otherwise. Marked ids come back in reverse list order, so [5, 8, 3] gives [3, 8, 5].
QList<qint64> offerExportOrder(const QList<qint64> &markedInListOrder, qint64 current)
{
    if (markedInListOrder.isEmpty())
        return current > 0 ? QList<qint64>{current} : QList<qint64>{};
    QList<qint64> ids(markedInListOrder.crbegin(), markedInListOrder.crend());
    return ids;
}

bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit. After a
    // failure, cancelWriting leaves any old file as it was. A short write also counts as a
    // failure.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

bool exportOffersXml(Session &s, const QList<qint64> &offerIds, const QString &path, const QDateTime &at,
                     QString *error)
{
    ProgressScope wait(s.progress, kXmlProgressText);
    QList<OfferDocument> docs;
    // Ids whose document cannot be built are skipped without a message, and the file is written
    // even if the list ends up empty.
    for (qint64 id : offerIds)
        if (std::optional<OfferDocument> d = buildOfferDocument(s, id))
            docs.append(std::move(*d));
    return writeFileAtomically(path, offersXml(docs, at), error);
}

bool exportAddressesXml(Session &s, const QList<qint64> &companyIds, const QString &path, const QDateTime &at,
                        QString *error)
{
    ProgressScope wait(s.progress, kXmlProgressText);
    // A missing table is replaced by an empty DataTable, which gives a file with an empty
    // SeznamAdres.
    const DotNetDataSet ds = addressListDataSet(s, companyIds);
    const DataTable *t = ds.table(QStringLiteral("mtSeznamAdres"));
    return writeFileAtomically(path, addressesXml(t ? *t : DataTable{}, at), error);
}

namespace {
// Offers use keys 34 to 37 and the other kind uses 40 to 43, in the order file, program, run flag,
// parameter flag.
int firstKey(XmlKind kind) { return kind == XmlKind::Offers ? 34 : 40; }
}

XmlExportChoices loadXmlExportChoices(Session &s, XmlKind kind)
{
    const int k = firstKey(kind);
    XmlExportChoices c;
    c.file = loadUserValue(s, UserStore::Company, k);
    c.program = loadUserValue(s, UserStore::Company, k + 1);
    // A flag is true only when the stored value is exactly "-1"; any other value, including an
    // empty one, reads as false.
    c.runProgram = loadUserValue(s, UserStore::Company, k + 2) == QLatin1String("-1");
    c.addParameter = loadUserValue(s, UserStore::Company, k + 3) == QLatin1String("-1");
    return c;
}

bool saveXmlExportChoices(Session &s, XmlKind kind, const XmlExportChoices &c)
{
    const int k = firstKey(kind);
    const auto flag = [](bool b) { return b ? QStringLiteral("-1") : QStringLiteral("0"); };
    // The saves stop at the first failure, and the values saved before it stay saved.
    return saveUserValue(s, UserStore::Company, k, c.file) && saveUserValue(s, UserStore::Company, k + 1, c.program)
           && saveUserValue(s, UserStore::Company, k + 2, flag(c.runProgram))
           && saveUserValue(s, UserStore::Company, k + 3, flag(c.addParameter));
}

// The checks run in this order: file name, program, folder, folder existence, then overwriting.
// Each failure shows one message and returns false, so later checks never run.
bool checkXmlExportTarget(const XmlExportChoices &c, Prompter &prompter)
{
    const QString file = c.file.trimmed();
    if (file.isEmpty()) {
        prompter.warning(QStringLiteral("Musíte zadat název exportního souboru."));
        return false;
    }
    if (c.runProgram && c.program.trimmed().isEmpty()) {
        prompter.warning(QStringLiteral("Zadejte buď cestu k externímu programu nebo zrušte zaškrtnutí přepínače."));
        return false;
    }
    const qsizetype slash = file.lastIndexOf(QLatin1Char('/'));
    // Only '/' is taken as a separator. "/x.xml" gives the folder "/", while "x.xml" gives no
    // folder and leads to the warning below.
    const QString folder = slash < 0 ? QString() : slash == 0 ? QStringLiteral("/") : file.left(slash);
    if (folder.isEmpty()) {
        prompter.warning(QStringLiteral("Musíte zadat název složky, do které se má soubor exportovat (pro výběr "
                                        "použijte tlačítko \"tři tečky\")."));
        return false;
    }
    if (!QFileInfo(folder).isDir()) {
        if (!prompter.question(QStringLiteral("Složka pro export \"") + folder
                               + QStringLiteral("\" neexistuje. Chcete ji vytvořit?")))
            return false;
        // mkpath also creates any missing parent folders.
        if (!QDir().mkpath(folder)) {
            prompter.error(QStringLiteral("Chyba : nelze vytvořit adresář ") + folder);
            return false;
        }
    }
    const QFileInfo target(file);
    // isSymLink also catches a dangling link, for which exists() is false.
    if (target.exists() || target.isSymLink()) {
        if (!prompter.question(QStringLiteral("Soubor \"") + file + QStringLiteral("\" již existuje, chcete ho přepsat ?")))
            return false;
        // The old file stays until the new one is complete; what matters now is that it can be
        // replaced at all.
        if (target.isDir() || !QFileInfo(folder).isWritable()) {
            prompter.warning(QStringLiteral("Chyba: nelze přepsat výstupní soubor \"") + file + QLatin1Char('"'));
            return false;
        }
    }
    return true;
}

QString xmlWriteErrorText(const QString &systemMessage)
{
    // The system's message follows the Czech sentence after a blank line.
    return QStringLiteral("Při ukládání výstupního souboru došlo k chybě:") + QStringLiteral("\n\n") + systemMessage;
}

bool startXmlExportProgram(const XmlExportChoices &c)
{
    QStringList args;
    if (c.addParameter)
        args << c.file.trimmed();
    // The program runs detached and is never waited on. The trimmed file name is its only argument
    // when addParameter is set, and the result only tells whether it started.
    return QProcess::startDetached(c.program.trimmed(), args);
}

} // namespace output
