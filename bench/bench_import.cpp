// Import of a supplier price list (semicolon text) into an empty company and again as an update
// of the same items, each beside the stock sqlite3 shell's ".import" of the same file into a
// plain table, in the same run.
//   bench_import [--batch N] [rows...]      (default: 100000 1000000; N rows per transaction)
// Prints the time of each run (phase I + II), its CPU time and the peak memory.

#include "CompanyGenerator.h"
#include "raw/RawSqlite.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "import/ImportDefinition.h"
#include "import/ImportRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A supplier price list of n rows with the columns of the sample file.
bool writePriceList(const QString &path, qint64 rows)
{
    // The function returns false only when the file cannot be opened for writing.
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer;
    // Rows collect in a buffer of about 1 MiB that is written out whenever it grows past that
    // size, so memory stays flat for millions of rows.
    buffer.reserve(1 << 20);
    // The header names are the columns that main maps to import fields; lines end in CRLF.
    buffer += "Katalog;Nazev;MJ;NakupniCena;DPH;EAN\r\n";
    for (qint64 i = 1; i <= rows; ++i) {
        // Row i = 1 reads DOD-1;Zboží dodavatele č. 1 – těsnění a spojky;ks;11,11;21;291000000001,
        // with a decimal comma in the price, VAT 21 and a twelve-digit code.
        buffer += "DOD-" + QByteArray::number(i) + ";Zboží dodavatele č. " + QByteArray::number(i) +
                  " – těsnění a spojky;ks;" + QByteArray::number(10 + (i % 9000)) + "," +
                  QByteArray::number(10 + i % 90) + ";21;29" + QByteArray::number(1000000000 + i) + "\r\n";
        if (buffer.size() > (1 << 20)) {
            f.write(buffer);
            buffer.clear();
        }
    }
    // The last part, under 1 MiB, is written here.
    f.write(buffer);
    return true;
}

