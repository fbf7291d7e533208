#pragma once
#include "pricelist/Repricing.h"

#include <QDialog>
#include <QElapsedTimer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
struct Session;

// The frame shared by the repricing and the bulk change wizards: the pages welcome (0), settings
// (1), filter (2, whole price list only), confirmation (3) and working (4), the buttons
// "< Zpět", "Další >", "Storno"/"Zavřít" and, during the run, "Přerušit". The run works on this
// thread in batches; the progress callback lets the window repaint and take "Přerušit".
class BulkWizard : public QDialog
{
    Q_OBJECT
public:
    enum Page { Welcome = 0, Settings = 1, Filter = 2, Confirm = 3, Working = 4 };

    int page() const;
    bool running() const { return m_running; }
    // "Další >" and "< Zpět" as the buttons run them.
    void next();
    void back();
    // Told when a run over marked groups starts on a group (the price-list window makes it current).
    void setGroupStarted(std::function<void(qint64 group)> started) { m_groupStarted = std::move(started); }
    // The filter page's values (scope 0).
    pricelist::ScopeFilter filter() const;
    void setFilter(const pricelist::ScopeFilter &filter);

public slots:
    void reject() override;

protected:
    // The bold title of a page.
    static QLabel *heading(const QString &text, QWidget *parent);
    BulkWizard(Session &s, bool repricing, const pricelist::RunScope &scope, QWidget *parent);
    // Builds the pages; subclasses call it at the end of their constructors.
    void build(const QString &intro, QWidget *welcomeExtra, QWidget *settingsPage, const QString &workingTitle);
    // "Další >" on the settings page: false keeps the page (message shown).
    virtual bool settingsAccepted() { return true; }
    virtual bool withSettings() const { return true; }
    // Runs the operation over the scope with the given feedback.
    virtual void run(const pricelist::RunScope &scope, const pricelist::RunFeedback &feedback) = 0;
    void closeEvent(QCloseEvent *event) override;

    Session &m_s;
    bool m_repricing;
    pricelist::RunScope m_scope;

private:
    QWidget *buildWelcome(const QString &intro, QWidget *extra);
    QWidget *buildFilter();
    QWidget *buildConfirm();
    QWidget *buildWorking(const QString &title);
    void showPage(int page);
    void updateFilterRows();
    void pickSheet();
    void pickGroup();
    void start();
    void showProgress(qint64 done, qint64 total);

    bool m_running = false;
    std::function<void(qint64)> m_groupStarted;
    QElapsedTimer m_repaint;
    QStackedWidget *m_pages = nullptr;
    QPushButton *m_back, *m_next, *m_cancel, *m_stop;
    // Filter page.
    QCheckBox *m_all = nullptr, *m_bySheet = nullptr, *m_byGroup = nullptr, *m_byRate = nullptr;
    QLineEdit *m_sheetName = nullptr, *m_groupName = nullptr;
    QToolButton *m_sheetButton = nullptr, *m_groupButton = nullptr;
    QSpinBox *m_rate = nullptr;
    qint64 m_sheet = 0, m_group = 0;
    // Working page.
    QLabel *m_phase = nullptr, *m_current = nullptr;
    QProgressBar *m_progress = nullptr;
};
