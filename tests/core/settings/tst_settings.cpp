/*
 * Tests company settings, per-user values, window geometry and document number series against
 * freshly installed company and global database templates. Each init builds a new Session with its
 * own prompter and progress, points it at TestServer, installs the 0001.res and 0002.res templates
 * as FIRMA.MDB and Global.MDB, and opens both. Values go through the Settings and NumberSeries
 * functions and are checked with raw SQL on Nastaveni, Uzivatelske, UzivMemo and CisRady, or are
 * planted with SQL and read back. The concurrency tests open extra Sessions in worker threads on
 * the same company path to show that a series never issues a number twice.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/settings/NumberSeries.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsForm.h"

#include <QSemaphore>
#include <QSet>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>

// Settings stores and the number series on real company and global databases.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newCompanyReadsDefaults();
    void pictureFolderRoundTrip_data();
    void pictureFolderRoundTrip();
    void storedValuesReadTolerantly_data();
    void storedValuesReadTolerantly();
    void companySettingsSaveUpdatesInPlace();
    void decimalsInLocaleNotation();
    void failedSaveChangesNothing();
    void nextNumber_data();
    void nextNumber();
    void companyWithoutSeriesGivesNoNumber();
    void twoStationsNeverShareANumber();
    void secondStationWaitsForTheFirst();
    void usersKeepSeparateRows_data();
    void usersKeepSeparateRows();
    void userSettingsSurviveExitAndOpening();
    void purchasePriceVisibility_data();
    void purchasePriceVisibility();
    void windowGeometryRoundTrip();

private:
    Session &s() { return *m_session; }
    void put(Database &db, const QString &sql, const QVariantMap &params = {});
    std::unique_ptr<TestFolders> m_folders;
    // The session holds on to this prompter, so tests read the messages it collected through
    // m_prompter.
    ScriptedPrompter m_prompter;
    SilentProgress m_progress;
    std::unique_ptr<Session> m_session;
    // Kept so the concurrency tests can open the same company file from further Sessions.
    QString m_companyPath;
};

void TestSettings::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    // The previous session is destroyed before the folders and the prompter it was built with are
    // replaced.
    m_session.reset();
    m_folders = std::make_unique<TestFolders>();
    m_prompter = ScriptedPrompter();
    m_session = std::make_unique<Session>(m_prompter, m_progress);
    TestServer::use(s());
    s().dataFolder = m_folders->dataFolder();
    s().companyName = "FIRMA";
    m_companyPath = m_folders->installTemplate("0001.res", "FIRMA.MDB");
    QVERIFY(s().company.open(m_companyPath));
    QVERIFY(s().global.open(m_folders->installTemplate("0002.res", "Global.MDB")));
}

// Fails the current test with the database's last error text when a setup statement does not
// execute.
void TestSettings::put(Database &db, const QString &sql, const QVariantMap &params)
{
    QVERIFY2(db.exec(sql, params, {}, false), qPrintable(db.lastError()));
}

void TestSettings::newCompanyReadsDefaults()
{
    // The empty-company template carries only the VAT rates (21 % and 12 %).
    QCOMPARE(s().company.scalar("SELECT count(*) FROM Nastaveni").toInt(), 2);
    // Only keys 13 and 14 are present, so every other field must come from the built-in defaults.
    const CompanySettings c = readCompanySettings(s());
    QCOMPARE(c.sazbaDph, 21.0);
    QCOMPARE(c.snizenaSazbaDph, 12.0);
    QCOMPARE(CompanySettings().snizenaSazbaDph, 12.0);  // also where a database lacks the row
    QVERIFY(c.zaokrouhlitCelkem);
    QCOMPARE(c.symbolMeny, QString("Kč"));
    QCOMPARE(c.urovenHistorie, 2);
    QVERIFY(c.nacitatObrazky);
    // The default picture folder is built from the data folder and the company name set in init.
    QCOMPARE(c.ulozisteObrazku, m_folders->dataFolder() + "Dokumenty/FIRMA/OBRAZKY/");
    QVERIFY(c.nazev.isEmpty());
    QVERIFY(c.logo.isEmpty());
    // The settings dialog shows an empty prefix, 1 and 4 places for a company without a series.
    const NumberSeries series = readNumberSeries(s(), kOfferSeries);
    QCOMPARE(series.id, 0);
    QCOMPARE(series.prefix, QString());
    QCOMPARE(series.cislo, 1);
    QCOMPARE(series.pocetMist, 4);
}

// On write, a folder that begins with the writer's data folder (compared without regard to case)
// is stored with that prefix replaced by %DATAPATH%. On read, the token is expanded with the
// reader's data folder. For example, /SRV/Data/Dokumenty/FIRMA/OBRAZKY/ written with /srv/data/
// becomes %DATAPATH%Dokumenty/FIRMA/OBRAZKY/ and reads back under the reader's folder. A path that
// merely contains the data folder further in is kept verbatim, and a missing trailing slash is
// added on read.
void TestSettings::pictureFolderRoundTrip_data()
{
    QTest::addColumn<QString>("writerData");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("readerData");
    QTest::addColumn<QString>("read");
    QTest::newRow("data folder in other case") << "/srv/data/" << "/SRV/Data/Dokumenty/FIRMA/OBRAZKY/"
                                               << "%DATAPATH%Dokumenty/FIRMA/OBRAZKY/" << "/home/eva/kvindal/"
                                               << "/home/eva/kvindal/Dokumenty/FIRMA/OBRAZKY/";
    QTest::newRow("outside the data folder") << "/srv/data/" << "/mnt/obrazky/" << "/mnt/obrazky/"
                                             << "/home/eva/kvindal/" << "/mnt/obrazky/";
    QTest::newRow("data folder further in stays") << "/srv/data/" << "/mnt/srv/data/x/" << "/mnt/srv/data/x/"
                                                  << "/home/eva/" << "/mnt/srv/data/x/";
    QTest::newRow("trailing slash ensured") << "/srv/data/" << "/srv/data/OBR" << "%DATAPATH%OBR" << "/d/"
                                            << "/d/OBR/";
}

void TestSettings::pictureFolderRoundTrip()
{
    QFETCH(QString, writerData);
    QFETCH(QString, folder);
    QFETCH(QString, stored);
    QFETCH(QString, readerData);
    QFETCH(QString, read);
    s().dataFolder = writerData;
    CompanySettings c;
    c.ulozisteObrazku = folder;
    QVERIFY(writeCompanySettings(s(), c));
    // Key 16 of Nastaveni holds the picture folder.
    QCOMPARE(s().company.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 16").toString(), stored);
    s().dataFolder = readerData;
    QCOMPARE(readCompanySettings(s()).ulozisteObrazku, read);
}

// A stored value that does not convert reads as the key's default.
void TestSettings::storedValuesReadTolerantly_data()
{
    QTest::addColumn<QString>("table");  // Nastaveni or Uzivatelske (of user "ADAM")
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("expected");
    // Both decimal separators are accepted. Text that does not parse falls back to the default of
    // 21, and key 17 reads true even when stored as 0.
    QTest::newRow("VAT with comma") << "Nastaveni" << 13 << "21,5" << QVariant(21.5);
    QTest::newRow("VAT with point") << "Nastaveni" << 14 << "12.5" << QVariant(12.5);
    QTest::newRow("VAT in letters") << "Nastaveni" << 13 << "dvacet" << QVariant(21.0);
    QTest::newRow("rounding off") << "Nastaveni" << 15 << "0" << QVariant(false);
    QTest::newRow("rounding in letters") << "Nastaveni" << 15 << "ne" << QVariant(true);
    QTest::newRow("pictures on print forced") << "Nastaveni" << 17 << "0" << QVariant(true);
    QTest::newRow("history level basic") << "Nastaveni" << 19 << "1" << QVariant(1);
    // Level 1 is kept, but 7 lies outside the accepted levels and reads as the default of 2.
    QTest::newRow("history level out of range") << "Nastaveni" << 19 << "7" << QVariant(2);
    QTest::newRow("group panel width in letters") << "Uzivatelske" << 14 << "abc" << QVariant(161);
    // An empty stored value for key 29 reads as -1001.
    QTest::newRow("note row") << "Uzivatelske" << 29 << "" << QVariant(-1001);
    QTest::newRow("legend off") << "Uzivatelske" << 5 << "0" << QVariant(false);
    QTest::newRow("legend in letters") << "Uzivatelske" << 5 << "snad" << QVariant(true);
    QTest::newRow("backup folder") << "Uzivatelske" << 23 << "/zal/" << QVariant("/zal/");
}

void TestSettings::storedValuesReadTolerantly()
{
    QFETCH(QString, table);
    QFETCH(int, key);
    QFETCH(QString, stored);
    QFETCH(QVariant, expected);
    s().user.konfigurace = "ADAM";
    if (table == "Nastaveni") {
        // Deleting first leaves a single row for the key, so the read cannot pick up the
        // template's value instead of the planted one.
        put(s().company, "DELETE FROM Nastaveni WHERE IDHodnoty = :K", {{"K", key}});  // the template's row
        put(s().company, "INSERT INTO Nastaveni (IDHodnoty, Hodnota) VALUES (:K, :V)", {{"K", key}, {"V", stored}});
        const CompanySettings c = readCompanySettings(s());
        // A key missing from this map would give an invalid QVariant, and the comparison would
        // then fail rather than pass silently.
        const QMap<int, QVariant> read{{13, c.sazbaDph}, {14, c.snizenaSazbaDph}, {15, c.zaokrouhlitCelkem},
                                       {17, c.nacitatObrazky}, {19, c.urovenHistorie}};
        QCOMPARE(read.value(key), expected);
    } else {
        put(s().company, "INSERT INTO Uzivatelske (IDHodnoty, Hodnota, Konfigurace) VALUES (:K, :V, 'ADAM')",
            {{"K", key}, {"V", stored}});
        // Reads the rows whose Konfigurace matches the user set above.
        loadUserSettings(s());
        const UserSettings &u = s().userSettings;
        const QMap<int, QVariant> read{{14, u.cenikSirkaSkupin}, {29, u.poznamkyId}, {5, u.nabidkyLegenda},
                                       {23, u.zalohySlozka}};
        QCOMPARE(read.value(key), expected);
    }
}

void TestSettings::companySettingsSaveUpdatesInPlace()
{
    // A default-constructed CompanySettings is saved, so every key is written, not only the three
    // fields changed here.
    CompanySettings c;
    c.nazev = "Vodo-topo Novák";
    c.nacitatObrazky = false;
    c.urovenHistorie = 0;
    QVERIFY(writeCompanySettings(s(), c));
    c.nazev = "Vodo-topo Novák a syn";
    QVERIFY(writeCompanySettings(s(), c));
    QSqlQuery q = s().company.query("SELECT IDHodnoty, Popis, Hodnota FROM Nastaveni ORDER BY IDHodnoty");
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    // Two saves leave exactly one row for each key from 1 to 19, so the second save updated rows
    // rather than inserting them. Because of the ORDER BY, each row's index is its key minus one,
    // and the description column is filled in on write.
    QCOMPARE(rows.size(), 19);
    QCOMPARE(rows[0], QString("1|Firma - název|Vodo-topo Novák a syn"));
    // These expectations fix the stored encodings: key 15 holds 1 for true, while key 17 holds -1
    // when nacitatObrazky is false.
    QCOMPARE(rows[14], QString("15|Nabídky - zaokrouhlit cenu celkem|1"));
    QCOMPARE(rows[16], QString("17|Načítat obr. i při tisku nabídky|-1"));
    QCOMPARE(rows[18], QString("19|Hisotire akcí - úroveň logování|0"));
}

void TestSettings::decimalsInLocaleNotation()
{
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    CompanySettings c;
    c.sazbaDph = 21.5;
    const bool written = writeCompanySettings(s(), c);
    // The C locale is restored before any check, so a failing QVERIFY cannot leave Czech as the
    // default for later tests.
    QLocale::setDefault(QLocale::c());
    QVERIFY(written);
    // The Czech locale writes a decimal comma. The read below runs under the C locale and still
    // gets 21.5 because a comma is accepted.
    QCOMPARE(s().company.scalar("SELECT Hodnota FROM Nastaveni WHERE IDHodnoty = 13").toString(), QString("21,5"));
    QCOMPARE(readCompanySettings(s()).sazbaDph, 21.5);  // read on a station with another locale
}

// The dialog's save is one transaction: a failure in the middle leaves every table as it was.
void TestSettings::failedSaveChangesNothing()
{
    // The trigger makes every insert into ImgData fail. PostgreSQL needs a separate trigger
    // function; the other branch uses SQLite's RAISE(ABORT) form.
    if (TestServer::requested()) {
        put(s().company, "CREATE FUNCTION NoLogo() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'x'; END$$");
        put(s().company, "CREATE TRIGGER NoLogo BEFORE INSERT ON ImgData FOR EACH ROW EXECUTE FUNCTION NoLogo()");
    } else {
        put(s().company, "CREATE TRIGGER NoLogo BEFORE INSERT ON ImgData BEGIN SELECT RAISE(ABORT, 'x'); END");
    }
    QMap<QString, int> before;
    for (const char *table : {"Nastaveni", "Uzivatelske", "ImgData", "CisRady"})
        before[table] = s().company.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt();
    QCOMPARE(before["Nastaveni"], 2);  // the template's VAT rates
    SettingsFormValues shown = readSettingsForm(s());
    SettingsFormValues v = shown;
    v.company.nazev = "Nová firma";
    // A logo makes the save insert into ImgData, where the trigger aborts it. The name, series
    // prefix and purchase-price choice are written to the other tables in the same transaction and
    // must roll back with it.
    v.company.logo = "BM";
    v.series.prefix = "NB";
    v.nezobrazovatNC = true;
    QVERIFY(!saveSettingsForm(s(), v, shown, {true, true, true}));
    // Exactly one message is shown, naming the table whose insert failed.
    QCOMPARE(m_prompter.texts(),
             QStringList{"Při ukládání záznamu do \"ImgData\" došlo k chybě: metoda \"Execute\" selhala."});
    for (const char *table : {"Nastaveni", "Uzivatelske", "ImgData", "CisRady"})
        QCOMPARE(s().company.scalar(QString("SELECT count(*) FROM %1").arg(table)).toInt(), before[table]);
    // The session's derived state was not updated either: the title stays empty and purchase
    // prices stay shown.
    QVERIFY(s().companyTitle.isEmpty());
    QVERIFY(s().showPurchasePrices);
}

// The number is the prefix followed by the counter padded with zeros to PocetMist digits, with at
// most five zeros added and longer counters never cut. For example, 7 with 9 places gives X000007,
// not X000000007, and 123456 with 5 places stays whole.
void TestSettings::nextNumber_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("places");
    QTest::addColumn<int>("cislo");
    QTest::addColumn<QString>("number");
    QTest::newRow("five places") << "NB" << 5 << 42 << "NB00042";
    QTest::newRow("more digits than places") << "NB" << 5 << 123456 << "NB123456";
    QTest::newRow("three places") << "NB" << 3 << 7 << "NB007";
    QTest::newRow("exactly the places") << "NAB" << 4 << 1234 << "NAB1234";
    QTest::newRow("at most five zeros") << "X" << 9 << 7 << "X000007";
}

void TestSettings::nextNumber()
{
    QFETCH(QString, prefix);
    QFETCH(int, places);
    QFETCH(int, cislo);
    QFETCH(QString, number);
    put(s().company, "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES (:P, :C, :M, 'NB')",
        {{"P", prefix}, {"C", cislo}, {"M", places}});
    const std::optional<DocumentNumber> next = nextDocumentNumber(s(), "NB");
    QVERIFY(next);
    QCOMPARE(next->number, number);
    QCOMPARE(next->prefix, prefix);
    QCOMPARE(next->value, cislo);
    // Issuing a number advances the stored counter by exactly one.
    QCOMPARE(s().company.scalar("SELECT Cislo FROM CisRady").toInt(), cislo + 1);
}

void TestSettings::companyWithoutSeriesGivesNoNumber()
{
    // Only a series for module FA exists, so the NB request finds nothing.
    put(s().company, "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES ('FA', 5, 5, 'FA')");
    QVERIFY(!nextDocumentNumber(s(), "NB"));
    // No series is a quiet outcome: no message is shown and the FA counter is left untouched.
    QVERIFY(m_prompter.messages.isEmpty());
    QCOMPARE(s().company.scalar("SELECT Cislo FROM CisRady").toInt(), 5);
}

// Two stations (connections in two threads) issuing numbers at the same time.
void TestSettings::twoStationsNeverShareANumber()
{
    put(s().company, "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES ('NB', 1, 5, 'NB')");
    // The test's own connection stays closed while the stations work and is reopened only to read
    // the final counter.
    s().company.close();
    constexpr int perStation = 50;
    QStringList issued[2];
    QStringList errors[2];
    QSemaphore ready, go;
    // Each thread builds its own Session, prompter and progress, so no connection or message list
    // is shared between threads.
    auto station = [&](int index) {
        ScriptedPrompter prompter;
        SilentProgress progress;
        Session session(prompter, progress);
        TestServer::use(session);
        const bool opened = session.company.open(m_companyPath);
        // Released even when opening failed, so the main thread's acquire(2) cannot hang.
        ready.release();
        go.acquire();  // both stations start issuing together
        if (!opened) {
            errors[index] << session.company.lastError();
            return;
        }
        for (int i = 0; i < perStation; ++i)
            if (const auto next = nextDocumentNumber(session))
                issued[index] << next->number;
        // Any message the station showed is treated as an error by the final comparison.
        errors[index] = prompter.texts();
    };
    std::unique_ptr<QThread> threads[] = {std::unique_ptr<QThread>(QThread::create(station, 0)),
                                          std::unique_ptr<QThread>(QThread::create(station, 1))};
    for (auto &t : threads)
        t->start();
    // Waits until both stations have opened their connections, then lets both start at once.
    ready.acquire(2);
    go.release(2);
    for (auto &t : threads)
        QVERIFY(t->wait(60000));
    QCOMPARE(errors[0] + errors[1], QStringList());
    const QStringList all = issued[0] + issued[1];
    QCOMPARE(all.size(), 2 * perStation);
    // Converting to a set drops duplicates, so an unchanged size of 100 proves that every number
    // is distinct.
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), 2 * perStation);
    QVERIFY(s().company.open(m_companyPath));
    // Starting from 1, a total of 100 issued numbers leaves the counter at 101.
    QCOMPARE(s().company.scalar("SELECT Cislo FROM CisRady").toInt(), 1 + 2 * perStation);
}

// Staged: while one station has advanced the series but not yet committed, another station's
// request waits for it and then takes the following number (no failure, no repeat).
void TestSettings::secondStationWaitsForTheFirst()
{
    put(s().company, "INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES ('NB', 7, 5, 'NB')");
    std::optional<DocumentNumber> fromB;
    QStringList messagesB;
    std::unique_ptr<QThread> stationB;
    bool finishedEarly = false;
    // The hook receives the SQL of each statement on A's connection. It acts only on A's first
    // UPDATE CisRady, which runs inside A's unfinished transaction, and the stationB check keeps a
    // second thread from starting.
    s().company.setCompletionHook([&](const QString &sql) {
        if (stationB || !sql.startsWith("UPDATE CisRady"))
            return;
        stationB.reset(QThread::create([&] {
            ScriptedPrompter prompter;
            SilentProgress progress;
            Session other(prompter, progress);
            TestServer::use(other);
            // B's request needs the row that A has updated but not committed, so B blocks here
            // until A's transaction ends.
            if (other.company.open(m_companyPath))
                fromB = nextDocumentNumber(other);
            messagesB = prompter.texts();
        }));
        stationB->start();
        // This wait runs on A's thread, so A cannot commit during it. B finishing within the 300
        // ms would mean it did not wait for A.
        finishedEarly = stationB->wait(300);
    });
    const std::optional<DocumentNumber> fromA = nextDocumentNumber(s());
    // Cleared before the locals the hook captures by reference go out of scope.
    s().company.setCompletionHook({});
    QVERIFY(stationB && stationB->wait(20000));
    QVERIFY(!finishedEarly);
    QVERIFY(fromA && fromB);
    QCOMPARE(fromA->number, QString("NB00007"));
    QCOMPARE(fromB->number, QString("NB00008"));
    QCOMPARE(messagesB, QStringList());
    // The counter went from 7 to 9: A took 7, and B took 8 after A committed.
    QCOMPARE(s().company.scalar("SELECT Cislo FROM CisRady").toInt(), 9);
}

void TestSettings::usersKeepSeparateRows_data()
{
    QTest::addColumn<int>("store");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("popis");
    // The Memo store writes to UzivMemo and the Global store to the global database; key 2 has no
    // description, so Popis stays empty.
    QTest::newRow("company user store") << int(UserStore::Company) << 23 << "Uzivatelske"
                                        << "Uživatelská složka pro zálohy";
    QTest::newRow("key without description") << int(UserStore::Company) << 2 << "Uzivatelske" << "";
    QTest::newRow("long values") << int(UserStore::Memo) << 8 << "UzivMemo" << "Aktuální tiskový filtr ceníku";
    QTest::newRow("global user store") << int(UserStore::Global) << 9 << "Uzivatelske" << "Seznam nabídek - Width";
}

void TestSettings::usersKeepSeparateRows()
{
    QFETCH(int, store);
    QFETCH(int, key);
    QFETCH(QString, table);
    QFETCH(QString, popis);
    const auto st = UserStore(store);
    Database &db = st == UserStore::Global ? s().global : s().company;
    // A name with a double quote is a value like any other.
    const QStringList users = {"ADAM", "BE\"TA"};
    // A user without a row reads an empty string. The second save must rewrite that user's row
    // instead of adding another.
    for (const QString &user : users) {
        s().user.konfigurace = user;
        QCOMPARE(loadUserValue(s(), st, key), QString());
        QVERIFY(saveUserValue(s(), st, key, "první " + user));
        QVERIFY(saveUserValue(s(), st, key, "druhá " + user));  // updates the row
    }
    for (const QString &user : users) {
        s().user.konfigurace = user;
        QCOMPARE(loadUserValue(s(), st, key), "druhá " + user);
    }
    // Ordering by ID gives insertion order, ADAM first. Exactly two rows prove one row per user,
    // even with a double quote in a name.
    QSqlQuery q = db.query(QString("SELECT Konfigurace, Popis, IDHodnoty FROM %1 ORDER BY ID").arg(table));
    QStringList rows;
    while (q.next())
        rows << q.value(0).toString() + "|" + q.value(1).toString() + "|" + q.value(2).toString();
    QCOMPARE(rows, (QStringList{"ADAM|" + popis + "|" + QString::number(key),
                                "BE\"TA|" + popis + "|" + QString::number(key)}));
}

void TestSettings::userSettingsSurviveExitAndOpening()
{
    s().user.konfigurace = "ADAM";
    // A reference to the session's member, so after the reassignment below it shows the freshly
    // loaded values.
    UserSettings &u = s().userSettings;
    u.nabidkyLegenda = false;
    u.cenikList = 3;
    u.adresarSort = "ICO";
    u.cenikSirkaSkupin = 200;
    u.zalohySlozka = "/zalohy/";
    u.poznamkyId = 12;
    u.soucetOznRozpis = true;
    u.memo[MemoKey::NabidkyGrid] = "Celkem;116\nDoklad;77\n";
    u.memo[MemoKey::CenikRadkySkupin] = "1=5";
    QVERIFY(saveUserSettings(s()));
    // These counts cover every stored value, including fields left at their defaults, not only the
    // ones changed above.
    QCOMPARE(s().company.scalar("SELECT count(*) FROM Uzivatelske").toInt(), 18);
    QCOMPARE(s().company.scalar("SELECT count(*) FROM UzivMemo").toInt(), 7);

    s().userSettings = UserSettings();
    loadUserSettings(s());
    QVERIFY(!u.nabidkyLegenda);
    QCOMPARE(u.cenikList, 3);
    QCOMPARE(u.adresarSort, QString("ICO"));
    // Never set in this test, yet it comes back as the default DOKLAD that was saved with the
    // rest.
    QCOMPARE(u.nabidkySort, QString("DOKLAD"));
    QCOMPARE(u.cenikSirkaSkupin, 200);
    QCOMPARE(u.zalohySlozka, QString("/zalohy/"));
    QCOMPARE(u.poznamkyId, 12);
    QVERIFY(u.soucetOznRozpis);
    QCOMPARE(u.memo.value(MemoKey::NabidkyGrid), QString("Celkem;116\nDoklad;77\n"));
    QCOMPARE(u.memo.value(MemoKey::CenikRadkySkupin), QString("1=5"));

    // Another user of the same company starts from the defaults.
    s().user.konfigurace = "BETA";
    loadUserSettings(s());
    QVERIFY(u.nabidkyLegenda);
    QCOMPARE(u.adresarSort, QString("NAZEV"));
    QCOMPARE(u.memo.value(MemoKey::NabidkyGrid), QString());
}

void TestSettings::purchasePriceVisibility_data()
{
    QTest::addColumn<QString>("stored");  // key 22 "nezobrazovat NC"
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("shown");
    // An empty stored value means nothing is saved. Purchase prices are hidden either by a stored
    // -1 or by the missing right.
    QTest::newRow("default") << "" << true << true;
    QTest::newRow("hidden by the user") << "-1" << true << false;
    QTest::newRow("without the right") << "0" << false << false;
}

void TestSettings::purchasePriceVisibility()
{
    QFETCH(QString, stored);
    QFETCH(bool, right);
    QFETCH(bool, shown);
    s().user.konfigurace = "ADAM";
    s().user.yesNo[size_t(Permission::NakupniCeny)] = right;
    if (!stored.isEmpty())
        QVERIFY(saveUserValue(s(), UserStore::Company, UserKey::NezobrazovatNC, stored));
    // The template has only keys 13 and 14, so inserting key 1 adds the company name that becomes
    // companyTitle.
    put(s().company, "INSERT INTO Nastaveni (IDHodnoty, Hodnota) VALUES (1, 'Vodo-topo')");
    loadCompanySettings(s());
    QCOMPARE(s().showPurchasePrices, shown);
    QCOMPARE(s().companyTitle, QString("Vodo-topo"));
}

void TestSettings::windowGeometryRoundTrip()
{
    s().user.konfigurace = "ADAM";
    // The fields are given in the order left, top, height, width, maximized, as the checks after
    // the reload show.
    s().windowGeometry[size_t(AppWindow::OfferList)] = {10, 20, 300, 400, false};
    QVERIFY(saveWindowGeometries(s()));
    // Positions never known are not written, so those windows keep opening maximised.
    QCOMPARE(s().global.scalar("SELECT count(*) FROM Uzivatelske").toInt(), 5 + 3);
    QCOMPARE(s().global.scalar("SELECT Popis FROM Uzivatelske WHERE IDHodnoty = 8").toString(),
             QString("Seznam nabídek - Height"));
    // Key 6 holds the left edge of the offer list, as the check on list.left shows.
    put(s().global, "UPDATE Uzivatelske SET Hodnota = 'x' WHERE IDHodnoty = 6");

    // Cleared so that each value checked below must come from the global database.
    s().windowGeometry = {};
    loadWindowGeometries(s());
    const WindowGeometry &list = s().windowGeometry[size_t(AppWindow::OfferList)];
    QVERIFY(!list.left);  // a value that does not convert leaves the property alone
    QCOMPARE(list.top, 20);
    QCOMPARE(list.height, 300);
    QCOMPARE(list.width, 400);
    QVERIFY(!list.maximized);
    const WindowGeometry &card = s().windowGeometry[size_t(AppWindow::OfferCard)];
    // The offer card was never saved, so its edges stay zero and it opens maximised.
    QVERIFY(!card.left && !card.width);
    QVERIFY(card.maximized);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
