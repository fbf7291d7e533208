/*
 * Backs the settings dialog with database work. settingsTabs turns the user's permissions into the
 * three tab flags. readSettingsForm loads the company settings, the offer number series and five
 * profile values. validateSettingsForm checks the required fields of the visible tabs.
 * saveSettingsForm writes everything inside one transaction and then copies the new values into
 * the Session. Each check and each write step is gated by a tab flag from settingsTabs, and
 * offerTemplateChoices lists the offer templates offered on the profile tab.
 */
#include "core/settings/SettingsForm.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/settings/Commit.h"

SettingsTabs settingsTabs(const Session &s)
{
    // The three permission checks fill SettingsTabs in declaration order: company, global,
    // profile.
    return {s.user.has(Permission::UdajeFirma), s.user.has(Permission::GlobalniNastaveni),
            s.user.has(Permission::UzivatelskeNastaveni)};
}

SettingsFormValues readSettingsForm(Session &s)
{
    using namespace SettingsValue;
    SettingsFormValues v;
    v.company = readCompanySettings(s);
    v.series = readNumberSeries(s, kOfferSeries);
    // The fallback passed to toBool matches the struct's default in the header for each of the
    // four flags.
    v.tiskPoVytvoreni = toBool(loadUserValue(s, UserStore::Company, UserKey::TiskPoVytvoreni), true);
    v.sablona = loadUserValue(s, UserStore::Company, UserKey::Sablona);
    v.dotazPriOpusteni = toBool(loadUserValue(s, UserStore::Company, UserKey::DotazPriOpusteni), true);
    v.hromadneVlozeni = toBool(loadUserValue(s, UserStore::Company, UserKey::HromadneVlozeni), false);
    v.nezobrazovatNC = toBool(loadUserValue(s, UserStore::Company, UserKey::NezobrazovatNC), false);
    return v;
}

SettingsField validateSettingsForm(Session &s, const SettingsFormValues &v, SettingsTabs tabs)
{
    // Only the company name is trimmed before its check, so a name of spaces fails; the prefix and
    // currency symbol are not trimmed, so a single space passes.
    if (tabs.company && v.company.nazev.trimmed().isEmpty()) {
        s.prompter.information(QStringLiteral("Musíte vyplnit název firmy."));
        return SettingsField::Nazev;
    }
    if (tabs.global && v.series.prefix.isEmpty()) {
        s.prompter.information(QStringLiteral("Musíte vyplnit prefix číselné řady."));
        return SettingsField::Prefix;
    }
    if (tabs.global && v.company.symbolMeny.isEmpty()) {
        s.prompter.information(QStringLiteral("Musíte vyplnit symbol domácí měny (např. Kč apod.)."));
        return SettingsField::SymbolMeny;
    }
    return SettingsField::None;
}

bool saveSettingsForm(Session &s, const SettingsFormValues &v, const SettingsFormValues &shown, SettingsTabs tabs)
{
    using namespace SettingsValue;
    // Compared with the values the dialog first showed, not with the database now, so the series
    // is written only when the prefix, next number or digit count was edited in this dialog.
    const bool seriesChanged = v.series.prefix != shown.series.prefix || v.series.cislo != shown.series.cislo
                               || v.series.pocetMist != shown.series.pocetMist;
    // Every write below runs within this transaction, and each early return false leaves before
    // commitOrReport is reached.
    Transaction transaction(s.company);
    // Company and global fields share CompanySettings, so either tab writes the whole struct;
    // fields of a hidden tab carry the values read when the dialog opened.
    if ((tabs.company || tabs.global) && !writeCompanySettings(s, v.company))
        return false;
    if (tabs.profile) {
        const std::pair<int, QString> profile[] = {
            {UserKey::TiskPoVytvoreni, fromBool(v.tiskPoVytvoreni)},
            {UserKey::Sablona, v.sablona},
            {UserKey::DotazPriOpusteni, fromBool(v.dotazPriOpusteni)},
            {UserKey::HromadneVlozeni, fromBool(v.hromadneVlozeni)},
            {UserKey::NezobrazovatNC, fromBool(v.nezobrazovatNC)},
        };
        for (const auto &[key, value] : profile)
            if (!saveUserValue(s, UserStore::Company, key, value))
                return false;
    }
    if (tabs.company && !writeLogo(s, v.company.logo))
        return false;
    if (tabs.global && seriesChanged && !writeNumberSeries(s, kOfferSeries, v.series))
        return false;
    if (!commitOrReport(s, transaction, QStringLiteral("Nastaveni")))
        return false;

    // The settings are read back after the commit rather than taken from v, and the company title
    // follows the stored name.
    s.settings = readCompanySettings(s);
    s.companyTitle = s.settings.nazev;
    if (tabs.profile) {
        UserSettings &u = s.userSettings;
        u.tiskPoVytvoreni = v.tiskPoVytvoreni;
        u.sablona = v.sablona;
        u.dotazPriOpusteni = v.dotazPriOpusteni;
        u.hromadneVlozeni = v.hromadneVlozeni;
        u.nezobrazovatNC = v.nezobrazovatNC;
        // Purchase-price visibility is recomputed only when the profile tab was saved.
        s.showPurchasePrices = purchasePricesShown(s, v.nezobrazovatNC);
    }
    return true;
}

QList<TemplateChoice> offerTemplateChoices(Session &s)
{
    QList<TemplateChoice> out;
    // kCzechCollate is appended right after ORDER BY Zkratka, so it applies to that sort.
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Zkratka, Nazev FROM NabSablony ORDER BY Zkratka ")
                                  + QLatin1String(kCzechCollate));
    // isActive guards a query that failed to run, in which case the list comes back empty.
    while (q.isActive() && q.next())
        out.append({q.value(0).toString(), q.value(1).toString()});
    return out;
}
