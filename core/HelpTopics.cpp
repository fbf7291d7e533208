/*
 * Maps the class name of a window or dialog to the file name of its help page. The table is a list
 * of pairs built once and read only through topics(). topicFor() cuts any namespace qualifier off
 * the name it is given and looks for an exact, case-sensitive match in that table. A name with no
 * entry gets an empty string, so callers need to treat an empty result as "no page".
 */
#include "core/HelpTopics.h"

namespace help {

// The table is a function-local static, so C++ builds it once, on the first call, even when
// several threads call at the same time. It then lives until the program ends. It is a list rather
// than a map, which keeps the entries in the order written here.
const QList<std::pair<QString, QString>> &topics()
{
    // Cards and dialogs of a module share the module's page; old and new class names of renamed
    // windows are both listed.
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("MainWindow"), QStringLiteral("pgUvod.htm")},
        {QStringLiteral("AboutDialog"), QStringLiteral("pgUvod.htm")},
        {QStringLiteral("SplashWindow"), QStringLiteral("pgUvod.htm")},
        {QStringLiteral("DataFolderDialog"), QStringLiteral("pgSitovyProvoz.htm")},
        // Offers
        {QStringLiteral("OfferListWindow"), QStringLiteral("pgSezNab.htm")},
        {QStringLiteral("OfferFilterDialog"), QStringLiteral("pgSezNab.htm")},
        {QStringLiteral("OfferSumDialog"), QStringLiteral("pgSezNab.htm")},
        {QStringLiteral("OfferStatisticsWindow"), QStringLiteral("pgStatistikaNab.htm")},
        {QStringLiteral("TfrmStatistikaNab"), QStringLiteral("pgStatistikaNab.htm")},
        {QStringLiteral("HistoryViewer"), QStringLiteral("pgSezNab.htm")},
        {QStringLiteral("TfrmNabidkaKart"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("OfferCard"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("OfferItemCard"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("TextItemDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("RichTextDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("BulkValueDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("VatRatesDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("WantedTotalDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("PriceCalculatorDialog"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("TemplateCard"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("TemplateList"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("DocumentLinkForm"), QStringLiteral("pgNovaNab.htm")},
        {QStringLiteral("IdentifierBreakdownDialog"), QStringLiteral("pgRozpisIdentif.htm")},
        {QStringLiteral("ItemsFileDialog"), QStringLiteral("pgNovaNab.htm")},
        // Price list
        {QStringLiteral("PriceListWindow"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("SheetList"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("SheetCard"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("GroupCard"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("GroupSelectList"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("MoveDialog"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("ItemFilterDialog"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("BulkWizard"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("RepricingWizard"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("BulkChangeWizard"), QStringLiteral("pgSezCen.htm")},
        {QStringLiteral("TfrmTiskExpCeniku"), QStringLiteral("pgTiskCeniku.htm")},
        {QStringLiteral("PriceListPrintDialog"), QStringLiteral("pgTiskCeniku.htm")},
        {QStringLiteral("TfrmVyberFiltru"), QStringLiteral("pgTiskCeniku.htm")},
        {QStringLiteral("PrintSettingsChooser"), QStringLiteral("pgTiskCeniku.htm")},
        {QStringLiteral("TfrmKartaZasoby"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("ItemCard"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("ItemLevelDialog"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("IdentifierCard"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("IdentifierEditor"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("IdentifierList"), QStringLiteral("pgNovaCenKarta.htm")},
        {QStringLiteral("CodeListDialog"), QStringLiteral("pgCenHladiny.htm")},
        {QStringLiteral("PriceLevelList"), QStringLiteral("pgCenHladiny.htm")},
        {QStringLiteral("PriceGroupList"), QStringLiteral("pgCenHladiny.htm")},
        {QStringLiteral("PriceLevelCard"), QStringLiteral("pgCenHladiny.htm")},
        {QStringLiteral("PriceGroupCard"), QStringLiteral("pgCenHladiny.htm")},
        {QStringLiteral("PriceChoiceDialog"), QStringLiteral("pgCenHladiny.htm")},
        // Address book
        {QStringLiteral("AddressList"), QStringLiteral("pgAdresar.htm")},
        {QStringLiteral("PostCodeList"), QStringLiteral("pgAdresar.htm")},
        {QStringLiteral("PostCodeDialog"), QStringLiteral("pgAdresar.htm")},
        {QStringLiteral("AddressCard"), QStringLiteral("pgAdresarKarta.htm")},
        {QStringLiteral("ContactDialog"), QStringLiteral("pgAdresarKarta.htm")},
        {QStringLiteral("AresComparisonDialog"), QStringLiteral("pgAdresarKarta.htm")},
        // Import
        {QStringLiteral("ImportWizard"), QStringLiteral("pgImport.htm")},
        {QStringLiteral("DefinitionCard"), QStringLiteral("pgImport.htm")},
        {QStringLiteral("MemoEditorDialog"), QStringLiteral("pgImport.htm")},
        {QStringLiteral("SourceTableDialog"), QStringLiteral("pgImport.htm")},
        {QStringLiteral("MoneyDefinitionCard"), QStringLiteral("pgImportMoney.htm")},
        // Output
        {QStringLiteral("TfrmTisk"), QStringLiteral("pgTisk.htm")},
        {QStringLiteral("PrintDialog"), QStringLiteral("pgTisk.htm")},
        {QStringLiteral("TfrmSestVlast"), QStringLiteral("pgTisk.htm")},
        {QStringLiteral("ReportPropertiesDialog"), QStringLiteral("pgTisk.htm")},
        {QStringLiteral("TfrmExpXML"), QStringLiteral("pgExportXml.htm")},
        {QStringLiteral("XmlExportDialog"), QStringLiteral("pgExportXml.htm")},
        {QStringLiteral("TfrmPoslatMail"), QStringLiteral("pgEmail.htm")},
        {QStringLiteral("SendMailDialog"), QStringLiteral("pgEmail.htm")},
        {QStringLiteral("MailSettingsDialog"), QStringLiteral("pgEmail.htm")},
        {QStringLiteral("SmtpPasswordDialog"), QStringLiteral("pgEmail.htm")},
        // Core
        {QStringLiteral("NoteCard"), QStringLiteral("pgPoznamky.htm")},
        {QStringLiteral("BackupWindow"), QStringLiteral("pgZalohovani.htm")},
        {QStringLiteral("RestoreChoiceDialog"), QStringLiteral("pgZalohovani.htm")},
        // Transfer between PCs
        {QStringLiteral("TransferDialog"), QStringLiteral("pgPrenos.htm")},
        {QStringLiteral("CompanyListDialog"), QStringLiteral("pgSeznamFirem.htm")},
        {QStringLiteral("UserListDialog"), QStringLiteral("pgUzivatele.htm")},
        {QStringLiteral("UserCardDialog"), QStringLiteral("pgUzivatele.htm")},
        {QStringLiteral("PrefilterDialog"), QStringLiteral("pgUzivatele.htm")},
        {QStringLiteral("LoginDialog"), QStringLiteral("pgUzivatele.htm")},
        {QStringLiteral("SettingsDialog"), QStringLiteral("pgNastaveni.htm")},
        {QStringLiteral("InfoWindow"), QStringLiteral("pgUvod.htm")},
    };
    // A reference to the static is returned, so callers read the one shared table and may keep the
    // reference for as long as the program runs.
    return table;
}

// section("::", -1) keeps the text after the last "::". For example, "output::PrintDialog" becomes
// "PrintDialog", which is found as "pgTisk.htm". A name without "::" comes back whole, and an
// empty name stays empty and matches no entry.
QString topicFor(const QString &className)
{
    // Classes in a namespace report "output::PrintDialog"; the table names the class alone.
    const QString name = className.section(QStringLiteral("::"), -1);
    // The search is a linear scan of a few dozen pairs and stops at the first match. If a class
    // name were ever listed twice, the earlier entry would win and the later one would never be
    // reached. Matching is exact and case-sensitive, so "printdialog" finds nothing.
    for (const auto &t : topics())
        if (t.first == name)
            return t.second;
    // A null QString means the class has no help page of its own. It is also the result for an
    // empty or unknown name.
    return {};
}

} // namespace help
