#include "cli/CliSupport.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/companies/CompanyList.h"
#include "core/db/CompanyDatabase.h"

#include <cstdio>

namespace cli {

void out(const QString &line) { std::printf("%s\n", qUtf8Printable(line)); }
void err(const QString &line) { std::fprintf(stderr, "%s\n", qUtf8Printable(line)); }

QString companyNamed(const Session &s, const QString &wanted)
{
    for (const QString &n : companyDatabaseNames(s.dataFolder))
        if (n.compare(wanted, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

bool openNamedCompany(Session &s, const QString &wanted)
{
    const QString name = companyNamed(s, wanted);
    if (name.isEmpty() || !openCompanyDatabase(s, name)) {
        s.prompter.error(QStringLiteral("Nelze otevřít firmu ") + wanted);
        return false;
    }
    return true;
}

} // namespace cli
