/*
 * Lists and keeps the reports of each report module. The built-in rows are assembled in code, and
 * the user rows are read from and rewritten into Sestavy in the global database; reportCatalogue
 * joins the two. The other functions serve the properties dialog and the print form. They resolve
 * a report's file name to its form or template in the print folder, derive a free name for a copy,
 * check the dialog's input and copy a form file. After printing, offerToMarkSent offers to mark
 * the offer as sent.
 */
#include "output/ReportCatalogue.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"

#include <QFileInfo>
#include <QSqlQuery>

namespace output {

namespace {

// Every built-in row is marked Original, which saveUserReports skips and prepareRun uses to add
// reinstall advice; the kind defaults to 1.
ReportRow builtIn(const QString &nazev, const QString &soubor, const QString &popis, int kind = 1)
{
    return {true, nazev, soubor, popis, kind};
}

const QString kNote = QStringLiteral(" Pod položkou se tiskne Poznámka.");

// File names are composed as "_CEN", "_CEND4" or "_CEND6", then "SK" with groups, then "P" for the
// note variant: with groups that gives _CENSK, _CENSKP, _CEND4SK and so on. Export mode adds a P2
// row after the first two, so the list has seven rows instead of six.
QList<ReportRow> priceListReports(bool groups, bool exportMode)
{
    const QString std = groups ? QStringLiteral("Ceník rozdělený na skladové skupiny obsahuje Popis, Katalog, Cenu bez a s DPH.")
                               : QStringLiteral("Ceník bez skladových skupin obsahuje Popis, Katalog, Cenu bez a s DPH.");
    const QString d4 = groups ? QStringLiteral("Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 4 ceny nadefinované před tiskem.")
                              : QStringLiteral("Dealerský ceník bez skladových skupin obsahuje Popis a max. 4 ceny nadefinované před tiskem.");
    const QString d6 = groups ? QStringLiteral("Dealerský ceník rozdělený na skladové skupiny obsahuje Popis a max. 6 cen nadefinovaných před tiskem.")
                              : QStringLiteral("Dealerský ceník bez skladových skupin obsahuje Popis a max. 6 cen nadefinovaných před tiskem.");
    const QString sk = groups ? QStringLiteral("SK") : QString();
    QList<ReportRow> l;
    l << builtIn(QStringLiteral("Standardní ceník"), QStringLiteral("_CEN") + sk, std);
    l << builtIn(QStringLiteral("Standardní ceník s poznámkou"), QStringLiteral("_CEN") + sk + QStringLiteral("P"), std + kNote);
    if (exportMode)
        l << builtIn(QStringLiteral("Standardní ceník s pozn. (komentář)"), QStringLiteral("_CEN") + sk + QStringLiteral("P2"),
                     std + (groups ? QStringLiteral(" Poznámka jako komentář buňky.") : QStringLiteral(" Poznámka jako komentář.")));
    l << builtIn(QStringLiteral("Dealerský 4 sloupce"), QStringLiteral("_CEND4") + sk, d4);
    l << builtIn(QStringLiteral("Dealerský 4 sloupce s poznámkou"), QStringLiteral("_CEND4") + sk + QStringLiteral("P"), d4 + kNote);
    l << builtIn(QStringLiteral("Dealerský 6 sloupců"), QStringLiteral("_CEND6") + sk, d6);
    l << builtIn(QStringLiteral("Dealerský 6 sloupců s poznámkou"), QStringLiteral("_CEND6") + sk + QStringLiteral("P"), d6 + kNote);
    return l;
}

} // namespace

// Module 1 gets eight offer rows, the last of kind 2. The four price-list modules share
// priceListReports and differ only by groups and export mode. Any other number gives an empty
// list.
QList<ReportRow> builtInReports(int module)
{
    switch (module) {
    case ModuleNabidky:
        return {
            builtIn(QStringLiteral("Nabídka standardní"), QStringLiteral("_NABKSP"),
                    QStringLiteral("Nabídka s vyčíslením slevy a případnou poznámkou pod položkou")),
            builtIn(QStringLiteral("Nabídka standardní bez poznámek"), QStringLiteral("_NABKS"),
                    QStringLiteral("Nabídka s vyčíslením slevy a skrytou poznámkou pod položkou")),
            builtIn(QStringLiteral("Nabídka standardní s obrázky"), QStringLiteral("_NABKSPO"),
                    QStringLiteral("Nabídka s tiskem obrázků, které lze připojit k ceníkovým položkám")),
            builtIn(QStringLiteral("Nabídka bez tisku slev"), QStringLiteral("_NABKP"),
                    QStringLiteral("Nabídka bez slevy a s případnou poznámkou pod položkou")),
            builtIn(QStringLiteral("Nabídka bez tisku slev a poznámek"), QStringLiteral("_NABK"),
                    QStringLiteral("Nabídka bez slevy a skrytou poznámkou pod položkou")),
            builtIn(QStringLiteral("Nabídka bez cen položek"), QStringLiteral("_NABKPC"),
                    QStringLiteral("Nabídka bez cen položek (tiskne se pouze celková cena nabídky)")),
            builtIn(QStringLiteral("Nabídka bez cen položek a poznámek"), QStringLiteral("_NABKC"),
                    QStringLiteral("Nabídka se skrytou poznámkou pod položkou a bez cen položek (tiskne se pouze celková cena nabídky)")),
            builtIn(QStringLiteral("Seznam nabídek"), QStringLiteral("_NABSZ"), QStringLiteral("Seznam nabídek dle filtru"),
                    KindSeznamNabidek),
        };
    case ModuleCenikSeSkupinami: return priceListReports(true, false);
    case ModuleCenikBezSkupin: return priceListReports(false, false);
    case ModuleCenikSeSkupinamiExport: return priceListReports(true, true);
    case ModuleCenikBezSkupinExport: return priceListReports(false, true);
    case ModuleAdresar:
        return {builtIn(QStringLiteral("Seznam adresáře"), QStringLiteral("_ADRSZ"), QStringLiteral("Jednořádkový seznam adres")),
                builtIn(QStringLiteral("Adresní karty"), QStringLiteral("_ADRSZKT"), QStringLiteral("Detailní seznam adres"))};
    case ModulePoznamky:
        return {builtIn(QStringLiteral("Poznámka"), QStringLiteral("_POZN"), QStringLiteral("Karta poznámky"))};
    }
    return {};
}

// The dialog stores the list index plus one as TypSest, so the order of the strings matters. Each
// of 1 to 5 and the same number plus 100 give the same kinds; any other number gives none.
QStringList reportKinds(int module)
{
    switch (module) {
    case 1:
    case 101: return {QStringLiteral("Nabídka"), QStringLiteral("Seznam nabídek")};
    case 2:
    case 102: return {QStringLiteral("Ceník se skupinami")};
    case 3:
    case 103: return {QStringLiteral("Ceník bez skupin")};
    case 4:
    case 104: return {QStringLiteral("Seznam adresáře")};
    case 5:
    case 105: return {QStringLiteral("Poznámka")};
    }
    return {};
}

// The key numbers are fixed per module as written; any number not listed gets all zeros.
ModuleKeys moduleKeys(int module)
{
    switch (module) {
    case 1: return {3, 4, 0};
    case 2: return {16, 17, 0};
    case 3: return {18, 17, 0};
    case 4: return {19, 20, 0};
    case 5: return {26, 27, 0};
    case 102: return {30, 0, 31};
    case 103: return {32, 0, 33};
    }
    return {};
}

// Columns are read by position, so the SELECT's column order must match the order of the ReportRow
// fields. Rows come in ID order and are never marked Original.
QList<ReportRow> loadUserReports(Database &global, int module)
{
    QList<ReportRow> rows;
    QSqlQuery q = global.query(
        QStringLiteral("SELECT Nazev, Soubor, Popis, TypSest FROM Sestavy WHERE IDModulu = :IDModulu ORDER BY ID"),
        {{QStringLiteral("IDModulu"), module}});
    while (q.next())
        rows.append({false, q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
    return rows;
}

// Built-in rows come first in their fixed order, then the user rows. The kind filter drops
// built-in and user rows alike: kind 2 in module 1 keeps only Seznam nabídek and the user rows of
// kind 2.
QList<ReportRow> reportCatalogue(Session &s, int module, std::optional<int> onlyKind)
{
    QList<ReportRow> rows = builtInReports(module) + loadUserReports(s.global, module);
    if (onlyKind)
        rows.removeIf([&](const ReportRow &r) { return r.TypSest != *onlyKind; });
    return rows;
}

bool saveUserReports(Session &s, int module, const QList<ReportRow> &rows)
{
    Transaction t(s.global);
    if (!t.ok())
        return false;
    // All user rows of the module are deleted, and the non-original rows of the list are
    // reinserted in list order. The list passed in must therefore hold every user report to keep,
    // because a row left out is removed.
    if (!s.global.exec(QStringLiteral("DELETE FROM Sestavy WHERE IDModulu = :IDModulu"), {{QStringLiteral("IDModulu"), module}},
                       QStringLiteral("Sestavy")))
        return false;
    for (const ReportRow &r : rows) {
        if (r.Original)
            continue;
        // Texts are cut to the column widths: 50 characters for Nazev, 255 for Soubor and Popis.
        // Any failure returns before commit.
        if (!s.global.exec(QStringLiteral("INSERT INTO Sestavy (Nazev, Soubor, Popis, IDModulu, TypSest) "
                                          "VALUES (:Nazev, :Soubor, :Popis, :IDModulu, :TypSest)"),
                           {{QStringLiteral("Nazev"), r.Nazev.left(kReportNameWidth)},
                            {QStringLiteral("Soubor"), r.Soubor.left(kReportTextWidth)},
                            {QStringLiteral("Popis"), r.Popis.left(kReportTextWidth)},
                            {QStringLiteral("IDModulu"), module},
                            {QStringLiteral("TypSest"), r.TypSest}},
                           QStringLiteral("Sestavy")))
            return false;
    }
    return t.commit();
}

bool isBareName(const QString &soubor)
{
    // A name is bare when taking its file-name part changes nothing. An empty name is never bare.
    return !soubor.isEmpty() && Paths::fileNamePart(soubor) == soubor;
}

QString formPath(const Session &s, const QString &soubor, const QString &extension)
{
    if (!isBareName(soubor))
        return {};
    return Paths::findNoCase(s.printFolder, soubor + extension);
}

ReportRow copyOf(const Session &s, const ReportRow &source, const QString &extension)
{
    // The base is the file name upper-cased, without a leading underscore and without any
    // bracketed suffix. Copies of copies therefore number from the same base: "abc[4]" gives the
    // base ABC.
    QString base = source.Soubor.trimmed().toUpper();
    if (base.startsWith(QLatin1Char('_')))
        base.remove(0, 1);
    base = base.left(base.indexOf(QLatin1Char('[')) < 0 ? base.size() : base.indexOf(QLatin1Char('[')));
    // Numbers from 2 upwards are tried until no form with that name exists, and the search stops
    // at 999 whatever exists there. For example, with NABKSP[2].frx present and NABKSP[3].frx
    // absent, the suffix is [3].
    int n = 2;
    while (n < 999 && QFileInfo::exists(formPath(s, QStringLiteral("%1[%2]").arg(base).arg(n), extension)))
        ++n;
    const QString suffix = QStringLiteral("[%1]").arg(n);
    const int bracket = source.Nazev.indexOf(QLatin1Char('['));
    ReportRow copy = source;
    copy.Original = false;
    copy.Soubor = base + suffix;
    // The report name keeps its text before any '[' and takes the same suffix as the file, so
    // names and files stay paired.
    copy.Nazev = (bracket < 0 ? source.Nazev : source.Nazev.left(bracket)) + suffix;
    return copy;
}

bool checkReportProperties(Prompter &p, const ReportRow &row)
{
    // The file name is checked after trimming, and the report name only for being blank. A leading
    // underscore is refused because it marks the built-in forms.
    const QString file = row.Soubor.trimmed();
    if (file.isEmpty()) {
        p.warning(QStringLiteral("Musíte zadat název souboru."));
        return false;
    }
    if (file.startsWith(QLatin1Char('_'))) {
        p.warning(QStringLiteral("Název souboru uživatelské sestavy nesmí začínat znakem \"_\". Opravte název souboru."));
        return false;
    }
    if (!isBareName(file)) {
        p.warning(QStringLiteral("Zadejte pouze název souboru, bez cesty ke složce."));
        return false;
    }
    if (row.Nazev.trimmed().isEmpty()) {
        p.warning(QStringLiteral("Musíte zadat název sestavy."));
        return false;
    }
    return true;
}

bool checkFormFileExists(Session &s, const QString &soubor, const QString &extension)
{
    const QString path = formPath(s, soubor.trimmed(), extension);
    if (!path.isEmpty() && QFileInfo(path).isFile())
        return true;
    // A name with a folder part has no path, so the message builds one from the print folder, the
    // name and the extension.
    s.prompter.warning(QStringLiteral("Soubor ") + (path.isEmpty() ? s.printFolder + soubor.trimmed() + extension : path)
                       + QStringLiteral(" neexistuje! Zadejte existující název souboru."));
    return false;
}

CopyResult copyReportForm(Session &s, const QString &sourceSoubor, const QString &targetSoubor, const QString &extension)
{
    const QString source = formPath(s, sourceSoubor, extension);
    const QString target = formPath(s, targetSoubor, extension);
    // When the target name has a folder part its path is empty, so exists() is false and no
    // question is asked; the next check then reports the failure.
    if (QFileInfo::exists(target)
        && !s.prompter.question(QStringLiteral("Soubor ") + target + QStringLiteral(" již existuje, opravdu ho chcete přepsat ?")))
        return CopyResult::Declined;
    // One error message, showing both paths, covers every failure here: a folder part in either
    // name, a source that is not a file, or a failed copy.
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isFile() || !Paths::copyFile(source, target)) {
        s.prompter.error(QStringLiteral("Při kopírování souboru ") + source + QStringLiteral(" na ") + target
                         + QStringLiteral(" došlo k chybě."));
        return CopyResult::Failed;
    }
    return CopyResult::Copied;
}

bool offerToMarkSent(Session &s, qint64 offerId)
{
    // Users at level 2 or more for offers are never asked.
    if (s.user.level(Module::Nabidky) >= 2)
        return false;
    QSqlQuery q = s.company.query(QStringLiteral("SELECT Doklad, IDStav, Zamek FROM Nabidky WHERE ID = :ID"),
                                  {{QStringLiteral("ID"), offerId}});
    // A missing offer, or one with Zamek (column 2) set, is left alone.
    if (!q.next() || q.value(2).toBool())
        return false;
    const int state = q.value(1).toInt();
    // Only states 0 and 2 are offered the change, so an offer already in state 1 is not asked
    // about again.
    if (state != 0 && state != 2)
        return false;
    if (!s.prompter.question(QStringLiteral("Chcete nabídku ") + q.value(0).toString()
                             + QStringLiteral(" označit příznakem \"odeslaná (čekáme na vyjádření odběratele)\" ?")))
        return false;
    // The result is that of the update, so a failed update returns false even though the user said
    // Yes.
    return s.company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 1 WHERE ID = :ID"), {{QStringLiteral("ID"), offerId}},
                          QStringLiteral("Nabidky"));
}

} // namespace output
