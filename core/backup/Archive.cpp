/*
 * Builds and reads the ZIP files of backups through libzip. write() registers every entry against
 * a ".part" file, and zip_close then does the reading and compressing while two callbacks pass
 * progress and cancel between libzip and the caller's ProgressFn through one WriteState; the
 * finished file is synced and renamed into place. Reader keeps one open archive behind an opaque
 * pointer, and index() is the single lookup that size(), contains() and extract() go through, so
 * every name passes isPlainName before an entry is touched. Failures are kept as text plus a
 * libzip code, which errorText turns into Czech phrases.
 */
#include "core/backup/Archive.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <zip.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace archive {

namespace {

// Extensions, compared in lower case, of content that deflate would barely shrink; such entries
// are stored as they are.
const QSet<QString> kPrecompressed = {
    QStringLiteral("gif"), QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
    QStringLiteral("zip"), QStringLiteral("gz"),  QStringLiteral("tgz"), QStringLiteral("cab"),
    QStringLiteral("rar"), QStringLiteral("jar"), QStringLiteral("arj"), QStringLiteral("lzh"),
    QStringLiteral("7z"),  QStringLiteral("bz2"), QStringLiteral("xz"),  QStringLiteral("zbf"),
    QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("odt"), QStringLiteral("ods"),
};

// Shared by both callbacks during zip_close: the caller's function, whether it has asked to stop,
// and the last percent passed on, so repeats are filtered.
struct WriteState {
    const ProgressFn *progress = nullptr;
    bool cancelled = false;
    int lastPercent = -1;
};

void onProgress(zip_t *, double done, void *ud)
{
    auto *st = static_cast<WriteState *>(ud);
    // libzip reports a fraction from 0.0 to 1.0; it is rounded to a whole percent, e.g. 0.437
    // gives int(43.7 + 0.5) = 44, and the caller is called only when that whole percent changes.
    const int percent = int(done * 100.0 + 0.5);
    if (percent == st->lastPercent || !st->progress || !*st->progress)
        return;
    st->lastPercent = percent;
    // A false return only records the wish; the cancel callback is what makes libzip stop.
    if (!(*st->progress)(percent))
        st->cancelled = true;
}

int onCancel(zip_t *, void *ud)
{
    auto *st = static_cast<WriteState *>(ud);
    // libzip polls this during zip_close and aborts on a non-zero return. The caller is asked here
    // too, with the last known percent (0 before any report), so a cancel is noticed between
    // progress steps as well.
    if (!st->cancelled && st->progress && *st->progress && !(*st->progress)(qMax(st->lastPercent, 0)))
        st->cancelled = true;
    return st->cancelled ? 1 : 0;
}

// Data and name reach the disk before the rename makes the file visible under its final name.
bool syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened counts as a failed sync, and write() then reports the target as
    // not writable.
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

bool renameInto(const QString &from, const QString &to)
{
    // On POSIX, rename replaces an existing target in one step, so the target name shows either
    // the old file or the complete new one.
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

QString zipErrorText(int code)
{
    // Turns a bare libzip code, such as the one zip_open returns, into the library's own message
    // text.
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&e));
    zip_error_fini(&e);
    return text;
}

} // namespace

bool isPrecompressed(const QString &fileName)
{
    // Only the last suffix counts: "data.tar.gz" gives "gz", and a name without a dot has an empty
    // suffix and is deflated.
    return kPrecompressed.contains(QFileInfo(fileName).suffix().toLower());
}

