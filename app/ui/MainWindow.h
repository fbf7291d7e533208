#pragma once
#include <QMainWindow>
#include <functional>

struct Session;
class NotesBoard;
class QLabel;
class QMenu;
class QPushButton;

// The program's home: the big module buttons, the "Ostatní" menu, the notes board with the
// company logo beside it, and the status bar.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(Session &session, QWidget *parent = nullptr);
    // Shows the current company and user on the status bar.
    void refreshStatus();
    // A company just created from the company list: its first values loaded and the settings
    // dialog opened so that the user fills in the company's data.
    void askNewCompanyData();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPushButton *bigButton(const QString &text, const QString &tip);
    QMenu *buildOtherMenu();
    void showAbout();
    void runOnce(QPushButton *button, const std::function<void()> &open);
    void showCompanyList();
    void runBackup(bool create);
    void togglePurchasePrices();

    Session &m_session;
    QLabel *m_company;
    QLabel *m_user;
    QLabel *m_version;
    QLabel *m_logo;
    NotesBoard *m_board;
    bool m_exiting = false;
};
