/*
 * Reads and writes INI text while keeping every original line. parse decodes the bytes and splits
 * them into Line records, each tagged with its section and, for key lines, the trimmed key and
 * value. Lookups search these records, setValue edits or inserts them, and serialize joins the raw
 * texts back. The encoding detected by parse is kept in m_cp1250 and reused by serialize, so a
 * load, edit and save keeps the file in its own encoding. Windows-1250 goes through a local
 * 128-entry table rather than a codec.
 */
#include "core/ini/IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace {
// windows-1250 code points for bytes 0x80..0xFF (0 = undefined, read as U+FFFD).
const char16_t kCp1250[128] = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021, 0, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};
} // namespace

QString IniFile::decodeWindows1250(const QByteArray &data)
{
    QString out;
    out.reserve(data.size());
    for (char c : data) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes below 0x80 map straight to the same code point; higher bytes index the table at b
        // - 0x80.
        if (b < 0x80)
            out.append(QChar(b));
        else
            out.append(kCp1250[b - 0x80] ? QChar(kCp1250[b - 0x80]) : QChar(QChar::ReplacementCharacter));
    }
    return out;
}

QByteArray IniFile::encodeWindows1250(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            out.append(char(u));
            continue;
        }
        // Characters missing from the table, including U+FFFD produced for undefined bytes on
        // reading, are written as '?'. The table is searched linearly for each non-ASCII
        // character.
        char b = '?';
        for (int i = 0; i < 128; ++i)
            if (kCp1250[i] == u) {
                b = char(0x80 + i);
                break;
            }
        out.append(b);
    }
    return out;
}

QString IniFile::decodeText(const QByteArray &data, bool *wasCp1250)
{
    // Stateless decoding of the whole buffer: one invalid sequence anywhere switches the entire
    // file to windows-1250, while pure ASCII counts as UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    const bool cp = utf8.hasError();
    if (wasCp1250)
        *wasCp1250 = cp;
    if (cp)
        return decodeWindows1250(data);
    // The byte order mark is stripped only on the UTF-8 path, and serialize does not write it
    // back.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

bool IniFile::load(const QString &path)
{
    // Cleared first, so a missing or unreadable file leaves no lines from an earlier load.
    m_lines.clear();
    QFile f(path);
    // A link to nothing is not a missing file: something is there that cannot be read.
    if (!f.exists() && !QFileInfo(path).isSymLink())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    parse(f.readAll());
    return true;
}

void IniFile::parse(const QByteArray &data)
{
    m_lines.clear();
    const QString text = decodeText(data, &m_cp1250);
    QString section;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        // Both CRLF and LF endings parse; the '\r' is dropped here, and serialize writes CRLF for
        // every line.
        if (raw.endsWith(QLatin1Char('\r')))
            raw.chop(1);
        // Only an empty last piece is dropped, so a trailing newline adds no blank line while
        // blank lines inside the file are kept.
        if (i == lines.size() - 1 && raw.isEmpty())
            break;  // the final newline
        Line line{raw, section, {}, {}};
        const QString t = raw.trimmed();
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            // The header line itself is tagged with the new section, so setValue counts it as a
            // line of that section and can insert right after an empty section's header.
            section = t.mid(1, t.size() - 2).trimmed();
            line.section = section;
        } else if (!t.isEmpty() && !t.startsWith(QLatin1Char(';')) && !t.startsWith(QLatin1Char('#'))) {
            // Only the first '=' splits, so a value may contain '='. A line with nothing but
            // spaces before its '=', or with no '=', keeps an empty key: it is written back but
            // findKey never finds it.
            const qsizetype eq = raw.indexOf(QLatin1Char('='));
            if (eq > 0) {
                line.key = raw.left(eq).trimmed();
                line.value = raw.mid(eq + 1).trimmed();
            }
        }
        m_lines.push_back(line);
    }
}

QByteArray IniFile::serialize() const
{
    QString text;
    for (const Line &l : m_lines) {
        // Every line, including the last, gets CRLF, so the output always ends with a line break.
        text += l.raw;
        text += QLatin1String("\r\n");
    }
    return m_cp1250 ? encodeWindows1250(text) : text.toUtf8();
}

bool IniFile::save(const QString &path) const
{
    // A file marked read-only stays as it is, also for a user whom the system would let write.
    const QFileInfo existing(path);
    if (existing.exists() && !(existing.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther)))
        return false;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves the old file in place.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(serialize());
    return f.commit();
}

int IniFile::findKey(const QString &section, const QString &key) const
{
    for (size_t i = 0; i < m_lines.size(); ++i) {
        const Line &l = m_lines[i];
        // Lines without a key (headers, comments, blanks) are skipped; with duplicate keys the
        // first one is read and written.
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0
            && l.key.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &def) const
{
    const int i = findKey(section, key);
    return i < 0 ? def : m_lines[size_t(i)].value;
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    return findKey(section, key) >= 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    const int i = findKey(section, key);
    if (i >= 0) {
        Line &l = m_lines[size_t(i)];
        l.value = value;
        // The line is rebuilt from the stored key's spelling, so the key's case is kept but the
        // original spacing around '=' is lost.
        l.raw = l.key + QLatin1Char('=') + value;
        return;
    }
    // Append after the last line of the section, or add the section at the end.
    int last = -1;
    // Blank lines of the section are ignored, so a new key goes right after the section's last
    // real line and the blank separator stays below it: [A], x=1, blank, [B] puts y=2 right after
    // x=1.
    for (size_t j = 0; j < m_lines.size(); ++j)
        if (m_lines[j].section.compare(section, Qt::CaseInsensitive) == 0
            && !(m_lines[j].key.isEmpty() && m_lines[j].raw.trimmed().isEmpty()))
            last = int(j);
    Line line{key + QLatin1Char('=') + value, section, key, value};
    if (last < 0) {
        // A blank separator is added unless the file already ends with a blank line; it carries
        // the previous section so it is not counted as part of the new one.
        if (!m_lines.empty() && !m_lines.back().raw.trimmed().isEmpty())
            m_lines.push_back(Line{QString(), m_lines.back().section, {}, {}});
        m_lines.push_back(Line{QLatin1Char('[') + section + QLatin1Char(']'), section, {}, {}});
        m_lines.push_back(line);
    } else {
        m_lines.insert(m_lines.begin() + last + 1, line);
    }
}

bool IniFile::boolValue(const QString &section, const QString &key, bool def) const
{
    // A present key with a non-integer value such as yes also gives def, while 2 or -1 give true.
    if (!contains(section, key))
        return def;
    bool ok = false;
    const long long v = value(section, key).toLongLong(&ok);
    return ok ? v != 0 : def;
}

void IniFile::setBool(const QString &section, const QString &key, bool value)
{
    setValue(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

int IniFile::intValue(const QString &section, const QString &key, int def) const
{
    // No contains check is needed: a missing key yields an empty default, which does not parse, so
    // def is returned.
    bool ok = false;
    const int v = value(section, key).toInt(&ok);
    return ok ? v : def;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    // Keys come in file order, and a duplicate key is listed each time it appears.
    for (const Line &l : m_lines)
        if (!l.key.isEmpty() && l.section.compare(section, Qt::CaseInsensitive) == 0)
            out << l.key;
    return out;
}
