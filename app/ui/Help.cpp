#include "app/ui/Help.h"

#include "core/fs/Paths.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace Help {
void show(const QString &page)
{
    const QString path = Paths::findNoCase(QCoreApplication::applicationDirPath(),
                                           QStringLiteral("help/") + Paths::fileNamePart(page));
    if (QFileInfo::exists(path))
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
} // namespace Help
