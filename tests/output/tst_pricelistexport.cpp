// The print form in export mode (modules 102 and 103): the checks and questions before a workbook
// is written, the export file remembered per module, preview refused, templates opened for editing.
#include "OutputFixture.h"
#include "TestServer.h"
#include "core/settings/Settings.h"
#include "output/DefaultProgram.h"
#include "output/ui/PrintDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace output;

class TestPriceListExport : public QObject
{
    Q_OBJECT
private slots:
    // Rows are skipped when the test server is not available; otherwise each row gets a fresh
    // fixture and an existing export folder.
    void init();
    void cleanup() { f.reset(); }

    void exportChecks_data();
    void exportChecks();
    void exportModeForm();
    void editTemplate_data();
    void editTemplate();

private:
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
    ScriptedPrompter &prompter() { return f->t.prompter; }
    // The trailing slash lets "@" in the test data be replaced by a folder prefix and still give
    // valid paths.
    QString out() const { return f->t.folders.root() + QStringLiteral("/export/"); }
};

void TestPriceListExport::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f.emplace();
    QVERIFY(f->opened);
    QDir().mkpath(out());
}

// Every row ends without a workbook, and the shown messages are compared in order, as prefixes. A
// Yes to "create folder" leads on to the template check. Only a missing built-in template adds the
// reinstall hint.
void TestPriceListExport::exportChecks_data()
{
    QTest::addColumn<QString>("file");        // "@" stands for the export folder
    QTest::addColumn<bool>("builtIn");        // _CENSK, else the user template MOJE
    QTest::addColumn<QString>("templateBytes");  // written as PRINT/<name>.xlsx unless empty
    QTest::addColumn<bool>("existing");       // the export file exists already
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QStringList>("messages");   // "@" and "#" (the template) are replaced
    QTest::addColumn<bool>("folderMade");

    const QString folderMessage = QStringLiteral(
        "Musíte zadat název složky, do které se má soubor exportovat (pro výběr použijte tlačítko \"tři tečky\").");
    QTest::newRow("no name") << QStringLiteral("   ") << true << QString() << false << QList<bool>{}
                             << QStringList{QStringLiteral("Musíte zadat název exportního souboru.")} << false;
    QTest::newRow("no folder") << QStringLiteral("cenik.xlsx") << true << QString() << false << QList<bool>{}
                               << QStringList{folderMessage} << false;
    QTest::newRow("missing folder, not made") << QStringLiteral("@nova/cenik.xlsx") << true << QString() << false
                                              << QList<bool>{false}
                                              << QStringList{QStringLiteral("Složka pro export \"@nova\" neexistuje. Chcete ji vytvořit?")}
                                              << false;
    QTest::newRow("missing folder made, built-in template missing")
        << QStringLiteral("@nova/cenik.xlsx") << true << QString() << false << QList<bool>{true}
        << QStringList{QStringLiteral("Složka pro export \"@nova\" neexistuje. Chcete ji vytvořit?"),
                       QStringLiteral("Převodní šablona - soubor \"#\" neexistuje.\n\nProveďte reinstalaci programu.")}
        << true;
    QTest::newRow("user template missing") << QStringLiteral("@cenik.xlsx") << false << QString() << false << QList<bool>{}
                                           << QStringList{QStringLiteral("Převodní šablona - soubor \"#\" neexistuje.")} << false;
    QTest::newRow("existing file kept on No") << QStringLiteral("@cenik.xlsx") << true << QStringLiteral("PK") << true
                                              << QList<bool>{false}
                                              << QStringList{QStringLiteral("Soubor \"@cenik.xlsx\" již existuje, chcete ho přepsat ?")}
                                              << false;
    QTest::newRow("broken template: error, no file left")
        << QStringLiteral("@cenik.xlsx") << true << QStringLiteral("not a workbook") << true << QList<bool>{true}
        << QStringList{QStringLiteral("Soubor \"@cenik.xlsx\" již existuje, chcete ho přepsat ?"),
                       QStringLiteral("Při exportu sestavy došlo k následující chybě: \"")}
        << false;
}

void TestPriceListExport::exportChecks()
{
    QFETCH(QString, file);
    QFETCH(bool, builtIn);
    QFETCH(QString, templateBytes);
    QFETCH(bool, existing);
    QFETCH(QList<bool>, answers);
    QFETCH(QStringList, messages);
    QFETCH(bool, folderMade);

    // The built-in row uses the first built-in report of the export module. The user row is a
    // report whose template file is MOJE.
    const ReportRow report = builtIn ? builtInReports(ModuleCenikSeSkupinamiExport).first()
                                     : ReportRow{false, QStringLiteral("Moje"), QStringLiteral("MOJE"), {}, 1};
    // The template is looked up as printFolder plus the report's file name plus ".xlsx".
    const QString templatePath = s().printFolder + report.Soubor + QStringLiteral(".xlsx");
    if (!templateBytes.isEmpty()) {
        QFile t(templatePath);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(templateBytes.toUtf8());
    }
    file.replace(QLatin1Char('@'), out());
    if (existing) {
        QFile e(file);
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write("old");
    }
    prompter().answers = answers;
    int opened = 0;
    // The opener lambda counts launches. No row may reach it, because no row ends with a written
    // workbook.
    const bool done = exportToWorkbook(s(), report, DotNetDataSet(QStringLiteral("ReportDataset")), file,
                                       [&](const QString &) { ++opened; return true; });
    QVERIFY(!done);
    QCOMPARE(opened, 0);
    QStringList shown = prompter().texts();
    for (QString &m : messages) {
        m.replace(QLatin1Char('@'), out());
        m.replace(QLatin1Char('#'), templatePath);
    }
    // The same number of messages, and no extra questions, must be shown.
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < messages.size(); ++i)
        QVERIFY2(shown[i].startsWith(messages[i]), qPrintable(shown[i]));
    // The "nova" folder exists only in the row that answered Yes to creating it.
    QCOMPARE(QFileInfo(out() + QStringLiteral("nova")).isDir(), folderMade);
    if (existing)  // kept on No; never a half-written file after a failure
        QCOMPARE(QFileInfo::exists(file), answers == QList<bool>{false});
    if (!templateBytes.isEmpty())
        QVERIFY(QFileInfo::exists(templatePath));
}

