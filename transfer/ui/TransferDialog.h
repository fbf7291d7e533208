#pragma once
#include "transfer/Transfer.h"

#include <QDialog>
#include <memory>

struct Session;
class Progress;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// "Synchronizace dat": the export or the import page (by direction), then the working page with
// its progress and "[přerušit]" while the transfer runs; back to the direction page on failure,
// closed on success.
class TransferDialog : public QDialog
{
    Q_OBJECT
public:
    TransferDialog(Session &session, transfer::Direction direction, QWidget *parent = nullptr);
    ~TransferDialog() override;

    // For tests and the screenshots: the working page as a run shows it.
    void showWorkingPage(const QString &message, bool cancellable);
    bool working() const { return m_working; }
    // The working page as the logic sees it.
    Progress &progress();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;

private:
    class PageProgress;
    struct DirectionPage;
    QWidget *buildDirectionPage(const DirectionPage &setup);
    QWidget *buildWorkingPage();
    void choosePath();
    void run();
    void endWork();

    Session &m_s;
    transfer::Direction m_direction;
    std::unique_ptr<PageProgress> m_progress;
    bool m_working = false;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_directionPage = nullptr;
    QCheckBox *m_addresses = nullptr;
    QCheckBox *m_fullSync = nullptr;
    QCheckBox *m_priceList = nullptr;
    QLineEdit *m_path = nullptr;
    QLabel *m_message = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_cancel = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_close = nullptr;
};

// The menu entries "Exportovat na jiný počítač" and "Importovat z jiného počítače": the right is
// checked first; without it the refusal is shown and nothing opens.
void openTransferDialog(Session &session, transfer::Direction direction, QWidget *parent);
