#pragma once
#include "import/ImportDefinition.h"
#include "import/ImportRun.h"

#include <QDialog>
#include <QElapsedTimer>

class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTextEdit;
struct Session;

// "Import dat": welcome (0), the definition list (1), the source file (2), the protocol (3), and
// for a Money definition its own page (4) in place of the source file.
// The run works on this thread; its progress callback repaints the window and takes "Přerušit".
class ImportWizard : public QDialog
{
    Q_OBJECT
public:
    enum Page { Welcome = 0, Definitions = 1, SourceFile = 2, Protocol = 3, Money = 4 };

    explicit ImportWizard(Session &s, QWidget *parent = nullptr);
    int page() const;
    bool running() const { return m_running; }
    // "Další >" and "< Zpět" as the buttons run them.
    void next();
    void back();
    // The list's commands.
    void addDefinition(int typOperace);
    void editCurrent();
    void copyCurrent();
    void deleteCurrent();
    void reloadList(qint64 selectId);
    qint64 currentId() const;
    QString sourceFileName() const;
    void setSourceFileName(const QString &file);
    // The protocol text shown.
    QString protocolText() const;
    bool saveProtocol(const QString &path);
    const import::RunResult &lastResult() const { return m_result; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *buildWelcome();
    QWidget *buildDefinitions();
    QWidget *buildSourceFile();
    QWidget *buildProtocol();
    QWidget *buildMoney();
    void showMoneySettings();
    void showPage(int page);
    void updateListButtons();
    void start();
    void showLine(const import::Protocol::Line &line);
    void removeLine();
    void showProgress(qint64 done, qint64 total);
    void chooseSourceFile();
    void saveProtocolAs();

    Session &m_s;
    import::Definition m_definition;
    import::Protocol m_protocol;
    import::RunResult m_result;
    bool m_running = false;
    QElapsedTimer m_repaint;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back, *m_next, *m_close, *m_stop;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_add = nullptr, *m_edit = nullptr, *m_copy = nullptr, *m_delete = nullptr;
    QLineEdit *m_file = nullptr;
    QTextEdit *m_protocolView = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_failed = nullptr;
    QLabel *m_moneyYear = nullptr, *m_moneyAgenda = nullptr, *m_moneyKind = nullptr, *m_moneyPrices = nullptr;
};

// Main window, "Ostatní" > "Import dat": the right Import_AR below 3, then the wizard.
void openImportWizard(Session &s, QWidget *parent);
