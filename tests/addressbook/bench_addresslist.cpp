// Address list with a large address book: opening (the list query in the remembered sort) and
// type-to-search keystrokes.
//   bench_addresslist [companies]
// Prints the times; the goals are under 1 s to open and under 100 ms per keystroke.

#include "addressbook/AddressBook.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Sixteen words mixing plain and accented first letters and a Ch, so the sorted columns and the
// case and accent folding meet Czech letters.
const QStringList kWords = {
    QStringLiteral("Stavby"), QStringLiteral("Čeněk"),  QStringLiteral("Řezáč"),  QStringLiteral("Šafránek"),
    QStringLiteral("Žlutý"),  QStringLiteral("Chmel"),  QStringLiteral("Horák"),  QStringLiteral("Dvořák"),
    QStringLiteral("Elektro"), QStringLiteral("Ústav"), QStringLiteral("Kovo"),   QStringLiteral("Ambro"),
    QStringLiteral("Petr"),   QStringLiteral("Novák"),  QStringLiteral("Instal"), QStringLiteral("Tesař"),
};

// Picks n words with replacement. With 16 words and 3 per name there are only 16³ = 4096 distinct
// names, so large fills repeat names often.
QString words(QRandomGenerator &rnd, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << kWords[rnd.bounded(int(kWords.size()))];
    return out.join(QLatin1Char(' '));
}

bool fill(Database &db, qint64 count)
{
    // A fixed seed of 1 fills the same rows on every run, which keeps the timings comparable
    // between runs.
    QRandomGenerator rnd(1);
    // All inserts run in one transaction that is committed only at the end; the first failing
    // insert returns false before the commit.
    Transaction t(db);
    // One prepared statement is reused for every row; only the bound values change.
    QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, Telefon, Email, "
                                            "EANKod, RepID) VALUES (:Nazev, :Ulice, :Psc, :Misto, :Stat, :ICO, :Telefon, "
                                            ":Email, :EANKod, :RepID)"));
    for (qint64 i = 0; i < count; ++i) {
        q.bindValue(QStringLiteral(":Nazev"), words(rnd, 3) + QStringLiteral(" s.r.o."));
        q.bindValue(QStringLiteral(":Ulice"), words(rnd, 1) + QLatin1Char(' ') + QString::number(rnd.bounded(999)));
        // bounded(89999) gives 0 to 89998, so the post codes run from 10000 to 99998 and always
        // have five digits.
        q.bindValue(QStringLiteral(":Psc"), QString::number(10000 + rnd.bounded(89999)));
        q.bindValue(QStringLiteral(":Misto"), words(rnd, 1));
        q.bindValue(QStringLiteral(":Stat"), QStringLiteral("Česká republika"));
        // Identification numbers run from 10000000 to 99999998, always eight digits.
        q.bindValue(QStringLiteral(":ICO"), QString::number(10000000 + rnd.bounded(89999999)));
        q.bindValue(QStringLiteral(":Telefon"), QString::number(600000000 + rnd.bounded(99999999)));
        // The row index makes every e-mail address unique.
        q.bindValue(QStringLiteral(":Email"), QStringLiteral("info%1@example.cz").arg(i));
        q.bindValue(QStringLiteral(":EANKod"), QString::number(rnd.bounded(99999999)));
        q.bindValue(QStringLiteral(":RepID"), Database::newGuid());
        if (!db.execPrepared(q))
            return false;
    }
    return t.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The optional argument is the row count, 100000 by default; text that toLongLong cannot parse
    // gives 0 rows.
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    if (!QFile::copy(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/0001.res"), path)) {
        std::fprintf(stderr, "no company template\n");
        return 1;
    }
    // QFile::copy carries over the template's permissions, so the owner gets read and write to let
    // the database be filled.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    if (!s.company.open(path) || !fill(s.company, count)) {
        std::fprintf(stderr, "cannot fill the company\n");
        return 1;
    }

    QElapsedTimer t;
    // Each pass times loading the whole list in one sort column; the empty name means no sort and
    // is printed as "none".
    for (const char *field : {"NAZEV", "MISTO", "ICO", ""}) {
        QList<addressbook::ListRow> rows;
        t.start();
        addressbook::loadList(s, QLatin1String(field), rows);
        std::printf("open, sorted by %-6s %6lld ms (%lld rows)\n", *field ? field : "none", t.elapsed(),
                    qint64(rows.size()));
    }

    QList<addressbook::ListRow> rows;
    addressbook::loadList(s, QStringLiteral("NAZEV"), rows);
    t.start();
    // Folding the name column is timed on its own because the first keystroke pays it once; the
    // later keystrokes only search the folded list.
    const QStringList folded = addressbook::foldedColumn(rows, 0);
    std::printf("first keystroke (folding) %6lld ms\n", t.elapsed());
    qint64 worst = 0;
    // The typed strings cover a plain letter, an accented start, a string that matches nothing and
    // text of several words; only the slowest search is printed.
    for (const char *typed : {"z", "zl", "žlu", "xyz", "tesař i", "ústav kovo"}) {
        t.start();
        addressbook::findPrefix(folded, QString::fromUtf8(typed));
        worst = qMax(worst, t.elapsed());
    }
    std::printf("keystroke, worst        %6lld ms\n", worst);
    return 0;
}