void TestPriceListExport::exportModeForm()
{
    // A value stored under key 31 must appear as the export file when the form opens.
    QVERIFY(saveUserValue(s(), UserStore::Company, 31, out() + QStringLiteral("minule.xlsx")));
    PrintSource source;
    source.module = ModuleCenikSeSkupinamiExport;
    source.priceList = std::make_shared<DotNetDataSet>(QStringLiteral("ReportDataset"));
    {
        PrintDialog form(s(), source);
        QCOMPARE(form.exportFileEdit()->text(), out() + QStringLiteral("minule.xlsx"));
        QStringList files;
        for (const ReportRow &r : form.reports())
            files << r.Soubor;
        // In export mode the form lists exactly these seven built-in reports, in this order.
        QCOMPARE(files, (QStringList{"_CENSK", "_CENSKP", "_CENSKP2", "_CEND4SK", "_CEND4SKP", "_CEND6SK", "_CEND6SKP"}));
        bool printShown = false, exportShown = false;
        for (QPushButton *b : form.findChildren<QPushButton *>()) {
            // isHidden is used because the form is never shown, so isVisible would be false for
            // every button.
            printShown |= b->text() == QStringLiteral("&Tisk") && !b->isHidden();
            exportShown |= b->text() == QStringLiteral("&Export") && !b->isHidden();
        }
        QVERIFY(!printShown && exportShown);
        form.preview();
        // Preview in export mode shows one message and nothing else.
        QCOMPARE(prompter().texts(), QStringList{kPreviewOnlyWhenPrinting});
        // The blanks around the name must be trimmed before the value is stored.
        form.exportFileEdit()->setText(QStringLiteral("  ") + out() + QStringLiteral("nove.xlsx "));
        form.reject();
    }
    // The export file is stored on closing, also after a cancel.
    QCOMPARE(loadUserValue(s(), UserStore::Company, 31), out() + QStringLiteral("nove.xlsx"));
    // Key 33 stays empty, so closing writes only under key 31.
    QCOMPARE(loadUserValue(s(), UserStore::Company, 33), QString());
}

// Built-in templates are refused unless builder mode is on. When the opener reports no program,
// the message follows the attempt, so one path is still recorded. A missing template is reported
// without any attempt to open it.
void TestPriceListExport::editTemplate_data()
{
    QTest::addColumn<bool>("builtIn");
    QTest::addColumn<bool>("builderMode");
    QTest::addColumn<bool>("templateExists");
    QTest::addColumn<bool>("programFound");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("opened");

    QTest::newRow("built-in refused") << true << false << true << true
                                      << QStringLiteral("Tato sestava je součástí programu a nelze ji editovat přímo") << 0;
    QTest::newRow("built-in in builder mode") << true << true << true << true << QString() << 1;
    QTest::newRow("user template opened") << false << false << true << true << QString() << 1;
    QTest::newRow("no spreadsheet program") << false << false << true << false << noSpreadsheetProgramText() << 1;
    QTest::newRow("template missing") << false << false << false << true << QStringLiteral("Převodní šablona - soubor \"") << 0;
}

void TestPriceListExport::editTemplate()
{
    QFETCH(bool, builtIn);
    QFETCH(bool, builderMode);
    QFETCH(bool, templateExists);
    QFETCH(bool, programFound);
    QFETCH(QString, message);
    QFETCH(int, opened);

    // Set before the form is built, since the form reads the session when it is created.
    s().builderMode = builderMode;
    // The export module gets one user report, MOJE, next to its built-in ones.
    QVERIFY(saveUserReports(s(), ModuleCenikBezSkupinExport, {ReportRow{false, QStringLiteral("Moje"), QStringLiteral("MOJE"), {}, 1}}));
    const QString soubor = builtIn ? QStringLiteral("_CEN") : QStringLiteral("MOJE");
    if (templateExists) {
        // Opening for writing creates an empty file; the test needs only that it exists.
        QFile t(s().printFolder + soubor + QStringLiteral(".xlsx"));
        QVERIFY(t.open(QIODevice::WriteOnly));
    }
    PrintSource source;
    source.module = ModuleCenikBezSkupinExport;
    PrintDialog form(s(), source);
    QStringList openedPaths;
    // Replaces the real program launch: it records each path and reports programFound as the
    // launch result.
    form.setFileOpener([&](const QString &path) { openedPaths << path; return programFound; });
    // Selects the list row whose report uses the chosen template file; if none matches, the
    // selection is left unchanged.
    for (int i = 0; i < form.reports().size(); ++i)
        if (form.reports()[i].Soubor == soubor)
            form.reportList()->setCurrentItem(form.reportList()->topLevelItem(i));
    form.editReport();
    QCOMPARE(openedPaths.size(), opened);
    if (opened)
        QCOMPARE(openedPaths.first(), s().printFolder + soubor + QStringLiteral(".xlsx"));
    if (message.isEmpty())
        QVERIFY(prompter().messages.isEmpty());
    else
        QVERIFY2(prompter().last().startsWith(message), qPrintable(prompter().last()));
}

QTEST_MAIN(TestPriceListExport)
#include "tst_pricelistexport.moc"
