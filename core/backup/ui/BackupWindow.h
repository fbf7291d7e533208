#pragma once
#include "core/backup/Backup.h"

#include <QDialog>
#include <QList>

struct Session;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;

// "Zálohování": the creating page (a new archive of the current company, optionally with the
// shared data) or the restoring page (the archives of a folder, "Smazat zálohu", restore).
// Runs while every connection is closed and the exclusive-operation marker is held.
class BackupWindow : public QDialog
{
    Q_OBJECT
public:
    enum class Page { Create, Restore };
    BackupWindow(Session &session, Page page, QWidget *parent = nullptr);
    // True after a restore replaced data: the program has to end.
    bool restored() const { return m_restored; }

    // For tests: the listed archives.
    const QList<backup::ArchiveInfo> &archives() const { return m_archives; }

private:
    QWidget *buildCreatePage();
    QWidget *buildRestorePage();
    void updateFolder();
    void chooseFolder();
    void createBackup();
    void loadList();
    void deleteCurrent();
    void restoreCurrent();
    int currentRow() const;

    Session &m_s;
    Page m_page;
    bool m_restored = false;
    QCheckBox *m_standard = nullptr;
    QCheckBox *m_shared = nullptr;
    QLineEdit *m_folder = nullptr;
    QPushButton *m_browse = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_delete = nullptr;
    QList<backup::ArchiveInfo> m_archives;
};

// "Obnova ze záložní kopie": what to write back from the chosen archive.
class RestoreChoiceDialog : public QDialog
{
    Q_OBJECT
public:
    RestoreChoiceDialog(Session &session, const backup::ArchiveInfo &info, QWidget *parent = nullptr);
    backup::RestoreChoice choice() const;

private:
    void confirm();
    Session &m_s;
    QCheckBox *m_company;
    QCheckBox *m_global;
    QCheckBox *m_forms;
};

// "Vytvoření zálohy" / "Obnovení dat ze zálohy" of the main window: the common entry around the
// window. True when a restore replaced data (the caller ends the program without writing to the
// databases); otherwise the connections are open again.
bool runBackupWindow(Session &session, BackupWindow::Page page, QWidget *parent);
