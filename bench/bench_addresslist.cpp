// Address list with a large address book: opening the window (query, Czech sort, grid) and
// type-to-search keystrokes in it, each beside the same work on SQLite's C API.
//   QT_QPA_PLATFORM=offscreen bench_addresslist [companies, default 100000]
// Goals at 1 000 000 companies: open under 3 s in under 400 MiB, a keystroke under 100 ms.

#include "addressbook/AddressBook.h"
#include "addressbook/ui/AddressList.h"
#include "addressbook/ui/AddressListModel.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "CompanyGenerator.h"
#include "RawTable.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <QtTest/QTest>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// The raw list: IDs and names in Czech order (sort keys of the same collator), then the first
// screen of rows with every grid column.
struct RawList {
    std::vector<qint64> ids;
    QStringList names;
};

RawList rawOpen(raw::Connection &c)
{
    RawList list;
    {
        raw::Statement q(c, QStringLiteral("SELECT ID, Nazev FROM Adresar"));
        while (q.step()) {
            list.ids.push_back(sqlite3_column_int64(*q, 0));
            list.names.append(q.text(1));
        }
    }
    const QCollator czech = raw::czechCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(list.ids.size());
    for (const QString &n : std::as_const(list.names))
        keys.push_back(czech.sortKey(n));
    std::vector<size_t> order(list.ids.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a].compare(keys[b]) < 0; });
    RawList sorted;
    sorted.ids.reserve(order.size());
    for (size_t i : order) {
        sorted.ids.push_back(list.ids[i]);
        sorted.names.append(list.names[qsizetype(i)]);
    }
    raw::Statement page(c, QStringLiteral("SELECT ID, Nazev, Ulice, Misto, Psc, Stat, ICO, Telefon, Fax, Email, WWW, "
                                          "EANKod FROM Adresar WHERE ID = ?"));
    QStringList shown;
    for (size_t i = 0; i < std::min<size_t>(100, sorted.ids.size()); ++i) {
        sqlite3_bind_int64(*page, 1, sorted.ids[i]);
        while (page.step())
            for (int col = 1; col < 12; ++col)
                shown << page.text(col);
        sqlite3_reset(*page);
    }
    return sorted;
}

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
    if (!s.company.open(path) || !fillAddressBook(s.company, count)) {
        std::fprintf(stderr, "cannot fill the company\n");
        return 1;
    }

    std::printf("%lld companies\n", count);
    raw::Stopwatch t;
    raw::header("");

    // The window first: its memory is what the process holds after it.
    raw::resetPeakMemory();
    const double before = raw::rssMiB();
    t.start();
    auto list = std::make_unique<AddressList>(s, AddressList::Mode::Maintain);
    list->load();
    list->show();
    QCoreApplication::processEvents();
    const double openMs = t.ms(), openCpu = t.cpuMs();
    const double held = raw::rssMiB() - before, peak = raw::peakRssMiB();

    raw::Connection c(path);
    t.start();
    RawList rawList = rawOpen(c);
    raw::report("window open, sorted by NAZEV", openMs, t.ms(),
                qPrintable(QStringLiteral("CPU %1 ms, %2 rows; held %3 MiB, peak %4 MiB")
                               .arg(openCpu, 0, 'f', 0)
                               .arg(list->model()->rowCount())
                               .arg(held, 0, 'f', 0)
                               .arg(peak, 0, 'f', 0)));

    QTableView *view = list->view();
    view->setFocus();
    const QString typed = QStringLiteral("žlutý chm");
    for (qsizetype i = 0; i < typed.size(); ++i) {
        t.start();
        QWidget *target = i == 0 ? static_cast<QWidget *>(view) : view->findChild<QLineEdit *>();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(typed[i]), {});
        QCoreApplication::processEvents();
        const double ms = t.ms();
        const int row = view->currentIndex().row();
        // Raw: the first name in the sorted list beginning with the text, scanned in order.
        const QString text = typed.left(i + 1);
        t.start();
        qsizetype found = -1;
        for (qsizetype r = 0; r < rawList.names.size() && found < 0; ++r)
            if (rawList.names[r].startsWith(text, Qt::CaseInsensitive))
                found = r;
        raw::report(qPrintable(QStringLiteral("keystroke '%1' -> row %2").arg(typed[i]).arg(row)), ms, t.ms(),
                    row == found ? "" : qPrintable(QStringLiteral("(raw row %1)").arg(found)));
    }

    // Every sort order, the list's order alone.
    for (const char *field : {"MISTO", "ICO", ""}) {
        addressbook::ListOrder order;
        t.start();
        addressbook::loadListOrder(s, QLatin1String(field), order);
        std::printf("list order by %-6s %9.1f ms\n", *field ? field : "ID", t.ms());
    }
    return 0;
}
