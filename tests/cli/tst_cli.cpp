#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initAndInfoInEmptyFolder();
};

static QString cli(const QStringList &args, int *exitCode)
{
    QProcess p;
    p.start(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindal-cli"), args);
    p.waitForFinished(60000);
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

void TestCli::initAndInfoInEmptyFolder()
{
    TestFolders folders;
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.root() + "/nova"};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY(QFileInfo::exists(folders.root() + "/nova/Global.MDB"));
    QVERIFY(QFileInfo::exists(folders.root() + "/nova/DEMO.MDB"));
    QVERIFY(QFileInfo::exists(folders.programFolder() + "Run.ini"));

    // Without --data-folder the recorded folder is used.
    out = cli({"--program-folder", folders.programFolder(), "info"}, &code);
    QVERIFY2(code == 0, qPrintable(out));
    QVERIFY2(out.contains("Datová složka: " + folders.root() + "/nova/"), qPrintable(out));
    QVERIFY2(out.contains("Global.MDB: verze 5"), qPrintable(out));
    QVERIFY2(out.contains("DEMO: verze 10, "), qPrintable(out));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
