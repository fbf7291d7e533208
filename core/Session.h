#pragma once
#include "core/db/Database.h"
#include "core/settings/Settings.h"
#include "core/users/PasswordHash.h"
#include "core/users/Rights.h"

#include <QString>

class Prompter;
class Progress;

// What the core owns for one running program: folders, connections, the current company and
// user. Passed explicitly to the logic; there is no global instance.
struct Session {
    Session(Prompter &p, Progress &g) : prompter(p), progress(g)
    {
        global.setPrompter(&p);
        company.setPrompter(&p);
        aux.setPrompter(&p);
        global.setProgress(&g);
        company.setProgress(&g);
        aux.setProgress(&g);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    Prompter &prompter;
    Progress &progress;

    // Folders, each with a trailing slash.
    QString programFolder;
    QString dataFolder;
    QString printFolder;   // data folder + PRINT/
    QString lockFolder;    // data folder + LOCK/
    QString tempFolder;    // per-user working folder, mode 0700
    QString backupFolder;  // program folder + ZALOHY/

    // Run.ini flags.
    QString companyName = QStringLiteral("DEMO");  // LastDBName: base name of the company database
    bool runPrgFirst = true;
    bool runPrgSetup = true;
    bool builderMode = false;

    Database global{QStringLiteral("global")};
    Database company{QStringLiteral("company")};
    Database aux{QStringLiteral("aux")};

    QString companyTitle;  // company name from the company settings, shown on the status bar
    int backupId = 0;      // KonfigTab.IDZalohy

    // Set by login; with no users defined nobody logs in and the user holds every right.
    CurrentUser user;
    // Work factor of new password hashes (PasswordHash.h); lowered only by tests.
    int passwordIterations = kPasswordIterations;
    // Purchase prices and profit shown (Ctrl+Q), clamped by the user's right.
    bool showPurchasePrices = true;

    // Settings (core/settings): the company settings and the user's company-level values, loaded
    // when a company is opened; the user's window positions, loaded after login.
    CompanySettings settings;
    UserSettings userSettings;
    WindowGeometries windowGeometry{};

    QString globalPath() const;
    // <name>.MDB of the data folder (any case); empty for a name that is not valid (isValidCompanyName).
    QString companyPath(const QString &name) const;
};
