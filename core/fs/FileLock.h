#pragma once
#include <QString>

// A lock held on a file with an open-file-description lock (fcntl F_OFD_SETLK). Other processes
// and other opens in this process see it, and it vanishes with the holder, so a file that exists
// but can be locked is a stale leftover of a crashed station.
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

    // Creates the file if needed and takes the lock without waiting; false when someone else holds
    // a conflicting lock (or the file cannot be created).
    bool acquire(const QString &path, Mode mode);
    // Releases the lock; with removeFile the file is deleted first (while still held).
    void release(bool removeFile = false);
    bool isHeld() const { return m_fd >= 0; }
    QString path() const { return m_path; }

    // True when another holder has the file locked; a file nobody holds is deleted (stale).
    // A missing file is not held.
    static bool isHeldElsewhere(const QString &path);

private:
    int m_fd = -1;
    QString m_path;
};
