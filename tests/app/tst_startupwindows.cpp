/*
 * Qt Test cases for the startup windows: the data folder dialog and its server part, the main
 * window's extra menu, the company list shown when the remembered company is gone, and the GUI
 * prompter's message and password dialogs. Modal dialogs are driven by a QTimer::singleShot(0,
 * ...) lambda queued before the blocking call. It fires once the dialog's own event loop runs,
 * inspects QApplication::activeModalWidget(), records what it sees and closes the dialog so the
 * call returns. ScriptedPrompter collects message texts instead of showing them, so
 * prompter.texts() can be compared afterwards.
 */
#include "TestSupport.h"
#include "app/ui/DataFolderDialog.h"
#include "app/ui/GuiStartupUi.h"
#include "app/ui/MainWindow.h"
#include "core/Session.h"
#include "core/companies/ui/CompanyListDialog.h"
#include "core/ui/GuiPrompter.h"
#include "core/ui/WorkingWindow.h"

#include <QMessageBox>
#include <QTimer>

#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// QTest runs the private slots in declaration order; passwordIsTypedHidden_data supplies the rows
// that passwordIsTypedHidden is run once for.
class TestStartupWindows : public QObject
{
    Q_OBJECT
private slots:
    void networkFolderMustExist();
    void localChoiceIsFixed();
    void serverChoice();
    void otherMenuHasEveryEntry();
    void missingCompanyOffersTheFullList();
    void messageIsNotHiddenBehindWorkingWindow();
    void passwordIsTypedHidden_data();
    void passwordIsTypedHidden();
};

// Searches all descendants of w and returns the first radio button whose label equals text
// exactly, or nullptr; the callers use the result without checking it.
static QRadioButton *radio(QWidget &w, const QString &text)
{
    for (QRadioButton *r : w.findChildren<QRadioButton *>())
        if (r->text() == text)
            return r;
    return nullptr;
}

void TestStartupWindows::networkFolderMustExist()
{
    // The temporary directory exists for the whole test, so its path is valid while the "/chybi"
    // path under it does not exist.
    QTemporaryDir dir;
    ScriptedPrompter prompter;
    DataFolderDialog dlg("/opt/kvindal/DATA/", prompter);
    radio(dlg, "síťové umístění *")->setChecked(true);
    QLineEdit *path = dlg.findChild<QLineEdit *>("networkPath");
    QVERIFY(path->isEnabled());
    path->setText(dir.path() + "/chybi");
    // accept() is called directly; when the folder is refused the dialog keeps its initial
    // Rejected result, which the next QCOMPARE relies on.
    dlg.accept();
    QCOMPARE(prompter.texts(), QStringList{"Složka " + dir.path() + "/chybi neexistuje! Zadejte platné umístění."});
    QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open
    path->setText(dir.path());
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // dir.path() has no trailing slash, so the expected value shows that chosenFolder() appends
    // one.
    QCOMPARE(dlg.chosenFolder(), dir.path() + "/");
}

// With no server given, the local option is selected, the network edit is disabled and the local
// path is read-only, so accepting returns the constructor's folder unchanged.
void TestStartupWindows::localChoiceIsFixed()
{
    ScriptedPrompter prompter;
    DataFolderDialog dlg("/opt/kvindal/DATA/", prompter);
    QVERIFY(radio(dlg, "lokální umístění")->isChecked());
    QVERIFY(!dlg.findChild<QLineEdit *>("networkPath")->isEnabled());
    QVERIFY(dlg.findChild<QLineEdit *>("localPath")->isReadOnly());
    dlg.accept();
    QCOMPARE(dlg.chosenFolder(), QString("/opt/kvindal/DATA/"));
}

// The server part: shown as Run.ini names it, a database name required, off when unticked.
void TestStartupWindows::serverChoice()
{
    ScriptedPrompter prompter;
    ServerConnection named;
    named.host = "db.kancelar.cz";
    named.port = 6543;
    named.database = "kvindal";
    named.user = "novak";
    named.sslMode = "prefer";  // written by hand: kept although the list does not offer it
    DataFolderDialog dlg("/opt/kvindal/DATA/", prompter, nullptr, named);
    // findChild takes the first QGroupBox found, and the test treats that box as the server part.
    auto *box = dlg.findChild<QGroupBox *>();
    QVERIFY(box && box->isChecked());
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    DataLocation chosen = dlg.chosenLocation();
    QCOMPARE(chosen.folder, QString("/opt/kvindal/DATA/"));
    // The five fields are packed into one string list so a mismatch shows all of them at once; the
    // port is converted to text for that.
    QCOMPARE(QStringList({chosen.server.host, QString::number(chosen.server.port), chosen.server.database,
                          chosen.server.user, chosen.server.sslMode}),
             QStringList({"db.kancelar.cz", "6543", "kvindal", "novak", "prefer"}));

    auto *database = box->findChild<QLineEdit *>("serverDatabase");
    QVERIFY(database);
    // A database name of only spaces is refused, as the expected message below shows.
    database->setText("  ");
    // Resets the Accepted result left by the previous accept, so the Rejected check below proves
    // that this accept was refused.
    dlg.setResult(QDialog::Rejected);
    dlg.accept();
    // The list holds only this text because the earlier accept raised no message.
    QCOMPARE(prompter.texts(), QStringList{"Zadejte název databáze na serveru."});
    QCOMPARE(dlg.result(), int(QDialog::Rejected));  // still open

    // Once the box is unticked, the blank database name is no longer checked and no server is
    // returned.
    box->setChecked(false);
    dlg.accept();
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QVERIFY(!dlg.chosenLocation().server.isSet());
    // A station without a server starts with the part unticked.
    DataFolderDialog plain("/opt/kvindal/DATA/", prompter);
    QVERIFY(!plain.findChild<QGroupBox *>()->isChecked());
}

