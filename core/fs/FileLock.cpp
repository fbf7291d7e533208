#include "core/fs/FileLock.h"

#include <QFile>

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

// The path still names the inode we locked (a tester may have deleted a stale file meanwhile).
bool sameFile(int fd, const QByteArray &path)
{
    struct stat a, b;
    return fstat(fd, &a) == 0 && stat(path.constData(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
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
    const QByteArray p = QFile::encodeName(path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(p.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0)
            return false;
        if (!lockFd(fd, mode == Mode::Shared ? F_RDLCK : F_WRLCK)) {
            ::close(fd);
            return false;
        }
        if (sameFile(fd, p)) {
            m_fd = fd;
            m_path = path;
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
    const int fd = ::open(p.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return QFile::exists(path) && errno != ENOENT;
    const bool free = lockFd(fd, F_WRLCK);
    if (free)
        ::unlink(p.constData());
    ::close(fd);
    return !free;
}
