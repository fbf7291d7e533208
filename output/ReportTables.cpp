/*
 * Builds the DotNetDataSet objects that the report runner reads: a "SystemDataset" with one Info
 * row saying what to do, and a "ReportDataset" whose tables depend on the kind of report. Small
 * column helpers declare each table's schema. Per-table builders then add rows from an
 * OfferDocument that has already been assembled. The list reports instead look rows up one ID at a
 * time in the company database, through forEachById. Money sums for the offer list are kept as
 * integer ten-thousandths and turned back into doubles only when written.
 */
#include "output/ReportTables.h"

#include "core/Session.h"
#include "output/OfferDocument.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace output {

namespace {

// The width is passed straight into the Column; every other helper passes 0. systemDataSet also
// passes 0 for its two path columns.
Column str(const QString &name, int width, const QString &caption = {}) { return {name, ColumnType::String, width, caption}; }
// Memo, float, int, boolean, date and picture columns carry no width, only a name, a type and an
// optional caption.
Column memo(const QString &name, const QString &caption = {}) { return {name, ColumnType::Memo, 0, caption}; }
Column flt(const QString &name, const QString &caption = {}) { return {name, ColumnType::Float, 0, caption}; }
Column int32(const QString &name, const QString &caption = {}) { return {name, ColumnType::Int, 0, caption}; }
Column boolean(const QString &name, const QString &caption = {}) { return {name, ColumnType::Boolean, 0, caption}; }
Column date(const QString &name, const QString &caption = {}) { return {name, ColumnType::Date, 0, caption}; }
Column picture(const QString &name, const QString &caption = {}) { return {name, ColumnType::Picture, 0, caption}; }

qint64 units(double amount) { return std::llround(static_cast<long double>(amount) * 10000); }
// The inverse of units, done in long double before narrowing: 199900 becomes 19.99. It is used
// only for the totals written into mtHlavNab.
double amount(qint64 units) { return static_cast<double>(static_cast<long double>(units) / 10000); }

// Rows read by ID in the caller's order; IDs that have gone are skipped.
template<typename F>
void forEachById(Database &db, const QString &sql, const QList<qint64> &ids, F f)
{
    // The statement is prepared once and only the :ID binding changes per loop. An empty list runs
    // nothing. A repeated ID is queried again and so gives a repeated row.
    QSqlQuery q = db.prepare(sql);
    for (qint64 id : ids) {
        q.bindValue(QStringLiteral(":ID"), id);
        // Only the first result row is passed to f. A failed exec and an ID with no row both skip
        // silently, with no error reported.
        if (q.exec() && q.next())
            f(q);
    }
}

// Builds a single-row table. Offer fields come from h.offer (o), while supplier, user, VAT recap
// and formatted date fields come from the DocumentHeader itself (h). The three dates are declared
// as 10-wide strings here, not Date columns, so they are written as whatever text the header
// holds.
DataTable headerTable(const DocumentHeader &h)
{
    DataTable t;
    t.name = QStringLiteral("mtHlavickaNab");
    t.columns = {
        str(QStringLiteral("Doklad"), 10, QStringLiteral("Číslo nabídky")),
        str(QStringLiteral("Popis"), 50, QStringLiteral("Popis nabídky")),
        str(QStringLiteral("ZpPlatby"), 20, QStringLiteral("Způsob platby")),
        str(QStringLiteral("Doprava"), 20),
        str(QStringLiteral("DatVystaveni"), 10, QStringLiteral("Datum vystavení")),
        str(QStringLiteral("DatVyrizeni"), 10, QStringLiteral("Datum vyřízení")),
        str(QStringLiteral("DatPlatnosti"), 10, QStringLiteral("Datum platnosti")),
        str(QStringLiteral("AdrNazev"), 50, QStringLiteral("Odběratel - název")),
        str(QStringLiteral("AdrUlice"), 30, QStringLiteral("Odběratel - ulice")),
        str(QStringLiteral("AdrPsc"), 10, QStringLiteral("Odběratel - PSČ")),
        str(QStringLiteral("AdrMisto"), 40, QStringLiteral("Odběratel - místo")),
        str(QStringLiteral("AdrICO"), 10, QStringLiteral("Odběratel - IČO")),
        str(QStringLiteral("AdrDIC"), 20, QStringLiteral("Odběratel - DIČ")),
        str(QStringLiteral("Nadpis"), 50, QStringLiteral("Nadpis dokladu")),
        memo(QStringLiteral("TextPred"), QStringLiteral("Text před položkami")),
        memo(QStringLiteral("TextZa"), QStringLiteral("Text za položkami")),
        memo(QStringLiteral("Poznamka"), QStringLiteral("Poznámka")),
        str(QStringLiteral("AdrKontakt"), 85, QStringLiteral("Odběratel - kontakt. osoba")),
        flt(QStringLiteral("Celkem"), QStringLiteral("Cena celkem s DPH")),
        str(QStringLiteral("DodNazev"), 50, QStringLiteral("Dodavatel - Název")),
        str(QStringLiteral("DodUlice"), 30, QStringLiteral("Dodavatel - ulice")),
        str(QStringLiteral("DodPSC"), 10, QStringLiteral("Dodavatel - PSČ")),
        str(QStringLiteral("DodMisto"), 40, QStringLiteral("Dodavatel - Místo")),
        str(QStringLiteral("DodICO"), 10, QStringLiteral("Dodavatel - IČO")),
        str(QStringLiteral("DodDIC"), 20, QStringLiteral("Dodavatel - DIČ")),
        str(QStringLiteral("DodTel"), 40, QStringLiteral("Dodavatel - Telefon")),
        str(QStringLiteral("DodFax"), 40, QStringLiteral("Dodavatel - Fax")),
        str(QStringLiteral("DodMobil"), 40, QStringLiteral("Dodavatel - Mobil")),
        str(QStringLiteral("DodEmail"), 50, QStringLiteral("Dodavatel - Email")),
        str(QStringLiteral("DodWWW"), 50, QStringLiteral("Dodavatel - WWW")),
        flt(QStringLiteral("CelkemBDPH"), QStringLiteral("Cena celkem bez DPH")),
        str(QStringLiteral("DodStat"), 20, QStringLiteral("Dodavatel - Stát")),
        picture(QStringLiteral("Logo"), QStringLiteral("Dodavatel - Logo")),
        flt(QStringLiteral("CelkemNC"), QStringLiteral("Nák. cena celkem")),
        flt(QStringLiteral("Zisk"), QStringLiteral("Zisk celkem")),
        str(QStringLiteral("Vytvoril"), 50, QStringLiteral("Vytvořil")),
        str(QStringLiteral("Uzivatel"), 50, QStringLiteral("Přihlášený uživatel")),
        str(QStringLiteral("AdrStat"), 20, QStringLiteral("Odběratel - stát")),
        str(QStringLiteral("AdrTelefon"), 30, QStringLiteral("Odběratel - telefon")),
        str(QStringLiteral("AdrFax"), 30, QStringLiteral("Odběratel - fax")),
        str(QStringLiteral("AdrEmail"), 50, QStringLiteral("Odběratel - e-mail")),
        str(QStringLiteral("AdrWWW"), 50, QStringLiteral("Odběratel - www")),
        memo(QStringLiteral("AdrPoznamka"), QStringLiteral("Odběratel - poznámka")),
        str(QStringLiteral("AdrEANKod"), 20, QStringLiteral("Odběratel - EAN kód")),
        str(QStringLiteral("AdrZprava"), 255, QStringLiteral("Odběratel - zpráva")),
        flt(QStringLiteral("ZaklSazbaDPH"), QStringLiteral("Základní sazba DPH")),
        flt(QStringLiteral("SnizSazbaDPH"), QStringLiteral("Snížená sazba DPH")),
        flt(QStringLiteral("ZakladDPHNula"), QStringLiteral("Základ DPH v nulové sazbě")),
        flt(QStringLiteral("ZakladDPHSniz"), QStringLiteral("Základ DPH ve snížené sazbě")),
        flt(QStringLiteral("ZakladDPHZakl"), QStringLiteral("Základ DPH v základní sazbě")),
        flt(QStringLiteral("DPHSniz"), QStringLiteral("DPH celk. ve snížené sazbě")),
        flt(QStringLiteral("DPHZakl"), QStringLiteral("DPH celk. v základní sazbě")),
        flt(QStringLiteral("CelkemSDPHSniz"), QStringLiteral("S DPH celk. ve snížené sazbě")),
        flt(QStringLiteral("CelkemSDPHZakl"), QStringLiteral("S DPH celk. v základní sazbě")),
        flt(QStringLiteral("Zaokrouhleno"), QStringLiteral("Zaokrouhleno s DPH")),
        str(QStringLiteral("Mena"), 4, QStringLiteral("Měna")),
        str(QStringLiteral("KontaktVytvoril"), 255, QStringLiteral("Vytvořil (kontakt)")),
        flt(QStringLiteral("CelkemVyseSlevyBDPH"), QStringLiteral("Celkem výše slevy bez DPH")),
        flt(QStringLiteral("CelkemVyseSlevySDPH"), QStringLiteral("Celkem výše slevy s DPH")),
    };
    // o names the stored offer header inside the document header. Each value below is taken from o
    // or h, matching which struct holds that field.
    const offers::OfferHeader &o = h.offer;
    // Every column declared above gets exactly one value here, keyed by the same name. A column
    // added to the list needs a matching entry here.
    t.addRow({
        {QStringLiteral("Doklad"), o.Doklad}, {QStringLiteral("Popis"), o.Popis},
        {QStringLiteral("ZpPlatby"), o.ZpPlatby}, {QStringLiteral("Doprava"), o.Doprava},
        {QStringLiteral("DatVystaveni"), h.DatVystaveni}, {QStringLiteral("DatVyrizeni"), h.DatVyrizeni},
        {QStringLiteral("DatPlatnosti"), h.DatPlatnosti}, {QStringLiteral("AdrNazev"), o.AdrNazev},
        {QStringLiteral("AdrUlice"), o.AdrUlice}, {QStringLiteral("AdrPsc"), o.AdrPsc},
        {QStringLiteral("AdrMisto"), o.AdrMisto}, {QStringLiteral("AdrICO"), o.AdrICO},
        {QStringLiteral("AdrDIC"), o.AdrDIC}, {QStringLiteral("Nadpis"), o.Nadpis},
        {QStringLiteral("TextPred"), o.TextPred}, {QStringLiteral("TextZa"), o.TextZa},
        {QStringLiteral("Poznamka"), o.Poznamka}, {QStringLiteral("AdrKontakt"), o.AdrKontakt},
        {QStringLiteral("Celkem"), o.Celkem}, {QStringLiteral("DodNazev"), h.DodNazev},
        {QStringLiteral("DodUlice"), h.DodUlice}, {QStringLiteral("DodPSC"), h.DodPSC},
        {QStringLiteral("DodMisto"), h.DodMisto}, {QStringLiteral("DodICO"), h.DodICO},
        {QStringLiteral("DodDIC"), h.DodDIC}, {QStringLiteral("DodTel"), h.DodTel},
        {QStringLiteral("DodFax"), h.DodFax}, {QStringLiteral("DodMobil"), h.DodMobil},
        {QStringLiteral("DodEmail"), h.DodEmail}, {QStringLiteral("DodWWW"), h.DodWWW},
        {QStringLiteral("CelkemBDPH"), o.CelkemBDPH}, {QStringLiteral("DodStat"), h.DodStat},
        {QStringLiteral("Logo"), h.Logo}, {QStringLiteral("CelkemNC"), o.CelkemNC},
        {QStringLiteral("Zisk"), o.Zisk}, {QStringLiteral("Vytvoril"), o.Vytvoril},
        {QStringLiteral("Uzivatel"), h.Uzivatel}, {QStringLiteral("AdrStat"), h.AdrStat},
        {QStringLiteral("AdrTelefon"), h.AdrTelefon}, {QStringLiteral("AdrFax"), h.AdrFax},
        {QStringLiteral("AdrEmail"), h.AdrEmail}, {QStringLiteral("AdrWWW"), h.AdrWWW},
        {QStringLiteral("AdrPoznamka"), h.AdrPoznamka}, {QStringLiteral("AdrEANKod"), h.AdrEANKod},
        {QStringLiteral("AdrZprava"), h.AdrZprava}, {QStringLiteral("ZaklSazbaDPH"), h.ZaklSazbaDPH},
        {QStringLiteral("SnizSazbaDPH"), h.SnizSazbaDPH}, {QStringLiteral("ZakladDPHNula"), h.ZakladDPHNula},
        {QStringLiteral("ZakladDPHSniz"), h.ZakladDPHSniz}, {QStringLiteral("ZakladDPHZakl"), h.ZakladDPHZakl},
        {QStringLiteral("DPHSniz"), h.DPHSniz}, {QStringLiteral("DPHZakl"), h.DPHZakl},
        {QStringLiteral("CelkemSDPHSniz"), h.CelkemSDPHSniz}, {QStringLiteral("CelkemSDPHZakl"), h.CelkemSDPHZakl},
        {QStringLiteral("Zaokrouhleno"), h.Zaokrouhleno}, {QStringLiteral("Mena"), h.Mena},
        {QStringLiteral("KontaktVytvoril"), h.KontaktVytvoril},
        {QStringLiteral("CelkemVyseSlevyBDPH"), h.CelkemVyseSlevyBDPH},
        {QStringLiteral("CelkemVyseSlevySDPH"), h.CelkemVyseSlevySDPH},
    });
    return t;
}

// Builds one row per item, in the order the list holds them. An empty list gives a table with
// columns and no rows. mena is the header's currency and is copied into every row.
DataTable itemTable(const QList<DocumentItem> &items, const QString &mena)
{
    DataTable t;
    t.name = QStringLiteral("mtPolozkyNab");
    // Poradi and the three ID columns are ints, and Nadpisova and Textova are booleans. All other
    // numbers are floats.
    t.columns = {
        str(QStringLiteral("Popis"), 50, QStringLiteral("Popis položky")),
        int32(QStringLiteral("Poradi"), QStringLiteral("Pořadí tisku")),
        str(QStringLiteral("Katalog"), 20),
        str(QStringLiteral("BarCode"), 20, QStringLiteral("Čárový kód")),
        memo(QStringLiteral("Poznamka"), QStringLiteral("Poznámka")),
        flt(QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH")),
        flt(QStringLiteral("Sleva"), QStringLiteral("Sleva v %")),
        flt(QStringLiteral("NakCena"), QStringLiteral("Nák. cena za mj")),
        flt(QStringLiteral("PocetMJ"), QStringLiteral("Počet m.j.")),
        str(QStringLiteral("MJ"), 10, QStringLiteral("Text m.j.")),
        flt(QStringLiteral("PCSDPHMJ"), QStringLiteral("Prod. s DPH za m.j.")),
        flt(QStringLiteral("PCBDPHMJ"), QStringLiteral("Prod. bez DPH za m.j.")),
        flt(QStringLiteral("PCSDPHPOL"), QStringLiteral("Prod. s DPH za pol.")),
        flt(QStringLiteral("PCBDPHPOL"), QStringLiteral("Prod. bez DPH za pol.")),
        flt(QStringLiteral("ZiskMJ"), QStringLiteral("Zisk za m.j.")),
        flt(QStringLiteral("ZiskPol"), QStringLiteral("Zisk za pol.")),
        flt(QStringLiteral("VyseDPHMJ"), QStringLiteral("Výše DPH za m.j.")),
        flt(QStringLiteral("VyseDPHPol"), QStringLiteral("Výše DPH za pol.")),
        str(QStringLiteral("PLU"), 6),
        str(QStringLiteral("Zkratka"), 20),
        flt(QStringLiteral("ProdCena"), QStringLiteral("Prodejní cena")),
        flt(QStringLiteral("NakCenaPol"), QStringLiteral("Nák. cena za pol.")),
        flt(QStringLiteral("Marze"), QStringLiteral("Marže")),
        flt(QStringLiteral("Rabat")),
        int32(QStringLiteral("IDKarty"), QStringLiteral("ID karty")),
        int32(QStringLiteral("IDListu"), QStringLiteral("ID listu")),
        int32(QStringLiteral("IDSkupiny"), QStringLiteral("ID skupiny")),
        str(QStringLiteral("CenHladina"), 10, QStringLiteral("Cenová hladina")),
        str(QStringLiteral("Identif"), 255),
        str(QStringLiteral("Obrazek"), 255),
        str(QStringLiteral("Mena"), 4, QStringLiteral("Měna")),
        boolean(QStringLiteral("Nadpisova")),
        boolean(QStringLiteral("Textova")),
        flt(QStringLiteral("VyseSlBDPHCelk"), QStringLiteral("Výše slevy bez DPH za položku")),
        flt(QStringLiteral("VyseSlSDPHCelk"), QStringLiteral("Výše slevy s DPH za položku")),
    };
    // DocumentItem wraps the stored OfferItem. Obrazek and the two per-item discount amounts come
    // from the wrapper, and the rest from di.item.
    for (const DocumentItem &di : items) {
        const offers::OfferItem &i = di.item;
        // IDKarty, IDListu and IDSkupiny are filled from CisloKarty, CisloSkladu and CisloSkup, so
        // the column names differ from the field names here.
        t.addRow({
            {QStringLiteral("Popis"), i.Popis}, {QStringLiteral("Poradi"), i.Poradi},
            {QStringLiteral("Katalog"), i.Katalog}, {QStringLiteral("BarCode"), i.BarCode},
            {QStringLiteral("Poznamka"), i.Poznamka}, {QStringLiteral("SazbaDPH"), i.SazbaDPH},
            {QStringLiteral("Sleva"), i.Sleva}, {QStringLiteral("NakCena"), i.NakCena},
            {QStringLiteral("PocetMJ"), i.PocetMJ}, {QStringLiteral("MJ"), i.MJ},
            {QStringLiteral("PCSDPHMJ"), i.PCSDPHMJ}, {QStringLiteral("PCBDPHMJ"), i.PCBDPHMJ},
            {QStringLiteral("PCSDPHPOL"), i.PCSDPHPOL}, {QStringLiteral("PCBDPHPOL"), i.PCBDPHPOL},
            {QStringLiteral("ZiskMJ"), i.ZiskMJ}, {QStringLiteral("ZiskPol"), i.ZiskPol},
            {QStringLiteral("VyseDPHMJ"), i.VyseDPHMJ}, {QStringLiteral("VyseDPHPol"), i.VyseDPHPol},
            {QStringLiteral("PLU"), i.PLU}, {QStringLiteral("Zkratka"), i.Zkratka},
            {QStringLiteral("ProdCena"), i.ProdCena}, {QStringLiteral("NakCenaPol"), i.NakCenaPol},
            {QStringLiteral("Marze"), i.Marze}, {QStringLiteral("Rabat"), i.Rabat},
            {QStringLiteral("IDKarty"), i.CisloKarty}, {QStringLiteral("IDListu"), i.CisloSkladu},
            {QStringLiteral("IDSkupiny"), i.CisloSkup}, {QStringLiteral("CenHladina"), i.CenHladina},
            {QStringLiteral("Identif"), i.Identif}, {QStringLiteral("Obrazek"), di.Obrazek},
            {QStringLiteral("Mena"), mena}, {QStringLiteral("Nadpisova"), i.Nadpisova},
            {QStringLiteral("Textova"), i.Textova}, {QStringLiteral("VyseSlBDPHCelk"), di.VyseSlBDPHCelk},
            {QStringLiteral("VyseSlSDPHCelk"), di.VyseSlSDPHCelk},
        });
    }
    return t;
}

// Builds one row per breakdown row in the given order, including rows whose Nepouzivat flag is
// set; the flag is passed through as a column.
DataTable identifierTable(const QList<offers::BreakdownRow> &rows)
{
    DataTable t;
    t.name = QStringLiteral("mtRozpisIdentif");
    t.columns = {
        str(QStringLiteral("ZkrIdent"), 10, QStringLiteral("Zkratka identifikátoru")),
        str(QStringLiteral("PopisIdent"), 50, QStringLiteral("Popis identifikátoru")),
        flt(QStringLiteral("NakCena"), QStringLiteral("Nákupní cena identif.")),
        flt(QStringLiteral("ProdBDPH"), QStringLiteral("Prod. bez DPH identif.")),
        flt(QStringLiteral("ProdSDPH"), QStringLiteral("Prod. s DPH identif.")),
        flt(QStringLiteral("Zisk"), QStringLiteral("Zisk identif.")),
        boolean(QStringLiteral("Nepouzivat")),
    };
    // An empty list leaves the table with only its columns.
    for (const offers::BreakdownRow &r : rows)
        t.addRow({{QStringLiteral("ZkrIdent"), r.ZkrIdent}, {QStringLiteral("PopisIdent"), r.PopisIdent},
                  {QStringLiteral("NakCena"), r.NakCena}, {QStringLiteral("ProdBDPH"), r.ProdBDPH},
                  {QStringLiteral("ProdSDPH"), r.ProdSDPH}, {QStringLiteral("Zisk"), r.Zisk},
                  {QStringLiteral("Nepouzivat"), r.Nepouzivat}});
    return t;
}

// Builds one row of sums per heading, in the given order. No column in this table has a caption.
DataTable headingTable(const QList<offers::HeadingSum> &sums)
{
    DataTable t;
    t.name = QStringLiteral("mtNadpisoveSoucty");
    // Nadpis is a 50-wide string; the four sums are floats.
    t.columns = {str(QStringLiteral("Nadpis"), 50), flt(QStringLiteral("NCBDPH")), flt(QStringLiteral("PCBDPH")),
                 flt(QStringLiteral("PCSDPH")), flt(QStringLiteral("Zisk"))};
    for (const offers::HeadingSum &h : sums)
        t.addRow({{QStringLiteral("Nadpis"), h.Nadpis}, {QStringLiteral("NCBDPH"), h.NCBDPH},
                  {QStringLiteral("PCBDPH"), h.PCBDPH}, {QStringLiteral("PCSDPH"), h.PCSDPH},
                  {QStringLiteral("Zisk"), h.Zisk}});
    return t;
}

// Builds the VAT recapitulation, one row per rate class in the given order, from the class's rate,
// base, vat and gross values.
DataTable vatTable(const QList<offers::VatClass> &classes)
{
    DataTable t;
    t.name = QStringLiteral("mtRekapDPH");
    t.columns = {flt(QStringLiteral("SazbaDPH"), QStringLiteral("Sazba DPH")),
                 flt(QStringLiteral("ZakladDPH"), QStringLiteral("Základ DPH")),
                 flt(QStringLiteral("DPH"), QStringLiteral("Výše DPH")),
                 flt(QStringLiteral("CelkemSDPH"), QStringLiteral("Celkem s DPH"))};
    for (const offers::VatClass &c : classes)
        t.addRow({{QStringLiteral("SazbaDPH"), c.rate}, {QStringLiteral("ZakladDPH"), c.base},
                  {QStringLiteral("DPH"), c.vat}, {QStringLiteral("CelkemSDPH"), c.gross}});
    return t;
}

} // namespace

// Produces the text written to Info.OperationType for each of the four operations.
QString operationText(Operation op)
{
    switch (op) {
    case Operation::Print: return QStringLiteral("PRINT");
    case Operation::Preview: return QStringLiteral("PREVIEW");
    case Operation::PdfExport: return QStringLiteral("PDFEXPORT");
    case Operation::Edit: return QStringLiteral("EDIT");
    }
    // Reached only for a value outside the four enumerators; it yields an empty string.
    return {};
}

// Builds the dataset that tells the runner what to do with the form. It always holds exactly one
// table, Info, with exactly one row.
DotNetDataSet systemDataSet(Operation op, const QString &formPath, const RunSettings &r)
{
    DataTable t;
    t.name = QStringLiteral("Info");
    // Paths are not cut: a cut path would name another file.
    t.columns = {str(QStringLiteral("OperationType"), 255), str(QStringLiteral("ReportFileName"), 0),
                 str(QStringLiteral("PrinterName"), 255), int32(QStringLiteral("PageRangeFrom")),
                 int32(QStringLiteral("PageRangeTo")), int32(QStringLiteral("PageCopies")),
                 str(QStringLiteral("ExportFileName"), 0)};
    // Each page number and the copy count are forced into 1..9999. For example, a pageFrom of 0 is
    // written as 1, and copies of 20000 is written as 9999. ExportFileName is filled only for
    // PdfExport and is empty for every other operation.
    t.addRow({{QStringLiteral("OperationType"), operationText(op)},
              {QStringLiteral("ReportFileName"), formPath},
              {QStringLiteral("PrinterName"), r.printerName},
              {QStringLiteral("PageRangeFrom"), std::clamp(r.pageFrom, 1, 9999)},
              {QStringLiteral("PageRangeTo"), std::clamp(r.pageTo, 1, 9999)},
              {QStringLiteral("PageCopies"), std::clamp(r.copies, 1, 9999)},
              {QStringLiteral("ExportFileName"), op == Operation::PdfExport ? r.exportFile : QString()}});
    // The name "SystemDataset" and the table name Info are what the runner looks for.
    DotNetDataSet ds(QStringLiteral("SystemDataset"));
    ds.addTable(t);
    return ds;
}

// Builds the dataset for one offer: header, items, identifier breakdown, heading sums and VAT
// recap, added in that order. The item rows take their currency from the header's Mena.
DotNetDataSet offerDataSet(const OfferDocument &d)
{
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(headerTable(d.header));
    ds.addTable(itemTable(d.items, d.header.Mena));
    ds.addTable(identifierTable(d.identifiers));
    ds.addTable(headingTable(d.headingSums));
    ds.addTable(vatTable(d.vatRates));
    return ds;
}

// Builds the offer list: it reads each offer by ID from Nabidky in the caller's order, and totals
// the net and gross sums over the rows actually found. The head table is added before the list.
DotNetDataSet offerListDataSet(Session &s, const QList<qint64> &offerIds)
{
    DataTable list;
    list.name = QStringLiteral("mtSeznamNab");
    // Unlike the single-offer header, the three dates here are real Date columns, parsed from the
    // stored text below.
    list.columns = {
        str(QStringLiteral("Doklad"), 10, QStringLiteral("Číslo dokladu")),
        str(QStringLiteral("Popis"), 50, QStringLiteral("Popis dokladu")),
        str(QStringLiteral("ZpPlatby"), 20, QStringLiteral("Způsob platby")),
        str(QStringLiteral("Doprava"), 20),
        date(QStringLiteral("DatVyst"), QStringLiteral("Datum vystavení")),
        date(QStringLiteral("DatVyrizeni"), QStringLiteral("Datum vyřízení")),
        date(QStringLiteral("DatPlat"), QStringLiteral("Datum platnosti")),
        str(QStringLiteral("AdrNazev"), 50, QStringLiteral("Odběratel - název")),
        str(QStringLiteral("AdrUlice"), 30, QStringLiteral("Odběratel - ulice")),
        str(QStringLiteral("AdrPsc"), 10, QStringLiteral("Odběratel - PSČ")),
        str(QStringLiteral("AdrMisto"), 40, QStringLiteral("Odběratel - místo")),
        str(QStringLiteral("AdrICO"), 10, QStringLiteral("Odběratel - IČO")),
        str(QStringLiteral("AdrDIC"), 20, QStringLiteral("Odběratel - DIČ")),
        memo(QStringLiteral("Poznamka"), QStringLiteral("Poznámka")),
        str(QStringLiteral("AdrKontakt"), 85, QStringLiteral("Odběratel - kontakt")),
        flt(QStringLiteral("CelkemSDPH"), QStringLiteral("Celkem s DPH")),
        flt(QStringLiteral("CelkemBDPH"), QStringLiteral("Celkem bez DPH")),
        str(QStringLiteral("Vytvoril"), 50, QStringLiteral("Vytvořil")),
        str(QStringLiteral("Mena"), 4, QStringLiteral("Měna")),
    };
    // The running totals are in ten-thousandths (see units), so adding many offers does not drift.
    // Offers that were skipped add nothing.
    qint64 net = 0, gross = 0;
    // The SELECT column positions 0..17 are the indexes q.value uses below. Reordering the SELECT
    // means renumbering every index.
    forEachById(s.company,
                QStringLiteral("SELECT Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatVyrizeni, DatPlatnosti, "
                               "AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, Poznamka, AdrKontakt, Celkem, "
                               "CelkemBDPH, Vytvoril FROM Nabidky WHERE ID = :ID"),
                offerIds, [&](const QSqlQuery &q) {
                    // Keeps the first ten characters of the stored value and parses them as an ISO
                    // yyyy-MM-dd date. Text that does not parse, or a null value, gives an invalid
                    // QDate rather than an error.
                    const auto d = [&](int i) { return QDate::fromString(q.value(i).toString().left(10), Qt::ISODate); };
                    // Mena is not read from the offer; every row gets the session's home currency
                    // symbol.
                    list.addRow({
                        {QStringLiteral("Doklad"), q.value(0)}, {QStringLiteral("Popis"), q.value(1)},
                        {QStringLiteral("ZpPlatby"), q.value(2)}, {QStringLiteral("Doprava"), q.value(3)},
                        {QStringLiteral("DatVyst"), d(4)}, {QStringLiteral("DatVyrizeni"), d(5)},
                        {QStringLiteral("DatPlat"), d(6)}, {QStringLiteral("AdrNazev"), q.value(7)},
                        {QStringLiteral("AdrUlice"), q.value(8)}, {QStringLiteral("AdrPsc"), q.value(9)},
                        {QStringLiteral("AdrMisto"), q.value(10)}, {QStringLiteral("AdrICO"), q.value(11)},
                        {QStringLiteral("AdrDIC"), q.value(12)}, {QStringLiteral("Poznamka"), q.value(13)},
                        {QStringLiteral("AdrKontakt"), q.value(14)}, {QStringLiteral("CelkemSDPH"), q.value(15)},
                        {QStringLiteral("CelkemBDPH"), q.value(16)}, {QStringLiteral("Vytvoril"), q.value(17)},
                        {QStringLiteral("Mena"), s.settings.symbolMeny},
                    });
                    // Celkem (index 15) feeds the gross total and CelkemBDPH (index 16) the net
                    // total. A null or non-numeric value converts to 0, so it adds nothing.
                    gross += units(q.value(15).toDouble());
                    net += units(q.value(16).toDouble());
                });

    // A single-row table holding the company name, both totals, the logged-in user's name and the
    // home currency symbol.
    DataTable head;
    head.name = QStringLiteral("mtHlavNab");
    head.columns = {str(QStringLiteral("FaNazev"), 50, QStringLiteral("Firma - název")),
                    flt(QStringLiteral("CelkemBDPH"), QStringLiteral("Suma - celkem bez DPH")),
                    flt(QStringLiteral("CelkemSDPH"), QStringLiteral("Suma - celkem s DPH")),
                    str(QStringLiteral("Uzivatel"), 50, QStringLiteral("Přihlášený uživatel")),
                    str(QStringLiteral("SymbolMeny"), 4, QStringLiteral("Symbol domácí měny"))};
    // The totals go back to doubles only here, so the rounding to four decimals happens once per
    // value read, not once per sum.
    head.addRow({{QStringLiteral("FaNazev"), s.settings.nazev}, {QStringLiteral("CelkemBDPH"), amount(net)},
                 {QStringLiteral("CelkemSDPH"), amount(gross)}, {QStringLiteral("Uzivatel"), s.user.jmeno},
                 {QStringLiteral("SymbolMeny"), s.settings.symbolMeny}});

    // The head table is added first, and then the list.
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(head);
    ds.addTable(list);
    return ds;
}

// Builds the address list from Adresar, one row per ID found, in the caller's order. The table's
// own column names double as the SQL column list, so each declared column must exist in Adresar
// under the same name.
DotNetDataSet addressListDataSet(Session &s, const QList<qint64> &companyIds)
{
    DataTable t;
    t.name = QStringLiteral("mtSeznamAdres");
    t.columns = {
        str(QStringLiteral("Nazev"), 50, QStringLiteral("Název firmy")),
        str(QStringLiteral("Ulice"), 30),
        str(QStringLiteral("Misto"), 40, QStringLiteral("Místo")),
        str(QStringLiteral("Psc"), 10, QStringLiteral("PSČ")),
        str(QStringLiteral("Stat"), 20, QStringLiteral("Stát")),
        str(QStringLiteral("ICO"), 10, QStringLiteral("IČO")),
        str(QStringLiteral("Telefon"), 30),
        str(QStringLiteral("Fax"), 30),
        str(QStringLiteral("Email"), 50, QStringLiteral("E-mail")),
        str(QStringLiteral("WWW"), 50),
        memo(QStringLiteral("Poznamka"), QStringLiteral("Poznámka")),
        str(QStringLiteral("DIC"), 20, QStringLiteral("DIČ")),
        str(QStringLiteral("EANKod"), 20, QStringLiteral("EAN kód")),
        str(QStringLiteral("CenHladina"), 10, QStringLiteral("Cenová hladina")),
        str(QStringLiteral("Zprava"), 255, QStringLiteral("Zpráva")),
        int32(QStringLiteral("ID")),
    };
    // Gathers the names in declaration order. Position i in the SELECT is then column names[i],
    // which the row builder below relies on.
    QStringList names;
    for (const Column &c : t.columns)
        names << c.name;
    // Builds a statement such as SELECT Nazev, Ulice, ..., ID FROM Adresar WHERE ID = :ID from the
    // names above. A column added to t.columns is queried without further changes.
    forEachById(s.company, QStringLiteral("SELECT ") + names.join(QStringLiteral(", ")) + QStringLiteral(" FROM Adresar WHERE ID = :ID"),
                companyIds, [&](const QSqlQuery &q) {
                    // Each row is keyed by column name, so its values line up with the schema
                    // whatever type the database returns.
                    QVariantMap row;
                    for (int i = 0; i < names.size(); ++i)
                        row.insert(names[i], q.value(i));
                    t.addRow(row);
                });
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(t);
    return ds;
}

// Builds the dataset for printing one note: a single row holding the note's name and its full
// text.
DotNetDataSet noteDataSet(const QString &nazev, const QString &detail)
{
    DataTable t;
    t.name = QStringLiteral("mtPoznTisk");
    t.columns = {str(QStringLiteral("Nazev"), 50, QStringLiteral("Název poznámky")),
                 memo(QStringLiteral("Detail"), QStringLiteral("Text poznámky"))};
    // The detail goes into a memo column, which has no width; the name goes into a 50-wide string
    // column.
    t.addRow({{QStringLiteral("Nazev"), nazev}, {QStringLiteral("Detail"), detail}});
    DotNetDataSet ds(QStringLiteral("ReportDataset"));
    ds.addTable(t);
    return ds;
}

} // namespace output
