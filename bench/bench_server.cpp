// Server mode beside the shared folder: the same company generated into a SQLite file and pushed
// onto a PostgreSQL server (the program's own copy), then every scenario run through the
// program's models and logic on both, printed as "sqlite | server | ratio" rows.
//   tests/support/with-pg-cluster.sh build/bench/bench_server [items] [companies] [offer] [recalculated]
//   (defaults 1000000 100000 2000 100000; --quick is 20000 5000 2000 10000; --keep leaves the
//   run's database on the server for a look at the query plans; --rounds N runs the price list
//   N times on each backend and prints the medians)
// The server comes from KVINDAL_TEST_PG_HOST/PORT/USER as for the tests; the run makes a database
// of its own there and drops it at the end. The goal: server mode within 2x of SQLite mode.
//   price list   a sheet of `items` items: opening with the first rows, all IDs read, keystrokes
//                of type-to-search, sort changes (shown, the current item found again)
//   address list `companies` companies: the window opened, keystrokes of type-to-search
//   offer        `offer` items: saved as new, loaded, saved as edited
//   recalculation every stored item of a company of `recalculated` items written again, then once more
//                (the prices now kept, as in most runs)

#include "CompanyGenerator.h"
#include "OfferGenerator.h"

#include "addressbook/ui/AddressList.h"
#include "addressbook/ui/AddressListModel.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/db/ServerConnection.h"
#include "core/db/ServerCopy.h"
#include "core/db/ServerSchema.h"
#include "offers/ItemCalculation.h"
#include "offers/ItemList.h"
#include "offers/OfferData.h"
#include "pricelist/ItemRecalculation.h"
#include "pricelist/PriceListModels.h"
#include "pricelist/SheetsAndGroups.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

struct Figure
{
    QString name;
    QList<double> ms[2];  // SQLite, server: every round's
};

QList<Figure> g_figures;

void note(const QString &name, bool server, double ms)
{
    for (Figure &f : g_figures) {
        if (f.name == name) {
            f.ms[server] << ms;
            return;
        }
    }
    Figure f;
    f.name = name;
    f.ms[server] << ms;
    g_figures << f;
}

