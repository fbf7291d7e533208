// How stations share a company database while one of them writes: a local folder uses the
// write-ahead log (readers never wait), a folder on a network file system the rollback journal; a
// station that has to wait shows so on the working window, may cancel, and then gets a Czech
// message, never the engine's English one. The other station is a second connection or the stock
// sqlite3 shell as another process.

#include "TestSupport.h"
#include "core/db/Database.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <functional>

namespace {

// A working window that answers cancelRequested() through a callback, counting the polls.
class ScriptedProgress : public Progress
{
public:
    void show(const QString &message, bool cancellable = false) override
    {
        shown << message;
        m_state = {true, message, cancellable};
    }
    void hide() override { m_state.visible = false; }
    bool cancelRequested() override
    {
        ++polls;
        return onPoll ? onPoll(polls) : false;
    }
    State state() const override { return m_state; }

    QStringList shown;
    int polls = 0;
    std::function<bool(int)> onPoll;

private:
    State m_state;
};

// The stock sqlite3 shell as another station: runs statements and keeps its transaction open
// until finish().
class ShellStation
{
public:
    bool start(const QString &path, const QString &statements)
    {
        m_shell.setProcessChannelMode(QProcess::MergedChannels);
        m_shell.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {QStringLiteral("-batch"), path});
        if (!m_shell.waitForStarted())
            return false;
        m_shell.write(QStringLiteral(".load %1/kvindalczech\n").arg(QStringLiteral(KVINDAL_PROGRAM_DIR)).toUtf8());
        m_shell.write((statements + QStringLiteral("\nSELECT 'held';\n")).toUtf8());
        QByteArray out;
        while (!out.contains("held") && m_shell.waitForReadyRead(10000))
            out += m_shell.readAll();
        m_output = QString::fromUtf8(out);
        return out.contains("held");
    }
    QString output() const { return m_output; }
    void finish(const QString &statement = QStringLiteral("COMMIT;"))
    {
        m_shell.write((statement + QLatin1Char('\n')).toUtf8());
        m_shell.closeWriteChannel();
        m_shell.waitForFinished(10000);
    }
    ~ShellStation()
    {
        if (m_shell.state() != QProcess::NotRunning)
            finish(QStringLiteral("ROLLBACK;"));
    }

private:
    QProcess m_shell;
    QString m_output;
};

const QString kInsertSheet = QStringLiteral("INSERT INTO Sklady (Poradi, Nazev, RepID) VALUES (:Poradi, :Nazev, :RepID)");

QVariantMap sheet(int order)
{
    return {{QStringLiteral("Poradi"), order},
            {QStringLiteral("Nazev"), QStringLiteral("List %1").arg(order)},
            {QStringLiteral("RepID"), Database::newGuid()}};
}

} // namespace

class StationSharingTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestFolders> m_folders;
    QString m_path;

    // A folder that a station once opened over the network: every station uses the rollback journal.
    void markNetwork() { QFile(Database::networkFlagPath(m_path)).open(QIODevice::WriteOnly); }

