#pragma once
#include "core/companies/CompanyList.h"

#include <QDialog>

struct Session;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Seznam firem". In choosing mode only "OK" and "Storno" remain and a name is returned.
class CompanyListDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Normal, Choosing };
    enum class Action { None, Open, Redirected, Maintenance };

    CompanyListDialog(Session &session, Mode mode, DataFolderChooser chooseDataFolder = {}, QWidget *parent = nullptr);
    Action action() const { return m_action; }
    // The entry chosen with "Otevřít"/"OK" (or just added).
    CompanyEntry chosen() const { return m_chosen; }

private:
    void fill(const QString &currentFile);
    int currentRow() const;
    void finish(Action action);
    void openCurrent();
    void addCompany();
    void addDemo();
    void removeCompany();
    void redirect();
    void maintenance();

    Session &m_session;
    Mode m_mode;
    DataFolderChooser m_chooseDataFolder;
    QList<CompanyEntry> m_list;
    QTableWidget *m_grid;
    QPushButton *m_open;
    QPushButton *m_demo;
    QPushButton *m_remove;
    QPushButton *m_repair;
    Action m_action = Action::None;
    CompanyEntry m_chosen;
};

// The company list in normal mode (menu "Seznam firem", double click on the company name in the
// status bar). chooseDataFolder shows the dialog "Umístění datové složky".
CompanyListOutcome showCompanyList(Session &session, const DataFolderChooser &chooseDataFolder, QWidget *parent = nullptr);
// The company list in choosing mode (start-up without a company database, the user card):
// the chosen database name, or nullopt.
std::optional<QString> chooseCompany(Session &session, QWidget *parent = nullptr);