// The stock shell, as a user would load the file into a plain table.
double shellImport(const QString &folder, const QString &csv)
{
    const QString db = folder + QStringLiteral("/shell.db");
    // The previous pass's database is removed so each .import creates the cenik table afresh,
    // taking its column names from the header row.
    QFile::remove(db);
    QElapsedTimer t;
    t.start();
    QProcess p;
    // The shell runs each argument after the database as a command, in order; the measured time
    // includes starting the process.
    p.start(QStringLiteral("sqlite3"), {db, QStringLiteral(".separator ;"), QStringLiteral(".import ") + csv + QStringLiteral(" cenik")});
    // A failure prints the shell's error and returns -1 instead of a time.
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 .import failed: %s\n", p.readAllStandardError().constData());
        return -1;
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QList<qint64> sizes;
    // A value of 0 keeps the import's own batch size.
    int batch = 0;
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        // --batch takes the next argument; given as the last argument, it falls to the else branch
        // and becomes a size of 0 rows.
        if (args[i] == QStringLiteral("--batch") && i + 1 < args.size())
            batch = args[++i].toInt();
        else
            sizes << args[i].toLongLong();
    }
    if (sizes.isEmpty())
        sizes = {100000, 1000000};

    for (qint64 rows : sizes) {
        // Each size gets its own folder, session and company copy, all discarded at the end of the
        // iteration.
        QTemporaryDir dir;
        ConsolePrompter prompter;
        SilentProgress progress;
        Session s(prompter, progress);
        s.lockFolder = dir.path() + QStringLiteral("/LOCK/");
        s.companyName = QStringLiteral("BENCH");
        QDir().mkpath(s.lockFolder);
        const QString path = copyEmptyCompany(dir.path(), QStringLiteral("BENCH"));
        if (path.isEmpty() || !s.company.open(path)) {
            std::fprintf(stderr, "cannot open a copy of the empty company template\n");
            return 1;
        }
        // One sheet and its base group are created by hand; their IDs become the import target
        // through idListu and idSkup.
        s.company.exec(QStringLiteral("INSERT INTO Sklady (Nazev, Poradi) VALUES ('Dodavatel', 1)"));
        const qint64 sheet = s.company.lastInsertId();
        s.company.exec(QStringLiteral("INSERT INTO Skupiny (Sklad, Nazev, Zakladni) VALUES (:S, '# Nezařazeno #', 1)"),
                       {{QStringLiteral("S"), sheet}});
        const qint64 group = s.company.lastInsertId();

        const QString csv = dir.path() + QStringLiteral("/cenik.csv");
        QElapsedTimer timer;
        timer.start();
        if (!writePriceList(csv, rows))
            return 1;
        std::printf("\n%lld rows, %.1f MB of text written in %.2f s\n", rows, QFileInfo(csv).size() / 1e6,
                    timer.elapsed() / 1000.0);

        import::Definition d = import::Definition::newPriceList();
        d.nazev = QStringLiteral("Dodavatel");
        d.dbSource = QStringLiteral("CSV");
        d.dbFileName = csv;
        d.price.idListu = sheet;
        d.price.idSkup = group;
        // Each field is read from the CSV column of that name, matching the header written by
        // writePriceList.
        d.price.fields[import::PfKatalog] = {true, import::kFromColumn, QStringLiteral("Katalog")};
        d.price.fields[import::PfPopis] = {true, import::kFromColumn, QStringLiteral("Nazev")};
        d.price.fields[import::PfTextMJ] = {true, import::kFromColumn, QStringLiteral("MJ")};
        d.price.fields[import::PfNakCena] = {true, import::kFromColumn, QStringLiteral("NakupniCena")};
        d.price.fields[import::PfSazbaDPH] = {true, import::kFromColumn, QStringLiteral("DPH")};
        d.price.fields[import::PfBarCode] = {true, import::kFromColumn, QStringLiteral("EAN")};
        // Hodnota is a fixed 30 for every row rather than a column value.
        d.price.fields[import::PfHodnota] = {true, import::kFixedValue, QStringLiteral("30")};
        // Recalculation is switched on with rounding mode 1; the result counts the recalculated
        // items.
        d.price.checkPrepocitat = true;
        d.price.checkZaokrouhleni = true;
        d.price.zaokrouhleni = 1;
        import::deriveReference(d);

        // The second pass reads the same file into the same company, so its rows meet the items
        // added by the first pass and update them.
        for (const char *pass : {"into an empty company", "again, as an update"}) {
            import::Protocol protocol;
            // The peak is reset for each pass so each pass reports its own peak.
            raw::resetPeakMemory();
            const double before = raw::rssMiB();
            const double cpuBefore = raw::cpuSeconds();
            timer.restart();
            // Phase II starts where the progress starts again from 0.
            int starts = 0;
            double cpuPhaseTwo = 0, wallPhaseTwo = 0;
            import::RunOptions options;
            if (batch > 0)
                options.batchSize = batch;
            // Phase II is recognised as the second time progress reports 0 done. The wall and CPU
            // times taken at that moment mark the end of phase I, so wallPhaseTwo is the duration
            // of phase I.
            options.progress = [&](qint64 done, qint64) {
                if (done == 0 && ++starts == 2) {
                    cpuPhaseTwo = raw::cpuSeconds();
                    wallPhaseTwo = timer.nsecsElapsed() / 1e9;
                }
            };
            const import::RunResult r = import::runImport(s, d, protocol, options);
            const double seconds = timer.nsecsElapsed() / 1e9;
            const double cpu = raw::cpuSeconds() - cpuBefore;
            if (!r.ok()) {
                std::fprintf(stderr, "%s\n", qPrintable(protocol.texts().join(QLatin1Char('\n'))));
                return 1;
            }
            std::printf("import %s: %lld added, %lld updated, %lld recalculated, %.2f s (%.2f s CPU), "
                        "memory %.1f MiB before, peak %.1f MiB\n",
                        pass, r.added, r.updated, r.recalculated, seconds, cpu, before, raw::peakRssMiB());
            // Without a second start only the totals are printed; phase II's CPU time is the final
            // CPU reading minus cpuPhaseTwo.
            if (starts >= 2)
                std::printf("  phase I %.2f s (%.2f s CPU), phase II %.2f s (%.2f s CPU)\n", wallPhaseTwo,
                            cpuPhaseTwo - cpuBefore, seconds - wallPhaseTwo, cpuBefore + cpu - cpuPhaseTwo);
            // The shell loads the same file after every pass, into its own database, leaving the
            // company untouched; its time is -1 when .import failed.
            const double shell = shellImport(dir.path(), csv);
            const QByteArray label = QByteArray("import ") + QByteArray::number(rows) + " rows " + pass;
            raw::printComparison(label.constData(), seconds, shell);
        }
    }
    return 0;
}
