// Loadable extension for the stock sqlite3 shell:  .load /path/to/program/kvindalczech
// Registers the program's own CZECH collation and CZFOLD() on the shell's connection, so that
// PRAGMA integrity_check, queries in Czech order and index rebuilds work on Kvindal databases.

#include "core/db/czech/CzechText.h"

#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT1

extern "C" {

#ifdef _WIN32
__declspec(dllexport)
#endif
int sqlite3_kvindalczech_init(sqlite3 *db, char **errorMessage, const sqlite3_api_routines *api)
{
    SQLITE_EXTENSION_INIT2(api);
    const int rc = czech::registerOn(db);
    if (rc != SQLITE_OK && errorMessage)
        *errorMessage = sqlite3_mprintf("kvindalczech: cannot register the Czech collation (%s)", sqlite3_errstr(rc));
    return rc;
}

}
