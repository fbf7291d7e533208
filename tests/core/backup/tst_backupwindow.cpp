/*
 * Drives the backup dialog through Qt Test, on its create page, its restore page and the
 * restore-choice dialog. Each test gets a fresh session with Global and a company open and a
 * backup folder made under the test folders' root. It takes exclusive access under the permission
 * the page needs, then finds widgets by type and buttons by their visible caption. The session's
 * scripted prompter supplies yes/no answers in order and records every message, and the tests
 * compare its last one. Windows are shown and saved as pictures only when the grab variable names
 * a folder.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/backup/Backup.h"
#include "core/backup/ui/BackupWindow.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The "Zálohování" window on both pages and the restore choices.
class TestBackupWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void createPage();
    void restorePageListsAndDeletes();
    void restoreChoices_data();
    void restoreChoices();

private:
    static QPushButton *button(QWidget &w, const QString &text);
    // Saves a picture of the window when KVINDAL_GRAB_DIR is set (for looking at the layout).
    static void grab(QWidget &w, const QString &name);
    std::unique_ptr<TestSession> m_t;
    Session *m_s = nullptr;
};

// Ampersands are stripped before comparing, so a caption with a mnemonic marker such as "&OK"
// still matches "OK". The first match in findChildren order wins, and null comes back when no
// button has that caption.
QPushButton *TestBackupWindow::button(QWidget &w, const QString &text)
{
    for (QPushButton *p : w.findChildren<QPushButton *>())
        if (p->text().remove('&') == text)
            return p;
    return nullptr;
}

void TestBackupWindow::grab(QWidget &w, const QString &name)
{
    // When the variable is unset or empty, the window is never shown and the test runs headless.
    const QString dir = qEnvironmentVariable("KVINDAL_GRAB_DIR");
    if (dir.isEmpty())
        return;
    w.show();
    // A QVERIFY in a helper only returns from the helper, so a window that never gets exposed
    // records a failure while the calling test goes on.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.grab().save(dir + "/" + name + ".png");
}

void TestBackupWindow::init()
{
    m_t = std::make_unique<TestSession>();
    m_s = &m_t->session;
    QVERIFY(m_t->openGlobal());
    QVERIFY(m_t->openCompany("0001.res", "FIRMA"));
    // The trailing slash matters because the create page's folder field is compared with this
    // exact string.
    m_s->backupFolder = m_t->folders.root() + "/ZALOHY/";
    QDir().mkpath(m_s->backupFolder);
    // The ampersand in the title checks that the restore grid shows it unchanged, not taken as a
    // mnemonic.
    m_s->companyTitle = "Vondráček & Liška, instalace s.r.o.";
    m_s->user.jmeno = "Jana Nováková";
}

void TestBackupWindow::createPage()
{
    // Access is begun before the window is built and ended explicitly once the checks are done.
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::VytvoreniZalohy));
    BackupWindow w(*m_s, BackupWindow::Page::Create);
    grab(w, "backup-create");
    auto *folder = w.findChild<QLineEdit *>();
    QCOMPARE(folder->text(), m_s->backupFolder);
    QVERIFY(!folder->isEnabled());
    // The checkbox is picked by its position among the window's checkboxes. Once the backup is
    // made, both user settings flags below are set, so the choice is stored in the user's
    // settings.
    w.findChildren<QCheckBox *>().at(1)->setChecked(true);  // shared data
    button(w, "Vytvořit zálohu")->click();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // Exactly one archive must come out of one click.
    QCOMPARE(QDir(m_s->backupFolder).entryList({"*.zbf"}).size(), 1);
    QVERIFY(m_s->userSettings.zalohaSpolecnych);
    QVERIFY(m_s->userSettings.zalohaStandardni);
    access.end();
}

void TestBackupWindow::restorePageListsAndDeletes()
{
    QStringList made;
    // Two archives are made, each under its own access, so the grid has two rows to sort and one
    // to delete.
    for (int i = 0; i < 2; ++i) {
        backup::ExclusiveAccess access(*m_s);
        QVERIFY(access.begin(Permission::VytvoreniZalohy));
        made << backup::createBackup(*m_s, m_s->backupFolder, false);
        access.end();
    }
    backup::ExclusiveAccess access(*m_s);
    QVERIFY(access.begin(Permission::ObnoveniZalohy));
    BackupWindow w(*m_s, BackupWindow::Page::Restore);
    grab(w, "backup-restore");
    auto *grid = w.findChild<QTableWidget *>();
    QCOMPARE(grid->rowCount(), 2);
    // made[1] is the later archive, and it must be in row 0; the file name is compared
    // upper-cased.
    QCOMPARE(grid->item(0, 0)->text(), QFileInfo(made[1]).fileName().toUpper());  // newest first
    QCOMPARE(grid->item(0, 1)->text(), m_s->companyTitle);
    QCOMPARE(grid->item(0, 3)->text(), "Jana Nováková");
    // The single yes is consumed by the delete confirmation. Row 0, the newest archive, is then
    // gone both from the grid and from disk.
    m_t->prompter.answers = {true};
    button(w, "Smazat zálohu")->click();
    QCOMPARE(grid->rowCount(), 1);
    QVERIFY(!QFileInfo::exists(made[1]));
    access.end();
}

void TestBackupWindow::restoreChoices_data()
{
    QTest::addColumn<bool>("company");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("message");
    // With the company box cleared, the must-choose message is the last one, so the warning is
    // never reached and this row's answer goes unused. With the box kept, the overwrite warning is
    // asked, and only a yes accepts the dialog.
    QTest::newRow("nothing chosen") << false << true << int(QDialog::Rejected) << "Musíte vybrat, která data chcete obnovit.";
    QTest::newRow("declined") << true << false << int(QDialog::Rejected)
                              << "Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete pokračovat ?";
    QTest::newRow("confirmed") << true << true << int(QDialog::Accepted)
                               << "Varování: vybraná stávající data budou nenávratně přepsána -  opravdu chcete pokračovat ?";
}

void TestBackupWindow::restoreChoices()
{
    QFETCH(bool, company);
    QFETCH(bool, answer);
    QFETCH(int, result);
    QFETCH(QString, message);
    // Only the agenda name and file are filled in, so the other two data sets stay unavailable and
    // their boxes disabled.
    backup::ArchiveInfo info;
    info.agendaName = "Firma jedna";
    info.soubor = "01-02-2026_FIRMA1_1.ZBF";
    RestoreChoiceDialog dlg(*m_s, info);
    // Only one of the three rows takes a picture.
    if (company)
        grab(dlg, "restore-choice");
    const QList<QCheckBox *> boxes = dlg.findChildren<QCheckBox *>();
    QCOMPARE(boxes.size(), 3);
    QVERIFY(boxes[0]->isChecked());
    QVERIFY(!boxes[1]->isEnabled());  // the archive holds no shared data
    QVERIFY(!boxes[2]->isEnabled());
    boxes[0]->setChecked(company);
    m_t->prompter.answers = {answer};
    // The scripted answer is queued before the click, because the warning is asked from inside the
    // click handler.
    button(dlg, "OK")->click();
    QCOMPARE(dlg.result(), result);
    QCOMPARE(m_t->prompter.last(), message);
}

QTEST_MAIN(TestBackupWindow)
#include "tst_backupwindow.moc"
