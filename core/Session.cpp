#include "core/Session.h"

#include "core/fs/Paths.h"

#include <QDir>

QString Session::globalPath() const
{
    return Paths::findNoCase(dataFolder, QStringLiteral("Global.MDB"));
}

QString Session::companyPath(const QString &name) const
{
    return Paths::findNoCase(dataFolder, name + QStringLiteral(".MDB"));
}