double elapsedMs(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// The median of a figure's rounds; -1 when it was not measured.
double median(QList<double> ms)
{
    if (ms.isEmpty())
        return -1;
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

const char *backendName(bool server) { return server ? "server" : "sqlite"; }

// Where a backend's session works: the folder of the SQLite files, or an empty folder of the same
// file names for the server (its paths only name the schemas, so nothing can be read from a file).
struct Backend
{
    bool server = false;
    QString folder;
    ServerConnection *connection = nullptr;
};

// A session on the backend with the company `name` open; false (said on standard error) when not.
bool openSession(Session &s, const Backend &b, const QString &name)
{
    if (b.server)
        useServer(s, b.connection);
    s.dataFolder = b.folder + QLatin1Char('/');
    s.lockFolder = s.dataFolder + QStringLiteral("LOCK/");
    s.tempFolder = s.dataFolder + QStringLiteral("TEMP/");
    QDir().mkpath(s.lockFolder);
    QDir().mkpath(s.tempFolder);
    s.companyName = name;
    if (s.company.open(s.dataFolder + name + QStringLiteral(".MDB")))
        return true;
    std::fprintf(stderr, "%s: cannot open %s: %s\n", backendName(b.server), qPrintable(name),
                 qPrintable(s.company.lastError()));
    return false;
}

// What the view asks when it shows a screenful from `row` on.
void showRows(QAbstractItemModel &m, int row)
{
    for (int r = row; r < qMin(row + 40, m.rowCount()); ++r)
        for (int c = 0; c < m.columnCount(); ++c)
            m.data(m.index(r, c));
}

bool priceList(Session &s, bool server)
{
    using pricelist::ItemListModel;
    const qint64 sheet = pricelist::loadSheets(s.company).value(0).ID;
    ItemListModel probe(s.company);
    probe.load({sheet, 0, {}}, QStringLiteral("POPIS"));
    probe.waitUntilComplete();
    if (probe.rowCount() == 0) {
        std::fprintf(stderr, "%s: the price list is empty\n", backendName(server));
        return false;
    }
    const qint64 middle = probe.idAt(probe.rowCount() / 2);
    const qint64 first = probe.idAt(0);

    QElapsedTimer t;
    {
        ItemListModel m(s.company);
        t.start();
        pricelist::loadSheets(s.company);
        pricelist::loadGroups(s.company, sheet);
        m.load({sheet, 0, {}}, QStringLiteral("POPIS"));
        showRows(m, 0);
        note(QStringLiteral("price list: open, first rows"), server, elapsedMs(t));
        m.waitUntilComplete();
        note(QStringLiteral("price list: open, all IDs read"), server, elapsedMs(t));
        t.start();
        showRows(m, qMax(0, m.rowOf(middle)));
        note(QStringLiteral("price list: to a remembered row"), server, elapsedMs(t));
    }

    ItemListModel m(s.company);
    m.load({sheet, 0, {}}, QStringLiteral("POPIS"));
    m.waitUntilComplete();
    double worst = 0;
    for (const char *typed : {"p", "po", "pol", "položka 5", "položka 55", "položka 999", "x", "položka 1"}) {
        t.start();
        const int row = m.findPrefix(QString::fromUtf8(typed));
        if (row >= 0)
            showRows(m, row);
        worst = qMax(worst, elapsedMs(t));
    }
    note(QStringLiteral("price list: keystroke (worst)"), server, worst);

    double worstShown = 0, worstFound = 0;
    for (const qint64 current : {first, middle}) {
        for (const char *field : {"KATALOG", "PRCENABDPH", "ZKRATKA", "POPIS"}) {
            t.start();
            m.setSortField(QLatin1String(field));
            showRows(m, 0);
            worstShown = qMax(worstShown, elapsedMs(t));
            showRows(m, qMax(0, m.rowOf(current)));
            worstFound = qMax(worstFound, elapsedMs(t));
        }
    }
    note(QStringLiteral("price list: sort change, shown (worst)"), server, worstShown);
    note(QStringLiteral("price list: sort change, item found (worst)"), server, worstFound);
    t.start();
    m.waitUntilComplete();
    note(QStringLiteral("price list: after the last sort, rest of IDs"), server, elapsedMs(t));
    return true;
}

bool addressList(Session &s, bool server)
{
    QElapsedTimer t;
    t.start();
    auto list = std::make_unique<AddressList>(s, AddressList::Mode::Maintain);
    list->load();
    list->show();
    QCoreApplication::processEvents();
    note(QStringLiteral("address list: window open"), server, elapsedMs(t));
    if (list->model()->rowCount() == 0) {
        std::fprintf(stderr, "%s: the address list is empty\n", backendName(server));
        return false;
    }
    QTableView *view = list->view();
    view->setFocus();
    const QString typed = QStringLiteral("žlutý chm");
    double worst = 0;
    for (qsizetype i = 0; i < typed.size(); ++i) {
        t.start();
        QWidget *target = i == 0 ? static_cast<QWidget *>(view) : view->findChild<QLineEdit *>();
        QTest::sendKeyEvent(QTest::Press, target, Qt::Key_unknown, QString(typed[i]), {});
        QCoreApplication::processEvents();
        worst = qMax(worst, elapsedMs(t));
    }
    note(QStringLiteral("address list: keystroke (worst)"), server, worst);
    return true;
}

bool offer(Session &s, bool server, int count)
{
    offers::Offer offer = generatedOffer(count);
    QElapsedTimer t;
    t.start();
    if (!offers::saveOffer(s, offer)) {
        std::fprintf(stderr, "%s: saving the offer failed: %s\n", backendName(server), qPrintable(s.company.lastError()));
        return false;
    }
    note(QStringLiteral("offer: save new"), server, elapsedMs(t));
    t.start();
    std::optional<offers::Offer> loaded = offers::loadOffer(s.company, offer.header.ID);
    note(QStringLiteral("offer: load"), server, elapsedMs(t));
    if (!loaded || loaded->items.size() != count) {
        std::fprintf(stderr, "%s: the offer did not load whole\n", backendName(server));
        return false;
    }
    loaded->items.removeAt(10);
    offers::renumber(loaded->items);
    for (int i = 1; i < loaded->items.size(); i += 7) {
        offers::OfferItem &item = loaded->items[i];
        if (item.isOrdinary()) {
            item.PocetMJ += 1;
            offers::valueChanged(item, offers::ItemField::PocetMJ);
        }
    }
    t.start();
    if (!offers::saveOffer(s, *loaded)) {
        std::fprintf(stderr, "%s: saving the edited offer failed\n", backendName(server));
        return false;
    }
    note(QStringLiteral("offer: save edited"), server, elapsedMs(t));
    return true;
}

bool recalculation(Session &s, bool server, qint64 items)
{
    QElapsedTimer t;
    t.start();
    pricelist::ItemRecalculator recalculator(s);
    const pricelist::RecalcResult r = recalculator.run({}, {});
    note(QStringLiteral("recalculation of every item"), server, elapsedMs(t));
    if (!r.ok || r.written != items) {
        std::fprintf(stderr, "%s: recalculation wrote %lld of %lld items: %s\n", backendName(server), r.written, items,
                     qPrintable(r.lines.join(QLatin1Char(' '))));
        return false;
    }
    // The usual run: most items keep their prices (a price group or a level changed for a few).
    t.start();
    const pricelist::RecalcResult again = recalculator.run({}, {});
    note(QStringLiteral("recalculation again, prices kept"), server, elapsedMs(t));
    if (!again.ok || again.written != items) {
        std::fprintf(stderr, "%s: the second recalculation wrote %lld of %lld items\n", backendName(server), again.written, items);
        return false;
    }
    return true;
}

// A database of the run's own on the server named by the environment, prepared as by
// "kvindal-cli server init" (without its schemas); dropped when the run ends.
class BenchServer
{
public:
    bool start(QString *error)
    {
        const QString host = qEnvironmentVariable("KVINDAL_TEST_PG_HOST");
        if (host.isEmpty()) {
            *error = QStringLiteral("KVINDAL_TEST_PG_HOST is not set: run it through tests/support/with-pg-cluster.sh");
            return false;
        }
        m_admin.host = host;
        m_admin.port = qEnvironmentVariableIsSet("KVINDAL_TEST_PG_PORT") ? qEnvironmentVariableIntValue("KVINDAL_TEST_PG_PORT")
                                                                         : 5432;
        m_admin.user = qEnvironmentVariable("KVINDAL_TEST_PG_USER");
        m_admin.database = QStringLiteral("postgres");
        m_name = QStringLiteral("kvbench_%1").arg(getpid());
        {
            Database admin(QStringLiteral("bench-admin"));
            setServerMode(admin, &m_admin);
            // The test cluster commits without waiting for its log; a commit that is not yet in
            // the log keeps VACUUM from marking the rows visible to all, so every count would
            // visit the rows. An office server commits as its default says (waiting).
            if (!openServerDatabase(admin) || !admin.exec(QStringLiteral("CREATE DATABASE ") + m_name, {}, {}, false)
                || !admin.exec(QStringLiteral("ALTER DATABASE %1 SET synchronous_commit = on").arg(m_name), {}, {}, false)) {
                *error = admin.lastError();
                return false;
            }
        }
        m_created = true;
        connection = m_admin;
        connection.database = m_name;
        setServerMode(root, &connection);
        if (!openServerDatabase(root) || !prepareServer(root, error)) {
            if (error->isEmpty())
                *error = root.lastError();
            return false;
        }
        return true;
    }
    ~BenchServer()
    {
        root.close();
        if (!m_created)
            return;
        if (keep) {
            std::printf("the database %s is left on the server\n", qPrintable(m_name));
            return;
        }
        Database admin(QStringLiteral("bench-admin"));
        setServerMode(admin, &m_admin);
        if (!openServerDatabase(admin)
            || !admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_name), {}, {}, false))
            std::fprintf(stderr, "the database %s was left on the server: %s\n", qPrintable(m_name),
                         qPrintable(admin.lastError()));
    }

    ServerConnection connection;
    Database root{QStringLiteral("bench-root")};
    bool keep = false;

private:
    ServerConnection m_admin;
    QString m_name;
    bool m_created = false;
};

