#pragma once
#include <QString>

namespace Paths {
// Folder path with exactly one trailing slash ("" stays "").
QString withSlash(const QString &folder);
// Joins a folder and a relative path whose components are matched without regard to case
// (an exact match wins); components that do not exist are kept as written.
QString findNoCase(const QString &folder, const QString &relative);
// Copies every file of a folder (not recursive) into another, replacing existing files;
// nameFilter as in QDir ("*.rpo"). False on the first failure.
bool copyFiles(const QString &from, const QString &to, const QString &nameFilter = QStringLiteral("*"));
// Copies a file, replacing the target; true when the target exists afterwards.
bool copyFile(const QString &from, const QString &to);
// Reduces a stored name to its file-name part so it stays inside its folder ("" when nothing is left).
QString fileNamePart(const QString &name);
} // namespace Paths
