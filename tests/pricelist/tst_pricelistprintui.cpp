// "Tisk - export ceníku" and its saved-settings chooser: the checks of OK, the module the print
// form opens with, cancel during the build, the last settings, saving under a name and the chooser's
// rename and delete.
#include "PriceListFixture.h"
#include "output/DotNetDataSet.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/PriceListPrintDialog.h"
#include "pricelist/ui/PrintSettingsChooser.h"

#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace pricelist;

namespace {

class CancellingProgress : public SilentProgress
{
public:
    // With cancelAll set, every query first raises the cancel flag, so the first check during a
    // build stops it. Otherwise it only reports the flag Progress already holds.
    bool cancelRequested() override
    {
        if (cancelAll)
            requestCancel();
        return Progress::cancelRequested();
    }
    bool cancelAll = false;
};

// Records what the form opener received: the module, the data set's table names and how many times
// it was called.
struct Opened
{
    int module = 0;
    QStringList tables;
    int calls = 0;
};

} // namespace

class TestPriceListPrintUi : public QObject
{
    Q_OBJECT
private slots:
    void init();

    void okChecks_data();
    void okChecks();
    void modules_data();
    void modules();
    void cancelDuringBuild();
    void lastSettingsApplied();
    void saveUnderNames();
    void standardAsksFirst();
    void chooserRenameAndDelete();

private:
    void tickSheet(PriceListPrintDialog &d, qint64 id);
    std::unique_ptr<PriceListFixture> f;
    // QtTest reuses one test object for all test functions, so init resets this member.
    CancellingProgress progress;
    qint64 sheetA = 0, sheetB = 0, groupA = 0;
};

void TestPriceListPrintUi::init()
{
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
    // The three tables are emptied so the print data holds only the rows added below. modules then
    // expects exactly one item row.
    for (const char *t : {"Zasoby", "Skupiny", "Sklady"})
        QVERIFY(f->session.company.exec(QStringLiteral("DELETE FROM ") + QLatin1String(t)));
    // Two sheets ordered by Poradi, a group on sheet A and one item in that group.
    sheetA = f->add(QStringLiteral("Sklady"), {{QStringLiteral("Nazev"), QStringLiteral("Barvy")}, {QStringLiteral("Poradi"), 1}});
    sheetB = f->add(QStringLiteral("Sklady"), {{QStringLiteral("Nazev"), QStringLiteral("Nářadí")}, {QStringLiteral("Poradi"), 2}});
    groupA = f->add(QStringLiteral("Skupiny"), {{QStringLiteral("Sklad"), sheetA}, {QStringLiteral("Nazev"), QStringLiteral("Interiér")}});
    f->add(QStringLiteral("Zasoby"), {{QStringLiteral("Sklad"), sheetA}, {QStringLiteral("Skupina"), groupA},
                                      {QStringLiteral("Popis"), QStringLiteral("Bílá")}});
    progress.cancelAll = false;
    // Clears the flag as well as cancelAll, so a cancel left by an earlier test cannot stop the
    // next build.
    progress.clearCancel();
}

void TestPriceListPrintUi::tickSheet(PriceListPrintDialog &d, qint64 id)
{
    // Items are matched by the sheet ID stored under Qt::UserRole + 1. Only matching items are
    // ticked.
    for (int i = 0; i < d.sheetList()->count(); ++i)
        if (d.sheetList()->item(i)->data(Qt::UserRole + 1).toLongLong() == id)
            d.sheetList()->item(i)->setCheckState(Qt::Checked);
}

void TestPriceListPrintUi::okChecks_data()
{
    QTest::addColumn<int>("sheetChoice");
    QTest::addColumn<bool>("tickSheet");
    QTest::addColumn<int>("groupChoice");
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<QString>("message");  // empty: the print form opens

    // Sheet choice 3 is Chosen and 1 is Current. Group choice 2 is Chosen and 1 is All.
    QTest::newRow("chosen sheets, none ticked") << 3 << false << 1 << true
                                                << QStringLiteral("Vyberte alespoň jeden list nebo filtr vypněte.");
    QTest::newRow("chosen groups, none ticked") << 1 << false << 2 << true
                                                << QStringLiteral("Vyberte alespoň jednu skupinu nebo filtr vypněte.");
    // When groups are hidden the group check is skipped and OK goes through.
    QTest::newRow("chosen groups with groups hidden") << 1 << false << 2 << false << QString();
    QTest::newRow("a sheet ticked") << 3 << true << 1 << true << QString();
}