// A company generated into a file of the SQLite folder and pushed onto the server.
bool generate(const QString &folder, const QString &name, BenchServer &server, const std::function<bool(Database &)> &fill)
{
    const QString path = copyEmptyCompany(folder, name);
    QElapsedTimer t;
    t.start();
    {
        Database db(QStringLiteral("bench-fill"));
        if (path.isEmpty() || !db.open(path, Database::OpenMode::Private) || !fill(db)) {
            std::fprintf(stderr, "generating %s failed: %s\n", qPrintable(name), qPrintable(db.lastError()));
            return false;
        }
    }
    const double generated = elapsedMs(t) / 1000;
    t.start();
    QString error;
    QTemporaryDir work;
    if (!copyFileToServer(server.root, path, name, work.path(), {}, &error)) {
        std::fprintf(stderr, "pushing %s onto the server failed: %s\n", qPrintable(name), qPrintable(error));
        return false;
    }
    std::printf("%s generated in %.1f s, pushed onto the server in %.1f s\n", qPrintable(name), generated,
                elapsedMs(t) / 1000);
    std::fflush(stdout);
    return true;
}

void printFigures()
{
    std::printf("\n%-46s %11s %11s %7s\n", "", "sqlite ms", "server ms", "ratio");
    int over = 0;
    for (const Figure &f : std::as_const(g_figures)) {
        const double ms[2] = {median(f.ms[0]), median(f.ms[1])};
        const bool both = ms[0] >= 0 && ms[1] >= 0;
        const double ratio = both ? ms[1] / qMax(ms[0], 0.01) : 0;
        const bool slow = both && ratio > 2 && ms[1] - ms[0] > 1;  // a millisecond is noise
        over += slow;
        std::printf("%-46s %11.1f %11.1f %7s%s\n", qPrintable(f.name), ms[0], ms[1],
                    both ? qPrintable(QString::number(ratio, 'f', 2)) : "-", slow ? "  over 2x" : "");
    }
    std::printf("%d of %lld figures over 2x\n", over, qsizetype(g_figures.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QList<qint64> sizes = {1000000, 100000, 2000, 100000};
    if (args.removeAll(QStringLiteral("--quick")))
        sizes = {20000, 5000, 2000, 10000};
    const bool keep = args.removeAll(QStringLiteral("--keep"));
    // On a shared machine one round says little: the price-list scenario is run this many times
    // on each backend, in turns, and the medians are printed.
    int rounds = 1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--rounds")); at >= 0 && at + 1 < args.size()) {
        rounds = qMax(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    for (int i = 0; i < args.size() && i < sizes.size(); ++i)
        sizes[i] = args[i].toLongLong();
    const qint64 items = sizes[0], companies = sizes[1], recalculated = sizes[3];
    const int offerItems = int(sizes[2]);
    std::printf("price list %lld items, address book %lld companies, offer %d items, recalculation %lld items\n", items,
                companies, offerItems, recalculated);

    BenchServer server;
    server.keep = keep;
    QString error;
    if (!server.start(&error)) {
        std::fprintf(stderr, "no server: %s\n", qPrintable(error));
        return 2;
    }
    QTemporaryDir dir;
    const Backend backends[] = {{false, dir.filePath(QStringLiteral("sqlite")), nullptr},
                                {true, dir.filePath(QStringLiteral("server")), &server.connection}};
    for (const Backend &b : backends)
        QDir().mkpath(b.folder);

    // One company for the lists and the offer (a single sheet: 20 groups), one for the recalculation.
    CompanyShape shape;
    shape.items = items;
    shape.groups = 20;
    CompanyShape recalcShape;
    recalcShape.items = recalculated;
    if (!generate(backends[0].folder, QStringLiteral("BENCH"), server,
                  [&](Database &db) { return fillCompany(db, shape) && fillAddressBook(db, companies); })
        || !generate(backends[0].folder, QStringLiteral("RECALC"), server,
                     [&](Database &db) { return fillCompany(db, recalcShape); }))
        return 1;

    bool ok = true;
    for (int round = 1; round < rounds && ok; ++round) {
        for (const Backend &b : backends) {
            ConsolePrompter prompter;
            SilentProgress progress;
            Session s(prompter, progress);
            ok = openSession(s, b, QStringLiteral("BENCH")) && priceList(s, b.server);
        }
    }
    for (const Backend &b : backends) {
        ConsolePrompter prompter;
        SilentProgress progress;
        Session s(prompter, progress);
        ok = openSession(s, b, QStringLiteral("BENCH")) && priceList(s, b.server) && addressList(s, b.server)
             && offer(s, b.server, offerItems) && ok;
    }
    for (const Backend &b : backends) {
        ConsolePrompter prompter;
        SilentProgress progress;
        Session s(prompter, progress);
        ok = openSession(s, b, QStringLiteral("RECALC")) && recalculation(s, b.server, recalculated) && ok;
    }
    printFigures();
    return ok ? 0 : 1;
}