void TestStartupWindows::otherMenuHasEveryEntry()
{
    ScriptedPrompter prompter;
    SilentProgress progress;
    // The session uses the scripted prompter and silent progress, so building the main window
    // opens no real dialogs.
    Session session(prompter, progress);
    MainWindow w(session);
    QMenu *menu = nullptr;
    // If several buttons have a menu, the last one found wins.
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->menu())
            menu = b->menu();
    QVERIFY(menu);
    QStringList entries;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            entries << a->text();
    QCOMPARE(entries, (QStringList{"Nastavení programu", "Seznam uživatelů", "Statistika nabídek", "Import dat",
                                   "Přenos adresáře/ceníku na jiný PC", "Operace s ceníkem", "Zálohování",
                                   "O aplikaci...", "Seznam firem"}));
    // "Import dat" opens the import wizard.
    for (QAction *a : menu->actions())
        if (a->text() == "Import dat")
            QVERIFY(a->isEnabled());
    // Both backup commands are there and enabled.
    for (QAction *a : menu->actions())
        if (a->text() == "Zálohování") {
            QStringList backup;
            // The submenu of "Zálohování" is dereferenced without a check, so it must exist.
            for (QAction *b : a->menu()->actions()) {
                QVERIFY(b->isEnabled());
                backup << b->text();
            }
            QCOMPARE(backup, (QStringList{"Vytvoření zálohy", "Obnovení dat ze zálohy"}));
        }
}

void TestStartupWindows::missingCompanyOffersTheFullList()
{
    TestSession t;
    // Only FIRMA1.MDB is installed, so the remembered company name set next has no database.
    t.folders.installTemplate("0001.res", "FIRMA1.MDB");
    t->companyName = "ZRUSENA";  // the last company is gone
    GuiStartupUi ui(t.prompter);
    QStringList offered;
    // The lambda runs inside companyList's modal loop. If the active modal widget is not a
    // CompanyListDialog, nothing is recorded and the dialog is left open.
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<CompanyListDialog *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        for (QPushButton *b : dlg->findChildren<QPushButton *>())
            if (b->isVisible() && b->isEnabled())
                offered << b->text();
        // Rejecting the dialog is what makes companyList return Closed.
        dlg->reject();
    });
    QCOMPARE(ui.companyList(*t), CompanyListOutcome::Closed);
    // Not a dead end: a company can be added, the demonstration company installed, or one opened.
    for (const char *command : {"Otevřít", "Přidat novou firmu", "DEMO", "Storno"})
        QVERIFY2(offered.contains(command), qPrintable(offered.join('|')));
}

void TestStartupWindows::messageIsNotHiddenBehindWorkingWindow()
{
    WorkingWindow working;
    working.show("Inicializace databáze\nprosím čekejte...");
    QVERIFY(working.isVisible());
    GuiPrompter prompter;
    // Starts as true, so the check below fails unless the lambda actually saw the working window
    // hidden.
    bool workingShownWithMessage = true;
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        workingShownWithMessage = working.isVisible();
        if (box) {
            shownText = box->text();
            // done(Ok) ends the message box's loop so that error() returns.
            box->done(QMessageBox::Ok);
        }
    });
    prompter.error("Databáze firmy FIRMA.MDB je poškozená");
    QCOMPARE(shownText, QString("Databáze firmy FIRMA.MDB je poškozená"));
    QVERIFY(!workingShownWithMessage);
    QVERIFY(working.isVisible());  // back once the message is read
}

void TestStartupWindows::passwordIsTypedHidden_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("OK gives the typed password") << true;
    QTest::newRow("Storno gives none") << false;
}

// The database server's password: typed into a line edit that shows no characters.
void TestStartupWindows::passwordIsTypedHidden()
{
    QFETCH(bool, confirm);
    GuiPrompter prompter;
    // Starts as Normal, so the echo check fails if no line edit was found.
    QLineEdit::EchoMode echo = QLineEdit::Normal;
    QString label;
    QTimer::singleShot(0, [&] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        label = dialog->windowTitle();
        if (auto *edit = dialog->findChild<QLineEdit *>()) {
            echo = edit->echoMode();
            QTest::keyClicks(edit, "tajne-heslo");
        }
        // Return confirms the dialog and Escape cancels it, depending on the row.
        QTest::keyClick(dialog, confirm ? Qt::Key_Return : Qt::Key_Escape);
    });
    // The preset value shows that cancelling leaves the password untouched, while confirming
    // replaces it with the typed text.
    QString password = "před";
    QCOMPARE(prompter.password("Heslo k databázovému serveru", "Heslo uživatele kvindal:", password), confirm);
    QCOMPARE(label, QString("Heslo k databázovému serveru"));
    QCOMPARE(echo, QLineEdit::Password);
    QCOMPARE(password, confirm ? QString("tajne-heslo") : QString("před"));
}

// QTEST_MAIN supplies main() and the application object the widgets need; the moc include is
// required because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestStartupWindows)
#include "tst_startupwindows.moc"
