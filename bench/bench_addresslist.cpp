// Address list with a large address book: opening the window (query, Czech sort, grid) and
// type-to-search keystrokes in it.
//   QT_QPA_PLATFORM=offscreen bench_addresslist [companies]
// Prints the times; the goals are under 1 s to open and under 100 ms per keystroke.

#include "addressbook/AddressBook.h"
#include "addressbook/ui/AddressList.h"
#include "addressbook/ui/AddressListModel.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest/QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

namespace {

const QStringList kWords = {
    QStringLiteral("Stavby"), QStringLiteral("Čeněk"),  QStringLiteral("Řezáč"),  QStringLiteral("Šafránek"),
    QStringLiteral("Žlutý"),  QStringLiteral("Chmel"),  QStringLiteral("Horák"),  QStringLiteral("Dvořák"),
    QStringLiteral("Elektro"), QStringLiteral("Ústav"), QStringLiteral("Kovo"),   QStringLiteral("Ambro"),
    QStringLiteral("Petr"),   QStringLiteral("Novák"),  QStringLiteral("Instal"), QStringLiteral("Tesař"),
};

QString words(QRandomGenerator &rnd, int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << kWords[rnd.bounded(int(kWords.size()))];
    return out.join(QLatin1Char(' '));
}

bool fill(Database &db, qint64 count)
{
    QRandomGenerator rnd(1);
    Transaction t(db);
    QSqlQuery q = db.prepare(QStringLiteral("INSERT INTO Adresar (Nazev, Ulice, Psc, Misto, Stat, ICO, Telefon, Email, "
                                            "EANKod, RepID) VALUES (:Nazev, :Ulice, :Psc, :Misto, :Stat, :ICO, :Telefon, "
                                            ":Email, :EANKod, :RepID)"));
    for (qint64 i = 0; i < count; ++i) {
        q.bindValue(QStringLiteral(":Nazev"), words(rnd, 3) + QStringLiteral(" s.r.o."));
        q.bindValue(QStringLiteral(":Ulice"), words(rnd, 1) + QLatin1Char(' ') + QString::number(rnd.bounded(999)));
        q.bindValue(QStringLiteral(":Psc"), QString::number(10000 + rnd.bounded(89999)));
        q.bindValue(QStringLiteral(":Misto"), words(rnd, 1));
        q.bindValue(QStringLiteral(":Stat"), QStringLiteral("Česká republika"));
        q.bindValue(QStringLiteral(":ICO"), QString::number(10000000 + rnd.bounded(89999999)));
        q.bindValue(QStringLiteral(":Telefon"), QString::number(600000000 + rnd.bounded(99999999)));
        q.bindValue(QStringLiteral(":Email"), QStringLiteral("info%1@example.cz").arg(i));
        q.bindValue(QStringLiteral(":EANKod"), QString::number(rnd.bounded(99999999)));
        q.bindValue(QStringLiteral(":RepID"), Database::newGuid());
        if (!db.execPrepared(q))
            return false;
    }
    return t.commit();
}

// Wall-clock and CPU time of this process since start(), in ms: on a busy machine the CPU time
// tells what the code costs.
struct Stopwatch {
    QElapsedTimer wall;
    double cpuStart = 0;
    static double cpu()
    {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
    }
    void start()
    {
        wall.start();
        cpuStart = cpu();
    }
    QString elapsed() const
    {
        return QStringLiteral("%1 ms (CPU %2 ms)").arg(wall.elapsed(), 5).arg(cpu() - cpuStart, 5, 'f', 0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const qint64 count = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BENCH.MDB"));
    if (!QFile::copy(QStringLiteral(KVINDAL_PROGRAM_DIR "/Res/0001.res"), path)) {
        std::fprintf(stderr, "no company template\n");
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ConsolePrompter prompter;
    SilentProgress progress;
    Session s(prompter, progress);
    s.dataFolder = dir.path() + QLatin1Char('/');
    s.lockFolder = s.dataFolder;
    if (!s.company.open(path) || !fill(s.company, count)) {
        std::fprintf(stderr, "cannot fill the company\n");
        return 1;
    }

    Stopwatch t;
    for (const char *field : {"NAZEV", "MISTO", "ICO", ""}) {
        QList<addressbook::ListRow> rows;
        t.start();
        addressbook::loadList(s, QLatin1String(field), rows);
        std::printf("list query, sorted by %-6s %s\n", *field ? field : "none", qPrintable(t.elapsed()));
    }

    t.start();
    AddressList list(s, AddressList::Mode::Maintain);
    list.load();
    list.show();
    QCoreApplication::processEvents();
    std::printf("window open, sorted by NAZEV %s, %d rows\n", qPrintable(t.elapsed()), list.model()->rowCount());

    QTableView *view = list.view();
    view->setFocus();
    const QString typed = QStringLiteral("žlutý chm");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        t.start();
        QWidget *target = i == 0 ? static_cast<QWidget *>(view) : view->findChild<QLineEdit *>();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(typed[i]), {});
        QCoreApplication::processEvents();
        std::printf("keystroke '%s' -> row %6d  %s\n", qPrintable(QString(typed[i])), view->currentIndex().row(),
                    qPrintable(t.elapsed()));
    }
    return 0;
}
