#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/fs/FileLock.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {
struct Run {
    int exitCode;
    QStringList lines;
};

Run compdb(const QStringList &args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/compdb"), args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit)
        return {-1, {}};
    return {p.exitCode(), QString::fromUtf8(p.readAll()).split('\n', Qt::SkipEmptyParts)};
}

// Overwrites the middle of a table page: the file still opens, the check finds the damage.
void damage(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.size() >= 5 * 4096);
    f.seek(3 * 4096 + 8);
    f.write(QByteArray(4000, '\xA5'));
}
} // namespace

class TestCompdb : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void soundDatabasesAreCompacted();
    void damagedDatabaseIsReported_data();
    void damagedDatabaseIsReported();
    void databaseInUseIsLeftAlone();
    void hostileFilesAreLeftAsTheyWere_data();
    void hostileFilesAreLeftAsTheyWere();
    void dataFolderIsRequired_data();
    void dataFolderIsRequired();

private:
    std::unique_ptr<TestFolders> m_folders;
    QString m_data;
};

void TestCompdb::init()
{
    m_folders = std::make_unique<TestFolders>();
    m_data = m_folders->dataFolder();
    QDir().mkpath(m_data + "LOCK");
    m_folders->installTemplate("0002.res", "Global.MDB");
    m_folders->installTemplate("0003.res", "demo.mdb");
}

void TestCompdb::soundDatabasesAreCompacted()
{
    // Free pages left by a delete are given back by VACUUM.
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fill");
        db.setDatabaseName(m_data + "demo.mdb");
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec("CREATE TABLE Ballast (T TEXT)"));
        QVERIFY(q.exec("INSERT INTO Ballast WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                       "SELECT hex(randomblob(200)) FROM n"));
        QVERIFY(q.exec("DROP TABLE Ballast"));
    }
    QSqlDatabase::removeDatabase("fill");
    const qint64 before = QFileInfo(m_data + "demo.mdb").size();

    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines, QStringList({"Global.MDB: v pořádku, zkomprimováno", "demo.mdb: v pořádku, zkomprimováno"}));
    QVERIFY(QFileInfo(m_data + "demo.mdb").size() < before);
    QVERIFY(!QFile::exists(m_data + "LOCK/~program.lck"));
    QVERIFY(!QFile::exists(m_data + "demo.ldb"));
}

void TestCompdb::damagedDatabaseIsReported_data()
{
    QTest::addColumn<bool>("garbage");  // the whole file, or one page
    QTest::addColumn<QString>("finding");
    QTest::newRow("damaged page") << false << "FIRMA.MDB: poškozená databáze: ";
    QTest::newRow("not a database") << true << "FIRMA.MDB: poškozená databáze: soubor nemá formát databáze";
}

void TestCompdb::damagedDatabaseIsReported()
{
    QFETCH(bool, garbage);
    QFETCH(QString, finding);
    const QString path = m_folders->installTemplate("0003.res", "FIRMA.MDB");
    if (garbage) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else {
        damage(path);
    }
    const Run r = compdb({m_data});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.lines.size(), 3);
    QVERIFY2(r.lines[0].startsWith(finding), qPrintable(r.lines[0]));
    QCOMPARE(r.lines[1], QString("Global.MDB: v pořádku, zkomprimováno"));
}

void TestCompdb::databaseInUseIsLeftAlone()
{
    FileLock station;  // another station's open connection
    QVERIFY(station.acquire(m_data + "demo.ldb", FileLock::Mode::Shared));
    const QByteArray before = [&] {
        QFile f(m_data + "demo.mdb");
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 1);
    QCOMPARE(r.lines, QStringList({"Global.MDB: v pořádku, zkomprimováno",
                                   "demo.mdb: databázi má otevřenou jiná stanice, přeskočeno"}));
    QFile f(m_data + "demo.mdb");
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);

    // While the exclusive-operation marker is held nothing is touched.
    FileLock backup;
    QVERIFY(backup.acquire(m_data + "LOCK/~program.lck", FileLock::Mode::Exclusive));
    const Run blocked = compdb({m_data});
    QCOMPARE(blocked.exitCode, 1);
    QCOMPARE(blocked.lines.size(), 1);
}

void TestCompdb::hostileFilesAreLeftAsTheyWere_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("line");
    QTest::newRow("zero-length") << "zero-length" << "FIRMA.MDB: poškozená databáze: soubor je prázdný (0 bajtů); ponechána beze změny";
    QTest::newRow("truncated") << "truncated" << "FIRMA.MDB: poškozená databáze: soubor je zkrácený: má ";
    QTest::newRow("random bytes") << "random bytes" << "FIRMA.MDB: poškozená databáze: soubor nemá formát databáze";
    QTest::newRow("foreign schema") << "foreign schema"
                                    << "FIRMA.MDB: není databází programu Kvindal: chybí v ní tabulky Verze, Nastaveni";
    QTest::newRow("empty Verze") << "empty Verze" << "FIRMA.MDB: poškozená databáze: tabulka Verze je prázdná";
    QTest::newRow("non-numeric VerID") << "non-numeric VerID"
                                       << "FIRMA.MDB: poškozená databáze: strukturní verze v tabulce Verze není kladné celé číslo";
    QTest::newRow("global of another program") << "foreign schema" << "Global.MDB: není databází programu Kvindal: ";
}

void TestCompdb::hostileFilesAreLeftAsTheyWere()
{
    QFETCH(QString, kind);
    QFETCH(QString, line);
    const QString path = m_data + line.left(line.indexOf(':'));
    QVERIFY(HostileDatabase::make(kind, path));
    const QByteArray before = HostileDatabase::contents(path);
    const Run r = compdb({"--data-folder", m_data});
    QCOMPARE(r.exitCode, 1);
    QVERIFY2(std::any_of(r.lines.begin(), r.lines.end(), [&](const QString &l) { return l.startsWith(line); }),
             qPrintable(r.lines.join('\n')));
    QCOMPARE(HostileDatabase::contents(path), before);  // a 0-byte file stays 0 bytes
    QVERIFY(!QFile::exists(path + "-journal"));
    QVERIFY(!QFile::exists(Database::markerPath(path)));
    // The sound demonstration company beside it is still checked and compacted.
    QVERIFY(r.lines.contains("demo.mdb: v pořádku, zkomprimováno"));
}

void TestCompdb::dataFolderIsRequired_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("option without folder") << QStringList{"--data-folder"};
    QTest::newRow("missing folder") << QStringList{"--data-folder", "/nonexistent/kvindal"};
    QTest::newRow("unknown option") << QStringList{"--all"};
}

void TestCompdb::dataFolderIsRequired()
{
    QFETCH(QStringList, args);
    QCOMPARE(compdb(args).exitCode, 2);
}

QTEST_GUILESS_MAIN(TestCompdb)
#include "tst_compdb.moc"
