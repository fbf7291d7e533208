// Opening a workbook with the desktop's default program: xdg-open gets the file as one argument
// (no shell), and a desktop without a program for the type gives the spreadsheet messages.
// xdg-open and xdg-mime are stand-in scripts on a PATH of the test's own.
#include "output/DefaultProgram.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace output;

// Every row runs with PATH set to the temporary bin folder alone, so xdg-open and xdg-mime resolve
// only to the scripts written there.
class TestDefaultProgram : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void open_data();
    void open();

private:
    void script(const QString &name, const QString &body);
    QTemporaryDir m_dir;
    QByteArray m_path;
};

// The owner's execute bit lets a PATH lookup run the written script.
void TestDefaultProgram::script(const QString &name, const QString &body)
{
    QFile f(m_dir.filePath(QStringLiteral("bin/") + name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body.toUtf8() + "\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void TestDefaultProgram::init()
{
    // Saved so that cleanup() restores the real PATH after each row.
    m_path = qgetenv("PATH");
    QDir(m_dir.path()).mkpath(QStringLiteral("bin"));
    // The temporary folder lives across rows, so the scripts and log of the previous row are
    // removed first.
    QFile::remove(m_dir.filePath(QStringLiteral("bin/xdg-open")));
    QFile::remove(m_dir.filePath(QStringLiteral("bin/xdg-mime")));
    QFile::remove(m_dir.filePath(QStringLiteral("opened.txt")));
    // PATH is replaced, not extended, so no xdg-open or xdg-mime of the system can answer.
    qputenv("PATH", QFile::encodeName(m_dir.filePath(QStringLiteral("bin"))));
}

void TestDefaultProgram::cleanup() { qputenv("PATH", m_path); }

void TestDefaultProgram::open_data()
{
    QTest::addColumn<bool>("xdgOpen");
    QTest::addColumn<QString>("associated");  // what xdg-mime answers; "-" no xdg-mime at all
    QTest::addColumn<bool>("opened");
    QTest::newRow("associated program") << true << "libreoffice-calc.desktop" << true;
    QTest::newRow("no xdg-mime: xdg-open decides") << true << "-" << true;
    QTest::newRow("nothing associated") << true << "" << false;
    QTest::newRow("no xdg-open") << false << "libreoffice-calc.desktop" << false;
}

void TestDefaultProgram::open()
{
    QFETCH(bool, xdgOpen);
    QFETCH(QString, associated);
    QFETCH(bool, opened);
    const QString log = m_dir.filePath(QStringLiteral("opened.txt"));
    if (xdgOpen)
        script(QStringLiteral("xdg-open"), QStringLiteral("for a in \"$@\"; do echo \"[$a]\" >> '%1'; done").arg(log));
    if (associated != u"-")
        script(QStringLiteral("xdg-mime"), QStringLiteral("[ \"$3\" = application/vnd.openxmlformats-officedocument.spreadsheetml.sheet ] && echo '%1'").arg(associated));

    // A name that a shell would split and run.
    const QString file = m_dir.filePath(QStringLiteral("Ceník; touch pwned $(id).xlsx"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray::fromHex("504b0304"));
    f.close();

    ScriptedPrompter edit, shown;
    // Each entry point gets its own prompter, so the messages of each are checked alone.
    QCOMPARE(editWorkbookTemplate(file, edit), opened);
    QCOMPARE(showExportedWorkbook(file, shown), opened);
    if (opened) {
        QVERIFY(edit.messages.isEmpty() && shown.messages.isEmpty());
        // The opener may finish after the call returns, so this polls until both entries are
        // there; each one is the UTF-8 path plus '[', ']' and a newline, 3 bytes.
        QTRY_VERIFY(QFileInfo(log).size() >= 2 * (file.toUtf8().size() + 3));
        QFile l(log);
        QVERIFY(l.open(QIODevice::ReadOnly));
        // Exactly two lines, each holding the whole path, so each call passed the name as one
        // argument.
        QCOMPARE(QString::fromUtf8(l.readAll()), QStringLiteral("[%1]\n[%1]\n").arg(file));
        QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("pwned"))));
    } else {
        QCOMPARE(edit.texts(), QStringList{noSpreadsheetProgramText()});
        QCOMPARE(edit.messages.first().kind, Prompter::Kind::Warning);
        QCOMPARE(shown.texts(), QStringList{noProgramForWorkbookText(file)});
        QCOMPARE(shown.messages.first().kind, Prompter::Kind::Information);
        // No log file means xdg-open never ran.
        QVERIFY(!QFileInfo::exists(log));
    }
}

QTEST_GUILESS_MAIN(TestDefaultProgram)
#include "tst_defaultprogram.moc"
