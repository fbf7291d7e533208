/*
 * Path helpers for shared folders: they join a folder and a relative path with case-insensitive
 * matching, copy files over existing ones, and cut stored names down to a bare file name.
 */
#include "core/fs/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Paths {

QString withSlash(const QString &folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString findNoCase(const QString &folder, const QString &relative)
{
    QString current = withSlash(folder);
    const QStringList parts = QString(relative).replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts[i];
        QString found = part;
        // An existing exact name is kept; otherwise the first folder entry equal to it ignoring
        // case replaces it, and with no match the part stays as written.
        if (!QFileInfo::exists(current + part)) {
            const QStringList entries = QDir(current).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
            for (const QString &e : entries)
                if (e.compare(part, Qt::CaseInsensitive) == 0) {
                    found = e;
                    break;
                }
        }
        current += found;
        if (i + 1 < parts.size())
            current += QLatin1Char('/');
    }
    return current;
}

bool copyFile(const QString &from, const QString &to)
{
    // canonicalFilePath is empty for a file that does not exist, so the existence test keeps two
    // missing paths from counting as the same file.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath() && QFileInfo::exists(to))
        return true;
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    QFile::remove(to);
    QFile::copy(from, to);
    if (QFileInfo::exists(to))
        QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::WriteOwner);
    return QFileInfo::exists(to);
}

bool copyFiles(const QString &from, const QString &to, const QString &nameFilter)
{
    QDir src(from);
    if (!src.exists())
        return false;
    const QStringList files = src.entryList({nameFilter}, QDir::Files | QDir::Hidden);
    for (const QString &f : files)
        if (!copyFile(src.filePath(f), withSlash(to) + f))
            return false;
    return true;
}

QString fileNamePart(const QString &name)
{
    QString n = QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Example: "..\docs\a.doc" becomes "a.doc"; with no slash, lastIndexOf gives -1 and the whole
    // name is kept.
    n = n.mid(n.lastIndexOf(QLatin1Char('/')) + 1);
    if (n == QLatin1String(".") || n == QLatin1String(".."))
        return {};
    return n;
}

} // namespace Paths