bool isPlainName(const QString &name)
{
    // Names longer than 255 characters are refused, as are "." and "..", which name folders rather
    // than files.
    if (name.isEmpty() || name.size() > 255 || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

bool write(const QString &target, const QList<Entry> &entries, const ProgressFn &progress, QString &error,
           bool *cancelled, int *errorCode)
{
    error.clear();
    if (cancelled)
        *cancelled = false;
    int ignored = 0;
    // Lets the rest of the function set one code variable whether or not the caller asked for it.
    int &codeOut = errorCode ? *errorCode : ignored;
    codeOut = ZIP_ER_OK;
    const QString temp = target + QStringLiteral(".part");
    // A leftover .part of an earlier run is removed first; ZIP_TRUNCATE also starts the archive
    // empty.
    QFile::remove(temp);
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(temp).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        error = zipErrorText(code);
        codeOut = code;
        return false;
    }
    // This loop only registers sources; libzip reads and compresses the files during zip_close
    // below.
    for (const Entry &e : entries) {
        // A bad name aborts the whole archive instead of skipping the entry, so a written archive
        // holds every entry it was given.
        if (!isPlainName(e.name)) {
            error = QStringLiteral("Neplatný název souboru v archivu: ") + e.name;
            codeOut = ZIP_ER_INVAL;
            zip_discard(za);
            QFile::remove(temp);
            return false;
        }
        zip_error_t zerr;
        zip_error_init(&zerr);
        zip_source_t *src = zip_source_file_create(QFile::encodeName(e.source).constData(), 0, -1, &zerr);
        if (!src) {
            error = e.source + QStringLiteral(": ") + QString::fromUtf8(zip_error_strerror(&zerr));
            codeOut = zip_error_code_zip(&zerr);
            zip_error_fini(&zerr);
            zip_discard(za);
            QFile::remove(temp);
            return false;
        }
        zip_error_fini(&zerr);
        // ZIP_FL_OVERWRITE makes a repeated name replace the earlier entry instead of failing.
        const zip_int64_t idx = zip_file_add(za, e.name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (idx < 0) {
            // When zip_file_add fails the source still belongs to this code and is freed here; on
            // success the archive owns it.
            zip_source_free(src);
            error = QString::fromUtf8(zip_strerror(za));
            codeOut = zip_error_code_zip(zip_get_error(za));
            zip_discard(za);
            QFile::remove(temp);
            return false;
        }
        const bool store = isPrecompressed(e.name);
        // Stored entries get level 0, the others deflate level 9.
        zip_set_file_compression(za, zip_uint64_t(idx), store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, store ? 0 : 9);
    }
    WriteState state;
    state.progress = &progress;
    // 0.005 asks for a report every half percent, fine enough for onProgress to see each whole
    // percent.
    zip_register_progress_callback_with_state(za, 0.005, onProgress, nullptr, &state);
    zip_register_cancel_callback_with_state(za, onCancel, nullptr, &state);
    // zip_close does all the reading, compressing and writing; on success it also frees za, so za
    // is used after it only on failure.
    if (zip_close(za) != 0) {
        // A cancel is recognised from the flag or from libzip's own cancelled code; error then
        // stays empty, which callers read as a cancel and not a failure.
        const bool wasCancelled = state.cancelled || zip_error_code_zip(zip_get_error(za)) == ZIP_ER_CANCELLED;
        if (!wasCancelled) {
            error = QString::fromUtf8(zip_strerror(za));
            codeOut = zip_error_code_zip(zip_get_error(za));
        }
        if (cancelled)
            *cancelled = wasCancelled;
        // After a failed close the handle is still open; zip_discard frees it without writing
        // anything.
        zip_discard(za);
        QFile::remove(temp);
        return false;
    }
    // The archive's data reaches the disk before the rename, so the final name never points at
    // content not yet written.
    if (!syncFile(temp) || !renameInto(temp, target)) {
        error = QStringLiteral("Soubor ") + target + QStringLiteral(" nelze zapsat.");
        codeOut = ZIP_ER_RENAME;
        QFile::remove(temp);
        return false;
    }
    return true;
}

Reader::~Reader() { close(); }

bool Reader::open(const QString &path)
{
    // Any archive opened before is closed first; ZIP_CHECKCONS makes libzip check the archive's
    // structure now, so a damaged directory fails here.
    close();
    m_error.clear();
    m_errorCode = 0;
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!za) {
        m_error = zipErrorText(code);
        m_errorCode = code;
        return false;
    }
    m_zip = za;
    return true;
}

void Reader::close()
{
    // zip_discard frees the handle without writing; resetting m_zip makes a second close() do
    // nothing.
    if (m_zip)
        zip_discard(static_cast<zip_t *>(m_zip));
    m_zip = nullptr;
}

QStringList Reader::plainNames() const
{
    QStringList names;
    if (!m_zip)
        return names;
    auto *za = static_cast<zip_t *>(m_zip);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        // ZIP_FL_ENC_GUESS has libzip hand back names in other encodings converted to UTF-8, which
        // fromUtf8 then reads.
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const QString name = raw ? QString::fromUtf8(raw) : QString();
        // Names in folders, with control characters or empty are left out, so every listed name is
        // one extract() accepts.
        if (isPlainName(name))
            names << name;
    }
    return names;
}

qint64 Reader::index(const QString &name) const
{
    // The name is checked first, so no lookup matches an entry in a folder; the scan is linear
    // with the reader's case rule, and the first match wins when names differ only in case.
    if (!m_zip || !isPlainName(name))
        return -1;
    auto *za = static_cast<zip_t *>(m_zip);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        const char *raw = zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (raw && QString::fromUtf8(raw).compare(name, m_names) == 0)
            return i;
    }
    return -1;
}

