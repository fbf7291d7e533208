#pragma once
#include <QString>

// The message of a lock file (record lock, .ldb marker, ~program.lck) that cannot be created;
// followed by the path.
inline const QString kCannotCreateLockText = QStringLiteral("Nelze vytvořit pomocný soubor ");

// A lock held on a file with an open-file-description lock (fcntl F_OFD_SETLK). Other processes
// and other opens in this process see it, and it vanishes with the holder, so a file that exists
// but can be locked is a stale leftover of a crashed station.
//
// Lock files live in a folder every station can write to. A symbolic link (or anything else that
// is not a plain file) planted under a lock name is never followed, locked or deleted: taking
// the lock fails, so nobody creates or locks files elsewhere through the shared folder.
class FileLock
{
public:
    enum class Mode { Shared, Exclusive };
    FileLock() = default;
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;
    FileLock(FileLock &&other) noexcept;
    FileLock &operator=(FileLock &&other) noexcept;

    enum class Failure { None, Held, CannotCreate };
    // Creates the file if needed and takes the lock without waiting; false when someone else holds
    // a conflicting lock (Held) or the file cannot be created or is not a plain file (CannotCreate).
    bool acquire(const QString &path, Mode mode);
    Failure failure() const { return m_failure; }
    // Releases the lock; with removeFile the file is deleted first (while still held).
    void release(bool removeFile = false);
    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // True when another holder has the file locked; a file nobody holds is deleted (stale).
    // A missing file is not held, nor is a link or other non-plain file (left alone: taking the
    // lock then fails).
    static bool isHeldElsewhere(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
    Failure m_failure = Failure::None;
};
