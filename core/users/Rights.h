#pragma once
#include <QString>
#include <array>

struct Session;

// The six graded rights: 0 "plný přístup", 1 "bez práva smazat záznam", 2 "pouze pro čtení",
// 3 "nepřístupno".
enum class Module { Nabidky, Adresar, Cenik, Poznamky, SeznamAgend, Import };
enum class Access { Open, Add, Edit, Delete };
// The yes/no rights, named after their Login columns.
enum class Permission {
    Administrator,
    HromadnePreceneni,
    HromadneNastaveni,
    UdajeFirma,
    GlobalniNastaveni,
    UzivatelskeNastaveni,
    VytvoreniZalohy,
    ObnoveniZalohy,
    NakupniCeny,
    Zamky,
    VsechnyNabidky,
    PrenosNaJinyPCExport,
    PrenosNaJinyPCImport,
};
inline constexpr int kModuleCount = 6;
inline constexpr int kPermissionCount = 13;

inline const QString kRefusalText = QStringLiteral("Litujeme, ale pro tuto funkci nemáte potřebná přístupová práva.");
inline const QString kReadOnlyText =
    QStringLiteral("Záznam je k dispozici pouze pro čtení, provedené změny nebude možné uložit.");

// The logged-in user. Default-constructed it is the all-rights user of a program without users.
struct CurrentUser {
    int uzivId = 0;
    QString jmeno;
    QString konfigurace;  // profile name: keys the user's rows in the user stores
    QString telefon;
    QString email;
    QString prefiltr;     // PrefiltrNabidkyVytvorID_AR
    bool useStartDbName = false;
    QString startDbName;
    std::array<int, kModuleCount> graded{};  // all 0
    std::array<bool, kPermissionCount> yesNo = [] {
        std::array<bool, kPermissionCount> a{};
        a.fill(true);
        return a;
    }();

    int level(Module m) const { return graded[size_t(m)]; }
    bool has(Permission p) const { return yesNo[size_t(p)]; }
    // Opening needs a level below 3, adding and editing 0 or 1, deleting 0.
    bool may(Module m, Access a) const
    {
        const int l = level(m);
        switch (a) {
        case Access::Open: return l < 3;
        case Access::Add:
        case Access::Edit: return l <= 1;
        case Access::Delete: return l == 0;
        }
        return false;
    }
    // Level 2: records open read-only.
    bool readOnly(Module m) const { return level(m) == 2; }
};

// Guarded commands: true when allowed; otherwise the refusal is shown and false returned.
bool checkRight(Session &s, Module m, Access a);
bool checkRight(Session &s, Permission p);
