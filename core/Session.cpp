/*
 * Resolves the database files of the data folder, matching file names in any letter case through
 * Paths::findNoCase.
 */
#include "core/Session.h"

#include "core/db/CompanyDatabase.h"
#include "core/fs/Paths.h"

#include <QDir>

QString Session::globalPath() const
{
    return Paths::findNoCase(dataFolder, QStringLiteral("Global.MDB"));
}

QString Session::companyPath(const QString &name) const
{
    if (!isValidCompanyName(name))
        return {};  // never a file outside the data folder
    return Paths::findNoCase(dataFolder, name + QStringLiteral(".MDB"));
}