private slots:
    void init()
    {
        m_folders = std::make_unique<TestFolders>();
        m_path = m_folders->installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB"));
        QVERIFY(!m_path.isEmpty());
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "the sqlite3 shell is missing");
    }

    // Only file systems known to be local write ahead; anything else, unknown ones too, journals.
    void localFileSystems_data()
    {
        QTest::addColumn<qint64>("type");
        QTest::addColumn<bool>("local");
        QTest::newRow("NFS") << qint64(0x6969) << false;
        QTest::newRow("CIFS") << qint64(0xFF534D42) << false;
        QTest::newRow("SMB2") << qint64(0xFE534D42) << false;
        QTest::newRow("SMB") << qint64(0x517B) << false;
        QTest::newRow("FUSE (sshfs)") << qint64(0x65735546) << false;
        QTest::newRow("9p") << qint64(0x01021997) << false;
        QTest::newRow("unknown") << qint64(0x12345678) << false;
        QTest::newRow("ext4") << qint64(0xEF53) << true;
        QTest::newRow("xfs") << qint64(0x58465342) << true;
        QTest::newRow("btrfs") << qint64(0x9123683E) << true;
        QTest::newRow("tmpfs") << qint64(0x01021994) << true;
    }
    void localFileSystems()
    {
        QFETCH(qint64, type);
        QFETCH(bool, local);
        QCOMPARE(Database::isLocalFileSystem(type), local);
    }

    // A local folder writes ahead; once a network station has been there, everyone journals,
    // and a file left in write-ahead mode is switched back.
    void journalFollowsTheFolder()
    {
        QVERIFY(!Database::isOnNetwork(m_path));
        {
            Database db(QStringLiteral("company"));
            QVERIFY(db.open(m_path));
            QVERIFY(db.usesWriteAheadLog());
            QVERIFY(Database::fileUsesWriteAheadLog(m_path));
        }
        markNetwork();
        Database db(QStringLiteral("company"));
        QVERIFY(db.open(m_path));
        QVERIFY(!db.usesWriteAheadLog());
        QVERIFY(!Database::fileUsesWriteAheadLog(m_path));
        // The program's templates are never changed by reading them.
        const QString templ = TestFolders::buildTemplate(QStringLiteral("0001.res"));
        Database t(QStringLiteral("template"));
        QVERIFY(t.open(templ, Database::OpenMode::ReadOnly));
        QVERIFY(!Database::fileUsesWriteAheadLog(templ));
    }

    // Another station (a process) is in the middle of a long write: this one opens the company
    // and reads without waiting, and sees the state before the other's write.
    void openingAndReadingNeverWaitForAWriter_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("local folder, write-ahead log") << false;
        QTest::newRow("network folder, rollback journal") << true;
    }
    void openingAndReadingNeverWaitForAWriter()
    {
        QFETCH(bool, network);
        if (network)
            markNetwork();
        {
            Database first(QStringLiteral("company"));  // puts the file into its mode
            QVERIFY(first.open(m_path));
        }
        const qint64 items = [&] {
            Database db(QStringLiteral("count"));
            return db.open(m_path) ? db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toLongLong() : -1;
        }();
        QVERIFY(items > 0);
        ShellStation other;
        QVERIFY2(other.start(m_path, QStringLiteral("BEGIN IMMEDIATE; DELETE FROM Zasoby WHERE ID % 2 = 0;")),
                 qPrintable(other.output()));

        ScriptedProgress progress;
        progress.onPoll = [](int) { return true; };  // a wait would be cancelled at once
        Database db(QStringLiteral("company"));
        db.setProgress(&progress);
        QVERIFY2(db.open(m_path), qPrintable(db.lastError()));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toLongLong(), items);
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby WHERE Popis COLLATE CZECH >= 'A'")).toLongLong() > 0,
                 true);
        QVERIFY(progress.shown.isEmpty());
        other.finish();
        QVERIFY(db.scalar(QStringLiteral("SELECT count(*) FROM Zasoby")).toLongLong() < items);
    }

    // A write that meets another station's write waits on the working window; cancelled, it
    // fails with the Czech message, writes nothing and puts the previous message back.
    void waitIsShownAndMayBeCancelled_data()
    {
        QTest::addColumn<bool>("network");
        QTest::newRow("local folder") << false;
        QTest::newRow("network folder") << true;
    }
    void waitIsShownAndMayBeCancelled()
    {
        QFETCH(bool, network);
        if (network)
            markNetwork();
        ScriptedPrompter prompter;
        ScriptedProgress progress;
        progress.show(QStringLiteral("Kopíruji položky..."), true);
        progress.onPoll = [](int polls) { return polls >= 3; };
        Database db(QStringLiteral("company"));
        db.setPrompter(&prompter);
        db.setProgress(&progress);
        QVERIFY(db.open(m_path));
        const qint64 sheets = db.scalar(QStringLiteral("SELECT count(*) FROM Sklady")).toLongLong();

        ShellStation other;
        QVERIFY2(other.start(m_path, QStringLiteral("BEGIN IMMEDIATE; UPDATE Zasoby SET Chyba = 1;")), qPrintable(other.output()));
        QVERIFY(!db.exec(kInsertSheet, sheet(99), QStringLiteral("Sklady")));
        QVERIFY(db.lastFailureWasBusy());
        QCOMPARE(prompter.texts(), QStringList{Database::busyText()});
        QCOMPARE(db.lastError(), Database::busyText());
        QVERIFY(progress.shown.contains(Database::waitText()));
        QCOMPARE(progress.state().message, QStringLiteral("Kopíruji položky..."));
        QVERIFY(progress.state().visible && progress.state().cancellable);

        // A transaction waits the same way.
        progress.polls = 0;
        {
            Transaction t(db);
            QVERIFY(!t.ok());
            QVERIFY(db.lastFailureWasBusy());
        }
        other.finish(QStringLiteral("ROLLBACK;"));
        QVERIFY(db.exec(kInsertSheet, sheet(99), QStringLiteral("Sklady")));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Sklady")).toLongLong(), sheets + 1);
    }

    // On the rollback journal a station that commits locks readers out for a moment: opening the
    // company waits (shown) and succeeds when the other is done.
    void waitEndsWhenTheOtherStationIsDone()
    {
        markNetwork();
        Database other(QStringLiteral("other"));
        QVERIFY(other.open(m_path));
        // A connection in exclusive locking mode keeps the lock its write took, as a station
        // does from a cache spill of a large write to its commit.
        QVERIFY(other.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        {
            Transaction tx(other);
            QVERIFY(tx.ok());
            QVERIFY(other.exec(kInsertSheet, sheet(50)));
            QVERIFY(tx.commit());
        }
        bool released = false;
        ScriptedProgress progress;
        progress.onPoll = [&](int polls) {
            if (polls == 5 && !released) {
                released = true;
                other.exec(QStringLiteral("PRAGMA locking_mode = NORMAL"));
                other.scalar(QStringLiteral("SELECT count(*) FROM Verze"));  // lets the lock go
            }
            return false;
        };
        progress.show(QStringLiteral("Inicializace databáze\nprosím čekejte..."));
        Database db(QStringLiteral("company"));
        db.setProgress(&progress);
        QVERIFY2(db.open(m_path), qPrintable(db.lastError()));
        QVERIFY(progress.polls >= 5);
        QVERIFY(progress.shown.contains(Database::waitText()));
        QCOMPARE(progress.state().message, QStringLiteral("Inicializace databáze\nprosím čekejte..."));
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Sklady WHERE Poradi = 50")).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(StationSharingTest)
#include "tst_stationsharing.moc"
