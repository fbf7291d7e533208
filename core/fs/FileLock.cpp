#include "core/fs/FileLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool lockFd(int fd, short type)
{
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = 0;
    fl.l_len = 0;
    return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

// Never through a link, never blocking on a planted FIFO.
constexpr int kOpenFlags = O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

bool isPlainFile(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// Something other than a plain file sits under the name (a link, a folder, a FIFO).
bool isForeignEntry(const QByteArray &path)
{
    struct stat st;
    return lstat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

// The path still names the inode we locked (a tester may have deleted a stale file meanwhile).
bool sameFile(int fd, const QByteArray &path)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && lstat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

FileLock::~FileLock() { release(); }

FileLock::FileLock(FileLock &&other) noexcept : m_fd(other.m_fd), m_path(other.m_path)
{
    other.m_fd = -1;
}

FileLock &FileLock::operator=(FileLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        m_path = other.m_path;
        other.m_fd = -1;
    }
    return *this;
}

bool FileLock::acquire(const QString &path, Mode mode)
{
    release();
    m_failure = Failure::CannotCreate;
    const QByteArray p = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(p.constData(), kOpenFlags | O_CREAT, 0666);
        if (fd < 0)
            return false;
        if (!isPlainFile(fd)) {
            ::close(fd);
            return false;
        }
        if (!lockFd(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK)) {
            ::close(fd);
            m_failure = Failure::Held;
            return false;
        }
        if (sameFile(fd, p)) {
            m_fd = fd;
            m_path = path;
            m_failure = Failure::None;
            return true;
        }
        ::close(fd);  // locked a file that was removed meanwhile; try the new one
    }
    return false;
}

void FileLock::release(bool removeFile)
{
    if (m_fd < 0)
        return;
    if (removeFile)
        ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);  // closing the description drops its OFD lock
    m_fd = -1;
}

bool FileLock::isHeldElsewhere(const QString &path)
{
    const QByteArray p = QFile::encodeName(path);
    if (isForeignEntry(p))
        return false;
    const int fd = ::open(p.constData(), kOpenFlags);
    if (fd < 0)
        return errno != ENOENT && errno != ELOOP && QFile::exists(path);
    if (!isPlainFile(fd)) {
        ::close(fd);
        return false;
    }
    const bool free = lockFd(fd, F_WRLCK);
    if (free)
        ::unlink(p.constData());
    ::close(fd);
    return !free;
}