qint64 Reader::size(const QString &name) const
{
    const qint64 i = index(name);
    if (i < 0)
        return -1;
    zip_stat_t st;
    zip_stat_init(&st);
    // Without a known uncompressed size the entry cannot be checked while extracting, so it is
    // treated as missing.
    if (zip_stat_index(static_cast<zip_t *>(m_zip), zip_uint64_t(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(st.size);
}

bool Reader::extract(const QString &name, const QString &target, qint64 maxBytes, const ProgressFn &progress)
{
    m_error.clear();
    // -1 marks refusals of this reader; only libzip failures set a real code, and success sets 0
    // at the end.
    m_errorCode = -1;
    const qint64 i = index(name);
    const qint64 total = size(name);
    if (i < 0 || total < 0) {
        m_error = QStringLiteral("Archiv neobsahuje soubor ") + name;
        return false;
    }
    // maxBytes of 0 or less means no limit; the declared size is checked before any byte is read.
    if (maxBytes > 0 && total > maxBytes) {
        m_error = QStringLiteral("Soubor ") + name + QStringLiteral(" v archivu je příliš velký.");
        return false;
    }
    zip_file_t *zf = zip_fopen_index(static_cast<zip_t *>(m_zip), zip_uint64_t(i), 0);
    if (!zf) {
        m_error = QString::fromUtf8(zip_strerror(static_cast<zip_t *>(m_zip)));
        m_errorCode = zip_error_code_zip(zip_get_error(static_cast<zip_t *>(m_zip)));
        return false;
    }
    const QString temp = target + QStringLiteral(".part");
    QFile out(temp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        zip_fclose(zf);
        m_error = QStringLiteral("Soubor ") + temp + QStringLiteral(" nelze vytvořit.");
        return false;
    }
    // A 256 KiB buffer (1 << 18 bytes), left uninitialised because each read overwrites the part
    // that is written out.
    QByteArray buffer(1 << 18, Qt::Uninitialized);
    qint64 written = 0;
    int lastPercent = -1;
    bool ok = true;
    for (;;) {
        const zip_int64_t got = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
        if (got < 0) {  // includes a CRC mismatch at the end
            m_error = QString::fromUtf8(zip_file_strerror(zf));
            m_errorCode = zip_error_code_zip(zip_file_get_error(zf));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        written += got;
        // Reading past the declared size is treated as damage before the write, so no more than
        // the declared size ever reaches the file.
        if (written > total || out.write(buffer.constData(), got) != got) {
            m_error = written > total ? QStringLiteral("Soubor ") + name + QStringLiteral(" v archivu je poškozen.")
                                      : QStringLiteral("Soubor ") + temp + QStringLiteral(" nelze zapsat.");
            ok = false;
            break;
        }
        // Whole percent of the declared size, e.g. 786432 of 1048576 bytes gives 75.
        const int percent = total > 0 ? int(written * 100 / total) : 100;
        if (progress && percent != lastPercent) {
            lastPercent = percent;
            // A false from the caller stops with an empty error text, which tells a cancel apart
            // from a failure.
            if (!progress(percent)) {
                m_error.clear();
                ok = false;
                break;
            }
        }
    }
    zip_fclose(zf);
    // Fewer bytes than declared, as from a truncated entry, is damage as well.
    if (ok && written != total) {
        m_error = QStringLiteral("Soubor ") + name + QStringLiteral(" v archivu je poškozen.");
        ok = false;
    }
    // Data is flushed and synced before the rename, so the target name never shows partial
    // content.
    if (ok && (!out.flush() || ::fsync(out.handle()) != 0)) {
        m_error = QStringLiteral("Soubor ") + temp + QStringLiteral(" nelze zapsat.");
        ok = false;
    }
    out.close();
    if (ok && !renameInto(temp, target)) {
        m_error = QStringLiteral("Soubor ") + target + QStringLiteral(" nelze vytvořit.");
        ok = false;
    }
    // On any failure the .part file goes and an existing target stays as it was.
    if (!ok)
        QFile::remove(temp);
    else
        m_errorCode = 0;
    return ok;
}

QString errorText(int code)
{
    switch (code) {
    case ZIP_ER_NOZIP: return QStringLiteral("soubor není archiv ZIP");
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
    case ZIP_ER_COMPRESSED_DATA: return QStringLiteral("archiv je poškozen");
    case ZIP_ER_NOENT: return QStringLiteral("soubor neexistuje");
    case ZIP_ER_OPEN: return QStringLiteral("soubor nelze otevřít");
    case ZIP_ER_READ: return QStringLiteral("chyba při čtení souboru");
    case ZIP_ER_WRITE: return QStringLiteral("chyba při zápisu souboru");
    case ZIP_ER_RENAME: return QStringLiteral("soubor nelze přejmenovat na cílový název");
    case ZIP_ER_TMPOPEN: return QStringLiteral("nelze vytvořit dočasný soubor");
    case ZIP_ER_MEMORY: return QStringLiteral("nedostatek paměti");
    case ZIP_ER_EXISTS: return QStringLiteral("soubor již existuje");
    case ZIP_ER_INVAL: return QStringLiteral("neplatný název nebo parametr");
    case ZIP_ER_CANCELLED: return QStringLiteral("operace byla přerušena");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_COMPNOTSUPP: return QStringLiteral("nepodporovaný způsob komprese nebo šifrování");
    // Codes not listed give an empty string.
    default: return {};
    }
}

} // namespace archive