void TestPriceListPrintUi::okChecks()
{
    QFETCH(int, sheetChoice);
    QFETCH(bool, tickSheet);
    QFETCH(int, groupChoice);
    QFETCH(bool, groupsShown);
    QFETCH(QString, message);

    PrintContext c;
    c.currentSheet = sheetA;
    c.groupsShown = groupsShown;
    PriceListPrintDialog d(f->session, c);
    Opened opened;
    // The opener is replaced so no form appears. It only counts calls.
    d.setFormOpener([&](int module, std::shared_ptr<const output::DotNetDataSet>) { opened.module = module; ++opened.calls; });
    PrintSettings p = PrintSettings::standard();
    p.sheetChoice = SheetChoice(sheetChoice);
    p.groupChoice = GroupChoice(groupChoice);
    d.applySettings(p);
    if (tickSheet)
        this->tickSheet(d, sheetB);
    // On a failed check, accept shows an Information message, leaves the dialog unaccepted and
    // opens no form.
    d.accept();
    if (message.isEmpty()) {
        QCOMPARE(opened.calls, 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(f->prompter.messages.isEmpty());
    } else {
        QCOMPARE(opened.calls, 0);
        QCOMPARE(f->prompter.last(), message);
        QCOMPARE(f->prompter.messages.last().kind, Prompter::Kind::Information);
        QVERIFY(d.result() != QDialog::Accepted);
    }
}

void TestPriceListPrintUi::modules_data()
{
    QTest::addColumn<bool>("groupsShown");
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<int>("module");
    QTest::addColumn<QStringList>("tables");
    // The group table is in the data set only when groups are shown.
    const QStringList with{"mtTiskHlavicka", "mtTiskSklady", "mtTiskSkupiny", "mtTiskZasoby"};
    const QStringList without{"mtTiskHlavicka", "mtTiskSklady", "mtTiskZasoby"};
    QTest::newRow("print with groups") << true << false << 2 << with;
    QTest::newRow("print without groups") << false << false << 3 << without;
    QTest::newRow("export with groups") << true << true << 102 << with;
    QTest::newRow("export without groups") << false << true << 103 << without;
}

void TestPriceListPrintUi::modules()
{
    QFETCH(bool, groupsShown);
    QFETCH(bool, exportMode);
    PrintContext c;
    c.currentSheet = sheetA;
    c.groupsShown = groupsShown;
    PriceListPrintDialog d(f->session, c);
    Opened opened;
    d.setFormOpener([&](int module, std::shared_ptr<const output::DotNetDataSet> data) {
        opened.module = module;
        for (const output::DataTable &t : data->tables())
            opened.tables << t.name;
        // The items table is the last one and holds the single item added in init.
        QCOMPARE(data->tables().last().rows.size(), 1);
    });
    d.setExportMode(exportMode);
    PrintSettings p = PrintSettings::standard();
    p.ownTitle = true;
    p.ownTitleText = QStringLiteral("Jaro");
    d.applySettings(p);
    d.accept();
    QTEST(opened.module, "module");
    QTEST(opened.tables, "tables");
    // The choices are remembered as the user's last settings.
    QCOMPARE(loadLastPrintSettings(f->session), p);
    // f->progress records the texts shown, and the save of the current filters must be among them.
    QVERIFY(f->progress.shown.contains(QStringLiteral("Uložení aktuálních filtrů...\n[prosím čekejte]")));
}

void TestPriceListPrintUi::cancelDuringBuild()
{
    // A session of its own, opened on the fixture's database file, so the build reports to
    // CancellingProgress.
    Session session(f->prompter, progress);
    QVERIFY(session.company.open(f->session.company.path()));
    PrintContext c;
    c.currentSheet = sheetA;
    PriceListPrintDialog d(session, c);
    int calls = 0;
    d.setFormOpener([&](int, std::shared_ptr<const output::DotNetDataSet>) { ++calls; });
    progress.cancelAll = true;
    d.accept();
    QCOMPARE(calls, 0);
    // The dialog is still accepted, but the cancelled build opens no form.
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // The flag is cleared for the next work.
    progress.cancelAll = false;
    // With cancelAll off this returns only the stored flag, so it proves the dialog cleared the
    // flag.
    QVERIFY(!progress.cancelRequested());
}

void TestPriceListPrintUi::lastSettingsApplied()
{
    PrintSettings p = PrintSettings::standard();
    p.sheetChoice = SheetChoice::Chosen;
    p.sheets = {sheetB};
    p.groupChoice = GroupChoice::Chosen;
    p.groups = {groupA};
    p.dealer = true;
    p.columns[2] = {kBasicPrice, true, QStringLiteral("s DPH")};
    p.columns[4] = {QStringLiteral("VO"), false, QStringLiteral("VO")};
    QVERIFY(saveLastPrintSettings(f->session, p));
    PrintContext c;
    c.currentSheet = sheetA;
    PriceListPrintDialog d(f->session, c);
    // The constructor loads the user's last settings and names them kLastUsedName.
    QCOMPARE(d.settings(), p);
    QCOMPARE(d.settingsName(), kLastUsedName);
}

void TestPriceListPrintUi::saveUnderNames()
{
    PrintContext c;
    c.currentSheet = sheetA;
    PriceListPrintDialog d(f->session, c);
    PrintSettings p = PrintSettings::standard();
    p.dealer = true;
    d.applySettings(p);
    // A name of only spaces counts as empty: the warning is shown, the name is asked for again and
    // "Velkoobchod" is taken.
    f->prompter.inputs = {QStringLiteral("   "), QStringLiteral("Velkoobchod")};
    d.saveUnderNewName();
    QCOMPARE(f->prompter.texts(), QStringList{QStringLiteral("Musíte zadat název.")});
    QCOMPARE(d.settingsName(), QStringLiteral("Velkoobchod"));
    QList<SavedPrintSettings> saved = loadSavedPrintSettings(f->session.company);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(PrintSettings::fromText(saved[0].Hodnota), p);

    // Saving again under the current name rewrites that row.
    p.ownTitle = true;
    d.applySettings(p);
    d.saveUnderCurrentName();
    saved = loadSavedPrintSettings(f->session.company);
    QCOMPARE(saved.size(), 1);
    QCOMPARE(PrintSettings::fromText(saved[0].Hodnota), p);

    // Cancelled input saves nothing.
    d.saveUnderNewName();
    QCOMPARE(loadSavedPrintSettings(f->session.company).size(), 1);
}

void TestPriceListPrintUi::standardAsksFirst()
{
    PrintContext c;
    c.currentSheet = sheetA;
    PriceListPrintDialog d(f->session, c);
    PrintSettings p = PrintSettings::standard();
    p.dealer = true;
    d.applySettings(p);
    // If no button had this text, the texts check below would fail, since nothing would have been
    // asked.
    for (QPushButton *b : d.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("&Standard")) {
            // Answering no keeps the applied dealer setting. Answering yes resets to the standard.
            f->prompter.answers = {false};
            b->click();
            QVERIFY(d.settings().dealer);
            f->prompter.answers = {true};
            b->click();
            QCOMPARE(d.settings(), PrintSettings::standard());
        }
    QCOMPARE(f->prompter.texts(), (QStringList{QStringLiteral("Aktivovat standardní nastavení ?"),
                                               QStringLiteral("Aktivovat standardní nastavení ?")}));
}

void TestPriceListPrintUi::chooserRenameAndDelete()
{
    Session &s = f->session;
    const qint64 a = insertPrintSettings(s, QStringLiteral("A"), QString());
    const qint64 b = insertPrintSettings(s, QStringLiteral("B"), QString());
    const qint64 c = insertPrintSettings(s, QStringLiteral("C"), QString());
    PrintSettingsChooser chooser(s);
    QCOMPARE(chooser.list()->topLevelItemCount(), 3);
    // Entries are listed in insertion order, so item 1 is B.
    chooser.list()->setCurrentItem(chooser.list()->topLevelItem(1));
    f->prompter.inputs = {QStringLiteral("Béčko")};
    chooser.rename();
    QCOMPARE(loadSavedPrintSetting(s.company, b)->Nazev, QStringLiteral("Béčko"));
    // The renamed entry stays current and shows the new name.
    QCOMPARE(chooser.list()->currentItem()->text(0), QStringLiteral("Béčko"));

    // Deleting moves to the entry that followed.
    f->prompter.answers = {true};
    chooser.remove();
    QCOMPARE(chooser.list()->topLevelItemCount(), 2);
    // Deleting B makes C, the entry that followed, current.
    QCOMPARE(chooser.list()->currentItem()->text(0), QStringLiteral("C"));
    QVERIFY(!loadSavedPrintSetting(s.company, b));

    // An entry deleted elsewhere meanwhile: the warning, and the list read again.
    QVERIFY(s.company.exec(QStringLiteral("DELETE FROM Filtry WHERE ID = :ID"), {{QStringLiteral("ID"), c}}));
    f->prompter.answers = {true};
    chooser.remove();
    QCOMPARE(f->prompter.last(), kVanishedText);
    // After the warning the list is read from the database again, leaving only A.
    QCOMPARE(chooser.list()->topLevelItemCount(), 1);

    chooser.accept();
    // chosen() returns the current entry when the dialog is accepted.
    QCOMPARE(chooser.chosen()->ID, a);
}

QTEST_MAIN(TestPriceListPrintUi)
#include "tst_pricelistprintui.moc"
