/*
 * Tests TransferDialog against a Station fixture, with rows for both directions where needed. The
 * cases cover the choices it reads back from the company store and the full-sync box following the
 * address-book box. They also cover Return accepting an export, a failed import leaving the page
 * usable, and Esc on the working page. Widgets are found by visible text through the two helpers,
 * so a change to a label's wording breaks these lookups.
 */
#include "TransferFixture.h"
#include "core/settings/Settings.h"
#include "transfer/ui/TransferDialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using namespace transferfixture;

// "Synchronizace dat": its pages, remembered choices, keyboard and the working page.
class TestTransferDialog : public QObject
{
    Q_OBJECT
private slots:
    void remembersChoices_data();
    void remembersChoices();
    void fullSyncFollowsAddressBook();
    void okExportsAndCloses();
    void failureReturnsToThePage();
    void escapeWhileWorkingCancels();
};

namespace {

// Returns the first checkbox whose text, with '&' mnemonic markers stripped, starts with
// textStart, or nullptr when none does.
QCheckBox *box(QWidget &w, const QString &textStart)
{
    for (QCheckBox *c : w.findChildren<QCheckBox *>())
        if (c->text().remove('&').startsWith(textStart))
            return c;
    return nullptr;
}

// Unlike box(), needs the whole stripped text to match, so "OK" does not find a button labelled
// "OK a zavřít".
QPushButton *button(QWidget &w, const QString &text)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text().remove('&') == text)
            return b;
    return nullptr;
}

} // namespace

// Each row runs remembersChoices once, with the direction carried as its int value.
void TestTransferDialog::remembersChoices_data()
{
    QTest::addColumn<int>("direction");
    QTest::newRow("export") << int(transfer::Direction::Export);
    QTest::newRow("import") << int(transfer::Direction::Import);
}

void TestTransferDialog::remembersChoices()
{
    QFETCH(int, direction);
    const auto d = transfer::Direction(direction);
    Station st;
    QVERIFY(st.opened);
    const bool exporting = d == transfer::Direction::Export;
    // A stored "0" must turn the address-book box off, while the price-list box, with nothing
    // stored, keeps its checked default.
    QVERIFY(saveUserValue(*st, UserStore::Company, exporting ? transfer::Key::ExportAdresar : transfer::Key::ImportAdresar, "0"));
    // Stored under the direction's own file key, so export and import remember separate paths.
    QVERIFY(saveUserValue(*st, UserStore::Company, exporting ? transfer::Key::ExportSoubor : transfer::Key::ImportSoubor,
                          "/data/prenos.dat"));
    TransferDialog dlg(*st, d);
    QCOMPARE(dlg.objectName(), QString("TfrmSynchronization"));
    QCOMPARE(dlg.windowTitle(), QString("Synchronizace dat"));
    QVERIFY(!box(dlg, "adresář firem")->isChecked());
    QVERIFY(box(dlg, "ceník")->isChecked());
    QCOMPARE(dlg.findChild<QLineEdit *>()->text(), QString("/data/prenos.dat"));
    // The full-sync box exists only on the import side.
    QCOMPARE(box(dlg, "plná synchronizace") != nullptr, !exporting);
}

void TestTransferDialog::fullSyncFollowsAddressBook()
{
    Station st;
    TransferDialog dlg(*st, transfer::Direction::Import);
    QCheckBox *addresses = box(dlg, "adresář firem");
    QCheckBox *full = box(dlg, "plná synchronizace");
    // Its starting state: address book checked, full sync enabled but unchecked.
    QVERIFY(addresses->isChecked() && full->isEnabled() && !full->isChecked());
    // Shown and exposed first so the key clicks reach a real, focusable window.
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    addresses->setFocus();
    QTest::keyClick(addresses, Qt::Key_Space);
    QVERIFY(!addresses->isChecked());
    QVERIFY(!full->isEnabled());
    QTest::keyClick(addresses, Qt::Key_Space);
    QVERIFY(full->isEnabled());
}

void TestTransferDialog::okExportsAndCloses()
{
    Station st("0003.res", "DEMO");
    QVERIFY(st.opened);
    const QString path = st.folders.root() + "/prenos.dat";
    TransferDialog dlg(*st, transfer::Direction::Export);
    dlg.findChild<QLineEdit *>()->setText(path);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // Enter is OK.
    QTest::keyClick(dlg.findChild<QLineEdit *>(), Qt::Key_Return);
    // Checked straight after the key click, so the export and accept() must finish within the
    // Return handling.
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(st.prompter.last(), QString("Vytvoření přenosového souboru proběhlo úspěšně."));
    // The written file must hold exactly one entry name, as listed by entryNames.
    QCOMPARE(entryNames(path), QStringList{"sync_data.mdb"});
}

void TestTransferDialog::failureReturnsToThePage()
{
    Station st;
    TransferDialog dlg(*st, transfer::Direction::Import);
    dlg.findChild<QLineEdit *>()->setText(st.folders.root() + "/neni.dat");
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    // A file that does not exist must make the import fail.
    button(dlg, "OK")->click();
    QVERIFY(dlg.isVisible());
    QVERIFY(!dlg.working());
    QVERIFY(st.prompter.last().startsWith("Soubor \""));
    // Both buttons come back, so the user can correct the path and try again.
    QVERIFY(button(dlg, "OK")->isEnabled() && button(dlg, "Zavřít")->isEnabled());
}

void TestTransferDialog::escapeWhileWorkingCancels()
{
    Station st;
    TransferDialog dlg(*st, transfer::Direction::Export);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    dlg.showWorkingPage("Probíhá export dat, prosím čekejte...", true);
    // The working page disables both buttons, leaving the "[přerušit]" label as the way out.
    QVERIFY(!button(dlg, "OK")->isEnabled() && !button(dlg, "Zavřít")->isEnabled());
    QLabel *cancel = nullptr;
    for (QLabel *l : dlg.findChildren<QLabel *>())
        if (l->text().contains("[přerušit]"))
            cancel = l;
    QVERIFY(cancel && cancel->isVisible());
    QVERIFY(!dlg.progress().cancelRequested());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    // QDialog's default Esc would reject and close; here it must only raise the progress cancel
    // flag.
    QVERIFY(dlg.isVisible());  // Esc stops the work, not the window
    QVERIFY(dlg.progress().cancelRequested());
}

QTEST_MAIN(TestTransferDialog)
#include "tst_transferdialog.moc"
