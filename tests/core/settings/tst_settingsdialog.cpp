/*
 * Drives SettingsDialog against a freshly installed company database and reads its widgets by
 * object name. Each test gets a new session from init. The prompter's recorded texts show which
 * messages the dialog raised, so a test that expects none compares them to an empty list. Saving
 * is seen through the Nastaveni row count, the CisRady row, session fields and the user store. The
 * template chooser is a lambda that records the template it was shown and returns a scripted
 * choice.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/settings/ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// The dialog "Nastavení" on a new company.
class TestSettingsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newCompanyShowsDefaults();
    void tabsFollowRights_data();
    void tabsFollowRights();
    void validationKeepsDialogOpen_data();
    void validationKeepsDialogOpen();
    void okSavesAndStornoDoesNot();
    void defaultTemplateFromTheList_data();
    void defaultTemplateFromTheList();

private:
    // Looks a widget up by object name and stops the whole run with qFatal when it is absent, so a
    // renamed field fails at once instead of being dereferenced as null.
    template <typename T> T *field(SettingsDialog &d, const char *name)
    {
        T *w = d.findChild<T *>(name);
        if (!w)
            qFatal("no field %s", name);
        return w;
    }
    std::unique_ptr<TestFolders> m_folders;
    // init assigns a default-constructed prompter before each test, so texts() starts over for
    // every test.
    ScriptedPrompter m_prompter;
    SilentProgress m_progress;
    std::unique_ptr<Session> m_session;
};

void TestSettingsDialog::init()
{
    // The previous session was opened on a file inside the previous folders, so it is released
    // before the assignment below destroys those folders.
    m_session.reset();
    m_folders = std::make_unique<TestFolders>();
    m_prompter = ScriptedPrompter();
    m_session = std::make_unique<Session>(m_prompter, m_progress);
    m_session->dataFolder = m_folders->dataFolder();
    m_session->companyName = "FIRMA";
    // Every test starts from the same copy of the 0001.res template, installed as FIRMA.MDB and
    // opened as the company.
    QVERIFY(m_session->company.open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
}

void TestSettingsDialog::newCompanyShowsDefaults()
{
    SettingsDialog d(*m_session);
    QCOMPARE(field<QDoubleSpinBox>(d, "sazbaDph")->value(), 21.0);
    QCOMPARE(field<QDoubleSpinBox>(d, "snizenaSazbaDph")->value(), 12.0);
    QVERIFY(field<QCheckBox>(d, "zaokrouhlit")->isChecked());
    QCOMPARE(field<QLineEdit>(d, "symbolMeny")->text(), QString("Kč"));
    QCOMPARE(field<QComboBox>(d, "historie")->currentText(), QString("Podrobné"));
    QCOMPARE(field<QLineEdit>(d, "prefix")->text(), QString());
    QCOMPARE(field<QSpinBox>(d, "cislo")->value(), 1);
    QCOMPARE(field<QSpinBox>(d, "pocetMist")->value(), 4);
    QVERIFY(field<QLineEdit>(d, "ulozisteObrazku")->isReadOnly());
    QVERIFY(field<QCheckBox>(d, "tisk")->isChecked());
    QVERIFY(field<QCheckBox>(d, "dotaz")->isChecked());
    // A new company has no default template, so the checkbox starts unticked and the template
    // field disabled.
    QVERIFY(!field<QCheckBox>(d, "useSablona")->isChecked());
    QVERIFY(!field<QLineEdit>(d, "sablona")->isEnabled());
}

void TestSettingsDialog::tabsFollowRights_data()
{
    QTest::addColumn<bool>("firma");
    QTest::addColumn<bool>("globalni");
    QTest::addColumn<bool>("uzivatelske");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("all") << true << true << true
                         << QStringList{"Údaje o firmě", "Globální nastavení", "Nastavení profilu uživatele"};
    QTest::newRow("profile only") << false << false << true << QStringList{"Nastavení profilu uživatele"};
    QTest::newRow("company data only") << true << false << false << QStringList{"Údaje o firmě"};
}

void TestSettingsDialog::tabsFollowRights()
{
    QFETCH(bool, firma);
    QFETCH(bool, globalni);
    QFETCH(bool, uzivatelske);
    QFETCH(QStringList, tabs);
    // yesNo is indexed by the Permission value. These three flags decide which tabs the dialog
    // builds, and the expected list also fixes their order.
    m_session->user.yesNo[size_t(Permission::UdajeFirma)] = firma;
    m_session->user.yesNo[size_t(Permission::GlobalniNastaveni)] = globalni;
    m_session->user.yesNo[size_t(Permission::UzivatelskeNastaveni)] = uzivatelske;
    SettingsDialog d(*m_session);
    // Without a name, findChild returns the first QTabWidget found below the dialog.
    auto *pages = d.findChild<QTabWidget *>();
    QStringList shown;
    for (int i = 0; i < pages->count(); ++i)
        shown << pages->tabText(i);
    QCOMPARE(shown, tabs);
}

void TestSettingsDialog::validationKeepsDialogOpen_data()
{
    QTest::addColumn<QString>("nazev");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    // The rows build on each other. With a name of only spaces, an empty prefix and an empty
    // currency, only the name message is expected, so a blank name counts as empty and is checked
    // first. Next comes the prefix, then the currency.
    QTest::newRow("blank name first") << "   " << "" << "" << "Musíte vyplnit název firmy." << "nazev";
    QTest::newRow("prefix") << "Firma" << "" << "Kč" << "Musíte vyplnit prefix číselné řady." << "prefix";
    QTest::newRow("currency") << "Firma" << "NB" << ""
                              << "Musíte vyplnit symbol domácí měny (např. Kč apod.)." << "symbolMeny";
}

void TestSettingsDialog::validationKeepsDialogOpen()
{
    QFETCH(QString, nazev);
    QFETCH(QString, prefix);
    QFETCH(QString, symbol);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    SettingsDialog d(*m_session);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    field<QLineEdit>(d, "nazev")->setText(nazev);
    field<QLineEdit>(d, "prefix")->setText(prefix);
    field<QLineEdit>(d, "symbolMeny")->setText(symbol);
    QTest::keyClick(&d, Qt::Key_Return);  // Enter confirms
    // Exactly one message is expected, for the first failing field. Focus must land on that field
    // while the dialog stays open.
    QCOMPARE(m_prompter.texts(), QStringList{message});
    QVERIFY(d.isVisible());
    QCOMPARE(QApplication::focusWidget()->objectName(), focused);
    QCOMPARE(m_session->company.scalar("SELECT count(*) FROM Nastaveni").toInt(), 2);  // the template's VAT rates
}

void TestSettingsDialog::okSavesAndStornoDoesNot()
{
    {
        // The scope destroys the rejected dialog before the rows are counted, so anything it wrote
        // on destruction would show in the count too.
        SettingsDialog d(*m_session);
        field<QLineEdit>(d, "nazev")->setText("Změněno");
        d.reject();
    }
    QCOMPARE(m_session->company.scalar("SELECT count(*) FROM Nastaveni").toInt(), 2);  // the template's VAT rates

    SettingsDialog d(*m_session);
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    field<QLineEdit>(d, "nazev")->setText("Vodo-topo Novák");
    // Typed key by key so the field's own input handling runs; the lowercase input must read back
    // in uppercase.
    QTest::keyClicks(field<QLineEdit>(d, "prefix"), "nab");
    QCOMPARE(field<QLineEdit>(d, "prefix")->text(), QString("NAB"));
    field<QSpinBox>(d, "pocetMist")->setValue(3);
    field<QCheckBox>(d, "nezobrazovatNC")->setChecked(true);
    d.accept();
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(m_session->companyTitle, QString("Vodo-topo Novák"));
    // Ticking nezobrazovatNC must turn showPurchasePrices off in the session.
    QVERIFY(!m_session->showPurchasePrices);
    // Accepting writes the full settings: 19 Nastaveni rows where the template had two.
    QCOMPARE(m_session->company.scalar("SELECT count(*) FROM Nastaveni").toInt(), 19);
    // Concatenated columns: prefix NAB, number 1, 3 places and NB in ModulOzn give NAB13NB.
    QCOMPARE(m_session->company.scalar("SELECT PrefixOzn || Cislo || PocetMist || ModulOzn FROM CisRady").toString(),
             QString("NAB13NB"));
}

void TestSettingsDialog::defaultTemplateFromTheList_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");  // "-": the list closed without a choice
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("saved");
    // stored is the template saved before the dialog opens. When it is empty, the box starts
    // unticked and ticking it opens the list; when it is set, the box starts ticked and the button
    // opens the list. A closed list leaves the previous state.
    QTest::newRow("ticking opens the list") << "" << "STD" << true << "STD";
    QTest::newRow("list closed: stays unticked") << "" << "-" << false << "";
    QTest::newRow("changed through the button") << "OLD" << "NEW" << true << "NEW";
    QTest::newRow("button, list closed: kept") << "OLD" << "-" << true << "OLD";
}

// The default template of new offers is chosen in the template list, not in a plain list box.
void TestSettingsDialog::defaultTemplateFromTheList()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(bool, ticked);
    QFETCH(QString, saved);
    saveUserValue(*m_session, UserStore::Company, UserKey::Sablona, stored);
    QStringList asked;
    // The chooser records the current template it receives and returns the scripted name, or
    // nullopt for a closed list.
    SettingsDialog d(*m_session, nullptr, [&](Session &, const QString &current, QWidget *) -> std::optional<QString> {
        asked << current;
        return chosen == "-" ? std::nullopt : std::optional<QString>(chosen);
    });
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    auto *use = field<QCheckBox>(d, "useSablona");
    QCOMPARE(use->isChecked(), !stored.isEmpty());
    if (stored.isEmpty())
        use->click();
    else
        field<QToolButton>(d, "chooseSablona")->click();
    // The list is opened exactly once, with the stored template as the current one (empty in the
    // first two rows).
    QCOMPARE(asked, QStringList{stored});
    QCOMPARE(use->isChecked(), ticked);
    QCOMPARE(field<QLineEdit>(d, "sablona")->text(), saved);
    // Name and prefix are filled so validation passes; the currency keeps its default.
    field<QLineEdit>(d, "nazev")->setText("Firma");
    field<QLineEdit>(d, "prefix")->setText("NB");
    d.accept();
    QCOMPARE(m_prompter.texts(), QStringList());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(loadUserValue(*m_session, UserStore::Company, UserKey::Sablona), saved);

    // Without the list the default cannot be changed.
    SettingsDialog plain(*m_session);
    QVERIFY(!field<QToolButton>(plain, "chooseSablona")->isEnabled());
}

QTEST_MAIN(TestSettingsDialog)
#include "tst_settingsdialog.moc"
