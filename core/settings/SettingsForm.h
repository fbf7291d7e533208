#pragma once
#include "core/settings/NumberSeries.h"
#include "core/settings/Settings.h"

#include <QList>
#include <QString>

struct Session;

// What the dialog "Nastavení" edits, read afresh from the databases when it opens.
struct SettingsFormValues {
    CompanySettings company;  // Nastaveni keys 1-19 and the logo
    NumberSeries series;      // the offer series "NB"
    // Profile of the current user (company user store).
    bool tiskPoVytvoreni = true;   // key 1
    QString sablona;               // key 2, "" = no template
    bool dotazPriOpusteni = true;  // key 21
    bool hromadneVlozeni = false;  // key 44
    bool nezobrazovatNC = false;   // key 22
};

// The tabs the current user may see: "Údaje o firmě", "Globální nastavení",
// "Nastavení profilu uživatele".
struct SettingsTabs {
    bool company = false;
    bool global = false;
    bool profile = false;
};
SettingsTabs settingsTabs(const Session &s);

SettingsFormValues readSettingsForm(Session &s);

enum class SettingsField { None, Nazev, Prefix, SymbolMeny };
// Checks the fields of the shown tabs in the dialog's order; the first failure is shown as
// information and its field returned.
SettingsField validateSettingsForm(Session &s, const SettingsFormValues &values, SettingsTabs tabs);

// Saves what the shown tabs edit, in one transaction and in this order: Nastaveni keys 1-19, profile
// keys 1, 2, 21, 44, 22, the logo, the "NB" series (only when it was changed from what was shown,
// so a dialog left open does not take back numbers issued meanwhile). On success the session takes
// the new values (company name, settings, profile, purchase-price visibility); on failure the
// message has been shown and nothing is changed.
bool saveSettingsForm(Session &s, const SettingsFormValues &values, const SettingsFormValues &shown,
                      SettingsTabs tabs);

// Offer templates to choose from for new offers: abbreviation and name.
struct TemplateChoice {
    QString zkratka;
    QString nazev;
};
QList<TemplateChoice> offerTemplateChoices(Session &s);
