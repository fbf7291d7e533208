#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

class TestCli : public QObject
{
    Q_OBJECT
private slots:
    void initAndInfoInEmptyFolder();
    void offerPdf();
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

void TestCli::offerPdf()
{
    TestFolders folders;
    QVERIFY(QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), folders.programFolder() + "efrprint"));
    const QStringList where = {"--program-folder", folders.programFolder(), "--data-folder", folders.dataFolder()};
    int code = -1;
    QString out = cli(where + QStringList{"init"}, &code);
    QVERIFY2(code == 0, qPrintable(out));

    const QString pdf = folders.root() + "/nabídka 1.pdf";
    out = cli(where + QStringList{"offer", "pdf", "NB00001", pdf}, &code);
    QVERIFY2(code == 0 && QFileInfo(pdf).size() > 0, qPrintable(out));
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(30000));
    const QString content = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(content.contains("NB00001") && content.contains("Cenová nabídka"), qPrintable(content.left(400)));

    out = cli(where + QStringList{"offer", "pdf", "NB99999", pdf}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("Nabídka NB99999 neexistuje."), qPrintable(out));

    // A runner that crashes: non-zero exit with the reason, no PDF.
    QVERIFY(QFile::remove(folders.programFolder() + "efrprint"));
    QFile runner(folders.programFolder() + "efrprint");
    QVERIFY(runner.open(QIODevice::WriteOnly));
    runner.write("#!/bin/sh\nkill -SEGV $$\n");
    runner.close();
    QVERIFY(runner.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QFile::remove(pdf);
    out = cli(where + QStringList{"offer", "pdf", "NB00001", pdf}, &code);
    QCOMPARE(code, 1);
    QVERIFY2(out.contains("byl neočekávaně ukončen, sestava nebyla vytvořena."), qPrintable(out));
    QVERIFY(!QFileInfo::exists(pdf));
}
