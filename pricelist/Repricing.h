#pragma once

// Repricing ("Přecenění nákupních a prodejních cen") and bulk change ("Hromadné nastavení údajů
// na položkách") of many price-list items: the scopes, the settings, the page order of both
// wizards and the runs. The repricing recalculates through ItemRecalculator; with settings it runs
// in two phases: phase I writes the settings with Chyba True and the run mark in Znacka, phase II
// recalculates exactly the rows of that mark. The bulk change writes texts and recalculates nothing.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

struct Session;
class Prompter;

namespace pricelist {

// 0: the whole price list with the filter page (main window); 1: the items of the groups marked
// in the price-list window; 2: the items marked there.
enum class BulkScope { WholePriceList = 0, MarkedGroups = 1, MarkedItems = 2 };

// The filter page (scope 0). A row's value counts only while the row is ticked.
struct ScopeFilter
{
    bool allItems = true;  // "provést změny na všech položkách v ceníku (ve všech listech a skupinách)"
    bool bySheet = false;  // "pouze list"
    qint64 sheet = 0;      // Sklady.ID, 0: none chosen
    bool byGroup = false;  // "pouze skupina"
    qint64 group = 0;      // Skupiny.ID of that sheet, 0: none chosen
    bool byRate = false;   // "pouze položky se sazbou DPH" (repricing only)
    double rate = 0;       // whole percent
};

struct MarkedGroup
{
    qint64 id = 0;
    QString name;  // Skupiny.Nazev
};

struct RunScope
{
    BulkScope kind = BulkScope::WholePriceList;
    ScopeFilter filter;         // scope 0
    QList<MarkedGroup> groups;  // scope 1, in the order of their marks
    QList<qint64> items;        // scope 2, in the order of their marks
};

// The condition after "SELECT * FROM Zasoby" for scope 0, with its bound values. Repricing: the
// ticked rows in the order group, sheet, rate, each in parentheses, joined by AND; the rate is
// bound as a number. Bulk change: the group when ticked, else the sheet. Empty with allItems.
struct ScopeCondition
{
    QString where;  // "" or " WHERE ..."
    QVariantMap params;  // names without the colon, as Database takes them
};
ScopeCondition scopeCondition(const ScopeFilter &filter, bool repricing);

// "Další >" on the filter page: empty when accepted, else the message to show.
QString checkFilter(const ScopeFilter &filter, bool repricing);

// Repricing settings (page "Nastavit na položky"); unset rows are not ticked.
enum class ChangeAction { Set = 0, Increase = 1, Multiply = 2 };  // "Nastavit jednotně", "Navýšit o", "Vynásobit koef."
struct ValueChange
{
    ChangeAction action = ChangeAction::Set;
    double value = 0;
    double applyTo(double current) const;
};
struct RepricingSettings
{
    std::optional<double> SazbaDPH;         // "sazbu DPH"
    std::optional<ValueChange> NakCena;     // "nákupní cenu bez DPH"
    std::optional<ValueChange> Marze;       // "pevnou marži *)" (no Multiply)
    std::optional<ValueChange> Rabat;       // "pevný rabat *)" (no Multiply)
    std::optional<ValueChange> ProdejniCena;  // "zákl. prodejní cenu": PrCenaSDPH and PrCenaBDPH
    std::optional<QString> CenSkupina;      // "Cenovou skupinu": the code, empty after "x"
    std::optional<int> Zaok;                // "Zaokrouhlení při výpočtu *)": 0, 1, 2
    std::optional<bool> SDPH;               // "Typ ceny *)": false "bez daně", true "s daní"
    std::optional<bool> Prepocitat;         // "Aut. přepočítat *)" with TypHodnoty
    int TypHodnoty = 0;                     // 0 "pevné marže", 1 "pevného rabatu"

    bool anyTicked() const;
    // A basic sale price raised or multiplied leaves no room for a price type or price group.
    void normalize();
};

// Bulk change settings; unset rows are not ticked. Texts are cut to their column widths.
enum class IdentifierAction { Set = 0, Add = 1, Remove = 2 };  // "Nastavit jednotně", "Přidat", "Odebrat"
struct BulkChangeSettings
{
    std::optional<QString> Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka;
    std::optional<QString> Identif;  // the identifier text, "_A_B_"
    IdentifierAction identifierAction = IdentifierAction::Set;
    std::optional<QString> Dostupnost;  // "", "S", "O", "N", "P", "X"
};
inline constexpr int kMaxIdentifierText = 255;
// "Další >" on the settings page: empty when accepted, else the warning to show.
QString checkBulkSettings(const BulkChangeSettings &settings);

// "Přidat" and "Odebrat" of the chosen identifier text to an item's text; both come out in upper case.
QString addIdentifiers(const QString &itemText, const QString &chosen);
QString removeIdentifiers(const QString &itemText, const QString &chosen);

// Page order of the wizards: 0 welcome, 1 settings, 2 filter, 3 confirmation, 4 working.
struct PageFlow
{
    bool repricing = true;
    BulkScope scope = BulkScope::WholePriceList;
    bool withSettings = false;  // "hromadně nastavit také vybrané cenové hodnoty" (repricing)
    int next(int page) const;
    int previous(int page) const;
};

// Rights for opening: Cenik_AR 0 or 1 and the wizard's own right; refusal shown.
bool mayReprice(Session &s);
bool mayBulkChange(Session &s);
// The other-stations notice for the first page, or an empty text when nobody else is connected.
QString otherStationsNotice(Session &s);
// The price-list window's commands: the scope from the marks, or nullopt with the message shown.
std::optional<BulkScope> scopeFromMarks(Prompter &p, qsizetype markedItems, qsizetype markedGroups);

// What a run shows on the working page. Every callback may be unset.
struct RunFeedback
{
    std::function<void(const QString &)> phase;
    std::function<void(const QString &)> current;       // "[skupina <Nazev>]" in scope 1
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<void(qint64 groupId)> groupStarted;    // scope 1: the group becomes current
    int checkEvery = 5;                                  // items between progress and interruption checks
    int batchSize = 50000;                               // rows per transaction (as RecalcOptions)
};

enum class RunOutcome {
    Finished,     // the closing message was shown
    Interrupted,  // the user interrupted the run
    Failed,       // the consistency check or a statement failed; the error was shown
};
struct BulkRunResult
{
    RunOutcome outcome = RunOutcome::Finished;
    QDateTime mark;           // the run mark written to Znacka
    qint64 written = 0;       // rows written in phase I or by the bulk change
    qint64 recalculated = 0;  // rows recalculated
    QStringList lines;        // problems listed in the information window
};

inline const QString kRepricingDone = QStringLiteral("Přecenění položek bylo dokončeno.");
inline const QString kBulkChangeDone = QStringLiteral("Nastavení údajů na položkách bylo dokončeno.");
inline const QString kStopPhaseTwoQuestion = QStringLiteral(
    "Opravdu chcete přerušit přepočet ? Varování: aktualizované, ale nepřepočtené záznamy nebude možné použít!");

// The runs; the interruption flag is the session's Progress cancel flag ("Přerušit").
BulkRunResult runRepricing(Session &s, const RunScope &scope, const std::optional<RepricingSettings> &settings,
                       const RunFeedback &feedback = {});
BulkRunResult runBulkChange(Session &s, const RunScope &scope, const BulkChangeSettings &settings,
                        const RunFeedback &feedback = {});

} // namespace pricelist
