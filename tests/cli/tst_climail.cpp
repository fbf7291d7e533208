// kvindal-cli offer mail --smtp: the offer sent at once over the SMTP server of the e-mail
// settings (a fake server on 127.0.0.1 in this process), and the settings that are refused before
// anything is sent.
#include "../output/FakeSmtpServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QtTest>

class TestCliMail : public QObject
{
    Q_OBJECT
private slots:
    void offerMailSmtp_data();
    void offerMailSmtp();
};

// Each row gives the Konfigurace that the settings rows are stored under and that is passed as
// --profile when not empty, the SMTP user to store, the exit code, and a text that must appear in
// stdout and stderr taken together.
void TestCliMail::offerMailSmtp_data()
{
    QTest::addColumn<QString>("profile");   // Konfigurace of the stored settings and of --profile
    QTest::addColumn<QString>("user");      // SMTP user; with no encryption it is refused
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    QTest::newRow("sent") << "" << "" << 0 << "Nabídka NB00001 odeslána přes server SMTP na adresu jan@odberatel.example.";
    QTest::newRow("profile named") << "ADAM" << "" << 0 << "odeslána přes server SMTP";
    QTest::newRow("password without encryption refused") << "" << "jana" << 1
                                                         << "Přihlášení k serveru SMTP je možné jen přes šifrované spojení";
}

void TestCliMail::offerMailSmtp()
{
    QFETCH(QString, profile);
    QFETCH(QString, user);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    TestFolders folders;
    // efrprint from the build directory is linked into the test's program folder, next to what
    // init then creates there.
    QVERIFY(QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), folders.programFolder() + "efrprint"));
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    QProcess init;
    init.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), where + QStringList{"init"});
    QVERIFY(init.waitForFinished(60000) && init.exitCode() == 0);

    // begin() returns the port the fake server listens on; the settings below store it so that
    // kvindal-cli connects to this process.
    FakeSmtpServer server({});
    const quint16 port = server.begin();
    {
        Database db("settings");
        QVERIFY(db.open(folders.dataFolder() + "DEMO.MDB"));
        // Six rows under keys 61 to 66, all with the row's Konfigurace: 62 and 63 point at the
        // fake server, 65 takes the user column, and 66 is the address the server must later see
        // in MAIL FROM.
        const QList<std::pair<int, QString>> values = {{61, "-1"}, {62, "127.0.0.1"}, {63, QString::number(port)},
                                                       {64, "0"}, {65, user}, {66, "nabidky@firma.example"}};
        for (const auto &[key, value] : values)
            QVERIFY(db.exec("INSERT INTO Uzivatelske (IDHodnoty, Hodnota, Konfigurace) VALUES (:K, :H, :C)",
                            {{"K", key}, {"H", value}, {"C", profile}}));
    }
    QProcess p;
    QStringList args = where + QStringList{"offer", "mail", "NB00001", "--to", "jan@odberatel.example", "--smtp"};
    if (!profile.isEmpty())
        args << "--profile" << profile;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    // Closing stdin makes any read from the console get end of input, so the child can't wait for
    // typing.
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QVERIFY2(p.exitCode() == exitCode, qPrintable(out));
    QVERIFY2(out.contains(said), qPrintable(out));
    if (exitCode != 0) {
        // Nobody came: let the server's wait end.
        QTcpSocket poke;
        poke.connectToHost(QHostAddress::LocalHost, port);
        poke.waitForConnected(2000);
        poke.abort();
    }
    server.wait();
    // A finished DATA phase must happen exactly for the rows that expect success, and never on a
    // refusal.
    QCOMPARE(server.log.dataComplete, exitCode == 0);
    if (exitCode == 0) {
        QVERIFY(server.log.commands.contains("MAIL FROM:<nabidky@firma.example>"));
        QVERIFY(server.log.commands.contains("RCPT TO:<jan@odberatel.example>"));
        QVERIFY(server.log.data.contains("Content-Disposition: attachment; filename=\"nabidka.pdf\""));
    }
}

QTEST_GUILESS_MAIN(TestCliMail)
#include "tst_climail.moc"
