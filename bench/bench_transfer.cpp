// Transfer packages of a large company: 1 000 000 price-list items and 100 000 companies (with
// two contacts each) unless given.
//   bench_transfer [items] [companies]
// Prints the wall-clock and CPU time and the peak memory of the export, of the import into an
// empty company and of the same package imported again, beside raw SQLite copying the same rows
// table by table (INSERT ... SELECT between attached files). Goals: each run under 60 s, memory
// bounded (it does not grow with the number of rows).

#include "CompanyGenerator.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "raw/RawSqlite.h"
#include "transfer/RowCopier.h"
#include "transfer/Transfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <cstdio>

namespace {

// Inserts `count` companies, each followed by its two contacts, all inside one transaction; the
// first failing insert returns false before `commit` is reached. The bound values cycle so that
// rows differ without random data: street numbers 1 to 300, postcodes 50000 to 50899, the town by
// i % 5, a note on every seventh company and the price level "VO" on every third. For i = 42 the
// phone is "+420 495 000042", padded to six digits.
bool addCompanies(Database &db, qint64 count)
{
    Transaction t(db);
    QSqlQuery company = db.prepare(QStringLiteral(
        "INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, Email, Poznamka, CenHladina, RepID) "
        "VALUES (:Nazev, :Ulice, :Psc, :Misto, 'Česká republika', :ICO, :DIC, :Telefon, :Email, :Poznamka, :CenHladina, :RepID)"));
    QSqlQuery contact = db.prepare(QStringLiteral(
        "INSERT INTO Kontakty (CisloAdr, TitulPred, Prijmeni, Jmeno, Telefon, Email, Funkce, Zobrazit, RepID) "
        "VALUES (:CisloAdr, :TitulPred, :Prijmeni, :Jmeno, :Telefon, :Email, :Funkce, :Zobrazit, :RepID)"));
    const QStringList towns = {QStringLiteral("Hradec Králové"), QStringLiteral("Pardubice"), QStringLiteral("Brno"),
                               QStringLiteral("Ústí nad Labem"), QStringLiteral("Český Krumlov")};
    for (qint64 i = 0; i < count; ++i) {
        company.bindValue(QStringLiteral(":Nazev"), QStringLiteral("Firma č. %1 s.r.o.").arg(i + 1));
        company.bindValue(QStringLiteral(":Ulice"), QStringLiteral("Dlouhá %1").arg(i % 300 + 1));
        company.bindValue(QStringLiteral(":Psc"), QString::number(50000 + i % 900));
        company.bindValue(QStringLiteral(":Misto"), towns[int(i % towns.size())]);
        company.bindValue(QStringLiteral(":ICO"), QString::number(10000000 + i));
        company.bindValue(QStringLiteral(":DIC"), QStringLiteral("CZ%1").arg(10000000 + i));
        company.bindValue(QStringLiteral(":Telefon"), QStringLiteral("+420 495 %1").arg(i % 1000000, 6, 10, QLatin1Char('0')));
        company.bindValue(QStringLiteral(":Email"), QStringLiteral("info%1@firma.example").arg(i));
        company.bindValue(QStringLiteral(":Poznamka"), i % 7 == 0 ? QStringLiteral("Stálý zákazník, platí včas.") : QString());
        company.bindValue(QStringLiteral(":CenHladina"), i % 3 == 0 ? QStringLiteral("VO") : QString());
        company.bindValue(QStringLiteral(":RepID"), Database::newGuid());
        if (!db.execPrepared(company))
            return false;
        // Read straight after the company insert, because the contacts' CisloAdr must point at
        // this company row; read after a contact insert, it would give that contact's ID instead.
        const qint64 id = db.lastInsertId();
        // The first contact of each company is the shown one (Zobrazit 1) and carries a title; the
        // second has no title and is not shown.
        for (int k = 0; k < 2; ++k) {
            contact.bindValue(QStringLiteral(":CisloAdr"), id);
            contact.bindValue(QStringLiteral(":TitulPred"), k == 0 ? QStringLiteral("Ing.") : QString());
            contact.bindValue(QStringLiteral(":Prijmeni"), k == 0 ? QStringLiteral("Novák") : QStringLiteral("Dvořáková"));
            contact.bindValue(QStringLiteral(":Jmeno"), k == 0 ? QStringLiteral("Jan") : QStringLiteral("Eva"));
            contact.bindValue(QStringLiteral(":Telefon"), QStringLiteral("+420 737 %1").arg(i % 1000000, 6, 10, QLatin1Char('0')));
            contact.bindValue(QStringLiteral(":Email"), QStringLiteral("osoba%1.%2@firma.example").arg(i).arg(k));
            contact.bindValue(QStringLiteral(":Funkce"), k == 0 ? QStringLiteral("jednatel") : QStringLiteral("nákup"));
            contact.bindValue(QStringLiteral(":Zobrazit"), k == 0 ? 1 : 0);
            contact.bindValue(QStringLiteral(":RepID"), Database::newGuid());
            if (!db.execPrepared(contact))
                return false;
        }
    }
    return t.commit();
}

// Times one step from construction to `print`: the members record the wall timer and the CPU
// seconds first, then the constructor resets the peak-memory mark, so the printed peak belongs to
// this step alone.
struct Measure {
    raw::Timer wall;
    double cpu = raw::cpuSeconds();
    Measure() { raw::resetPeakMemory(); }
    void print(const char *label) const
    {
        std::printf("%s: %.2f s wall, %.2f s CPU, peak memory %.1f MiB\n", label, wall.seconds(),
                    raw::cpuSeconds() - cpu, raw::peakRssMiB());
        std::fflush(stdout);
    }
};

// The floor: the same tables copied by the engine alone, from the source into an empty template.
double rawCopy(const QString &source, const QString &target)
{
    // The target is replaced each time by a fresh copy of the empty company template, so the copy
    // always starts from empty tables.
    QFile::remove(target);
    QFile::copy(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/0001.res"), target);
    // Owner read and write are set explicitly so the copied template can be opened and written.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    // A negative cache_size is in KiB, so this gives the engine a 128 MiB page cache for the copy.
    sqlite3 *db = raw::open(QFile::encodeName(target).constData(), "PRAGMA cache_size = -131072");
    // The timer starts after the open, so only the attach, the inserts and the commit are counted.
    raw::Timer t;
    const QByteArray attach = "ATTACH DATABASE '" + QFile::encodeName(source) + "' AS src";
    raw::exec(db, attach.constData());
    raw::exec(db, "BEGIN");
    // Uses the same address and price-list tables that the transfer package carries, so the two
    // figures compare the same rows. `SELECT *` needs the columns of each table in the same order
    // in both files.
    for (const QString &table : transfer::addressTables() + transfer::priceListTables()) {
        const QByteArray sql = QStringLiteral("INSERT INTO main.%1 SELECT * FROM src.%1").arg(table).toUtf8();
        raw::exec(db, sql.constData());
    }
    // All tables are copied in one transaction, which is committed once at the end.
    raw::exec(db, "COMMIT");
    const double seconds = t.seconds();
    raw::close(db);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    CompanyShape shape;
    // Missing arguments fall back to 1 000 000 items and 100 000 companies.
    shape.items = app.arguments().value(1, QStringLiteral("1000000")).toLongLong();
    // One group per 2000 items, but never fewer than 50: 1 000 000 items give 500 groups, while 20
    // 000 items give 50 instead of 10.
    shape.groups = int(qMax<qint64>(50, shape.items / 2000));
    const qint64 companies = app.arguments().value(2, QStringLiteral("100000")).toLongLong();

    TestSession from;
    Session &s = *from;
    s.companyName = QStringLiteral("ZDROJ");
    const QString source = copyEmptyCompany(from.folders.dataFolder(), s.companyName);
    if (source.isEmpty() || !s.company.open(source))
        return 1;
    // The time printed below covers both the price list and the address book being generated.
    raw::Timer timer;
    if (!fillCompany(s.company, shape) || !addCompanies(s.company, companies)) {
        std::fprintf(stderr, "generating failed: %s\n", qPrintable(s.company.lastError()));
        return 1;
    }
    std::printf("generated %lld items in %d groups and %lld companies with %lld contacts: %.1f s, database %.1f MB\n",
                shape.items, shape.groups, companies, companies * 2, timer.seconds(), QFileInfo(source).size() / 1e6);
    std::fflush(stdout);

    const QString package = from.folders.root() + QStringLiteral("/prenos.dat");
    {
        Measure m;
        const transfer::Outcome o = transfer::exportPackage(s, {package, true, true}, from.progress);
        if (!o.ok) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(o.error));
            return 1;
        }
        m.print("export");
        std::printf("package %.1f MB (working file %.1f MB)\n", QFileInfo(package).size() / 1e6,
                    QFileInfo(transfer::workingFile(s)).size() / 1e6);
    }
    // The source company is closed once the export is done; the import below works in a separate
    // session and folder.
    s.company.close();

    TestSession to;
    Session &d = *to;
    d.companyName = QStringLiteral("CIL");
    const QString target = copyEmptyCompany(to.folders.dataFolder(), d.companyName);
    if (target.isEmpty() || !d.company.open(target))
        return 1;
    // The second pass imports the same package into the target again, so it runs against rows that
    // are already present. The counts printed after both passes show what the target holds after
    // the repeat.
    for (const char *label : {"import into an empty company", "same package imported again"}) {
        Measure m;
        const transfer::Outcome o = transfer::importPackage(d, {package, true, false, true}, to.progress);
        if (!o.ok) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(o.error));
            return 1;
        }
        m.print(label);
    }
    std::printf("items in the target: %lld, companies: %lld\n",
                d.company.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toLongLong(),
                d.company.scalar(QStringLiteral("SELECT count(*) FROM Adresar")).toLongLong());
    d.company.close();

    // The raw copy goes into its own file in the target session's root, not into CIL, so it starts
    // from an empty template rather than from the imported rows.
    const double rawSeconds = rawCopy(source, to.folders.root() + QStringLiteral("/raw.mdb"));
    std::printf("raw SQLite copying the same tables into an empty company (INSERT ... SELECT): %.2f s\n", rawSeconds);
    return 0;
}
