#pragma once
#include <QString>
#include <QStringList>
#include <functional>

// ZIP archives of backups through libzip. Entries carry plain file names only; an archive is
// written under a temporary name beside its target and renamed into place when complete, so a
// failed or cancelled run never leaves a half archive under the final name.
namespace archive {

// Percent done (0-100); return false to cancel.
using ProgressFn = std::function<bool(int percent)>;

struct Entry {
    QString name;      // name inside the archive (plain file name)
    QString source;    // file to pack
};

// True for names whose content is compressed already (pictures, archives): stored, not deflated.
bool isPrecompressed(const QString &fileName);
// A name that can be written into one folder: no folders, no "..", no control characters.
bool isPlainName(const QString &name);

// Writes the archive (deflate level 9, precompressed extensions stored). On failure or cancel
// the target is not created and error says why ("" when cancelled); errorCode, when given, gets
// the archiver's error code (ZIP_ER_*).
bool write(const QString &target, const QList<Entry> &entries, const ProgressFn &progress, QString &error,
           bool *cancelled = nullptr, int *errorCode = nullptr);

// The archiver's error code in Czech words ("" for codes it does not name).
QString errorText(int code);

// Read access to one archive. Entries are found by plain name, without regard to case unless
// told otherwise; nothing is ever extracted under a name taken from the archive.
class Reader
{
public:
    explicit Reader(Qt::CaseSensitivity names = Qt::CaseInsensitive) : m_names(names) {}
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // False (with error) when the file is missing or not a ZIP archive.
    bool open(const QString &path);
    void close();
    QString error() const { return m_error; }
    // The archiver's error code of the last failure (ZIP_ER_*), -1 for a refusal of this reader
    // (an entry too large, damaged or missing, a target that cannot be written).
    int errorCode() const { return m_errorCode; }

    // Names of the root entries with plain names; entries in folders or with unsafe names are left out.
    QStringList plainNames() const;
    bool contains(const QString &name) const { return index(name) >= 0; }
    // Extracts the entry into the file target (replacing it through a temporary name). Refuses
    // an entry larger than maxBytes (when > 0) and one whose content does not match its size.
    bool extract(const QString &name, const QString &target, qint64 maxBytes = 0, const ProgressFn &progress = {});
    // Uncompressed size of the entry, -1 when missing.
    qint64 size(const QString &name) const;

private:
    qint64 index(const QString &name) const;
    void *m_zip = nullptr;
    QString m_error;
    int m_errorCode = 0;
    Qt::CaseSensitivity m_names;
};

} // namespace archive
