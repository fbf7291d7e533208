/*
 * Runs the command-line tool's offer and address XML exports as a child process and checks the
 * exit code, the printed path, the file's well-formedness under xmllint, and which element texts
 * appear in which order. Each row names an element and its expected texts, either literally or as
 * a query after '*'. That query runs against the demonstration company, so the expected order
 * comes from the database. Rows that fail must leave no file behind.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/db/Database.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// kvindal-cli offer xml | address xml, as a script handing offers and customers to accounting
// software would run them; every file written is read back by xmllint.
class TestCliXmlExport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void commands_data();
    void commands();

private:
    int cli(const QStringList &args, QString *output = nullptr);
    std::unique_ptr<TestFolders> m_folders;
};

// Works like the transfer tests' runner: the test's folders come first, and a process that does
// not exit normally yields -1.
int TestCliXmlExport::cli(const QStringList &args, QString *output)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"),
            QStringList{"--program-folder", m_folders->programFolder(), "--data-folder", m_folders->dataFolder()} + args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

void TestCliXmlExport::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_folders = std::make_unique<TestFolders>();
    QVERIFY(TestServer::prepareCommandLine(m_folders->programFolder()));
    QCOMPARE(cli({"init"}), 0);
}

void TestCliXmlExport::commands_data()
{
    QTest::addColumn<QStringList>("args");  // "@" stands for the export file
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("element");   // the element whose texts are listed
    QTest::addColumn<QStringList>("texts"); // "*" : every row of the table in the given order
    QTest::newRow("named offers in the order named")
        << QStringList{"offer", "xml", "@", "NB00002", "NB00001"} << 0 << "Doklad" << QStringList{"NB00002", "NB00001"};
    QTest::newRow("all offers from the last to the first")
        << QStringList{"offer", "xml", "@"} << 0 << "Doklad" << QStringList{"*SELECT Doklad FROM Nabidky ORDER BY Doklad DESC"};
    // '@/new/a.xml' names a file in a folder that does not exist yet; exit code 0 means the export
    // created it.
    QTest::newRow("all companies in list order")
        << QStringList{"address", "xml", "@/new/a.xml"} << 0 << "ID"
        << QStringList{"*SELECT ID FROM Adresar ORDER BY Nazev COLLATE CZECH, ID"};
    QTest::newRow("unknown offer") << QStringList{"offer", "xml", "@", "NB99999"} << 1 << "" << QStringList{};
    QTest::newRow("unknown company") << QStringList{"address", "xml", "@", "--company", "NIC"} << 1 << "" << QStringList{};
    // An offer number given to the address export is a usage error, 2.
    QTest::newRow("numbers with addresses") << QStringList{"address", "xml", "@", "NB00001"} << 2 << "" << QStringList{};
    QTest::newRow("no file") << QStringList{"offer", "xml"} << 2 << "" << QStringList{};
}

void TestCliXmlExport::commands()
{
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    QFETCH(QString, element);
    QFETCH(QStringList, texts);
    // When no argument starts with '@' (the 'no file' row), the checked file stays at this
    // default, which must then not exist.
    const QString base = m_folders->root() + "/export.xml";
    QString file = base;
    for (QString &a : args) {
        if (a.startsWith('@')) {
            // '@' alone maps to export.xml in the root, and '@/x' maps to the root + '/x'; the
            // last such argument is the file checked.
            a = m_folders->root() + (a == "@" ? "/export.xml" : a.mid(1));
            file = a;
        }
    }
    QString out;
    QCOMPARE(cli(args, &out), exitCode);
    // A failing export must not leave even a partial file.
    if (exitCode != 0) {
        QVERIFY(!QFileInfo::exists(file));
        return;
    }
    // On success the tool prints only the path of the file it wrote.
    QCOMPARE(out.trimmed(), file);
    // xmllint --noout prints nothing for a well-formed file and exits with 0; its error output
    // becomes the failure message.
    QProcess lint;
    lint.start("xmllint", {"--noout", file});
    QVERIFY(lint.waitForFinished(30000));
    QVERIFY2(lint.exitCode() == 0, lint.readAllStandardError().constData());

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString xml = QString::fromLatin1(f.readAll());
    QStringList found;
    // Counts only elements that start a CRLF line indented by exactly six spaces, so elements of
    // that name at other depths are not counted. For example, '\r\n      <Doklad>NB00002</Doklad>'
    // yields NB00002.
    const QRegularExpression re("\r\n {6}<" + element + ">([^<]*)</" + element + ">");
    for (auto it = re.globalMatch(xml); it.hasNext();)
        found << it.next().captured(1);
    // texts.value(0) is empty for an empty list, so rows without texts never take this branch.
    if (texts.value(0).startsWith('*')) {
        Database demo("demo");
        TestServer::use(demo);
        QVERIFY(demo.open(m_folders->dataFolder() + "DEMO.MDB"));
        QSqlQuery q = demo.prepare(texts.first().mid(1));
        QVERIFY(q.exec());
        // The query's rows replace the '*' entry, so found is compared with the database's own
        // order.
        texts.clear();
        while (q.next())
            texts << q.value(0).toString();
    }
    QCOMPARE(found, texts);
}

QTEST_GUILESS_MAIN(TestCliXmlExport)
#include "tst_clixmlexport.moc"
