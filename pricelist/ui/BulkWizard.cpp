/*
 * BulkWizard is a QDialog that walks through stacked pages (welcome, a subclass's settings page,
 * filter, confirm, working) with its own Back, Next, Cancel and Stop buttons. A subclass sets its
 * title, calls build() with its settings page and overrides settingsAccepted() and run();
 * PageFlow, built from the repricing flag, the scope kind and withSettings(), picks the page after
 * or before the current one. Next on the confirm page calls start(), which shows the working page
 * and runs the subclass synchronously. The run's feedback callbacks pump the event loop so the
 * window repaints and Stop can be pressed. While it runs, reject and close are refused, and the
 * dialog is accepted when it ends.
 */
#include "pricelist/ui/BulkWizard.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/GroupSelectList.h"
#include "pricelist/ui/SheetList.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QToolButton *dots(const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    return b;
}

} // namespace

QLabel *BulkWizard::heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

BulkWizard::BulkWizard(Session &s, bool repricing, const RunScope &scope, QWidget *parent)
    : QDialog(parent), m_s(s), m_repricing(repricing), m_scope(scope)
{
    // Removes the title bar's "?" button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

void BulkWizard::build(const QString &intro, QWidget *welcomeExtra, QWidget *settingsPage, const QString &workingTitle)
{
    // The order of addWidget must match the page constants Welcome…Working that showPage() and
    // page() use as stack indices.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildWelcome(intro, welcomeExtra));
    m_pages->addWidget(settingsPage);
    m_pages->addWidget(buildFilter());
    m_pages->addWidget(buildConfirm());
    m_pages->addWidget(buildWorking(workingTitle));

    m_back = new QPushButton(QStringLiteral("< &Zpět"), this);
    m_next = new QPushButton(QStringLiteral("&Další >"), this);
    m_cancel = new QPushButton(m_repricing ? QStringLiteral("Storno") : QStringLiteral("Zavřít"), this);
    m_stop = new QPushButton(QStringLiteral("&Přerušit"), this);
    // Enter advances through Next; the other buttons never become the default button when they
    // take focus.
    m_next->setDefault(true);
    for (QPushButton *b : {m_back, m_cancel, m_stop})
        b->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &BulkWizard::back);
    connect(m_next, &QPushButton::clicked, this, &BulkWizard::next);
    connect(m_cancel, &QPushButton::clicked, this, &BulkWizard::reject);
    // Stop does not interrupt run() itself; it sets the session's cancel request for the running
    // code to notice, and start() clears it afterwards.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_s.progress.requestCancel(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_stop);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    setMinimumSize(600, 480);
    // showPage() also sets which buttons are visible.
    showPage(Welcome);
}

QWidget *BulkWizard::buildWelcome(const QString &intro, QWidget *extra)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    // windowTitle() is read now, so the subclass must set its title before calling build().
    layout->addWidget(heading(windowTitle(), page));
    layout->addWidget(wrapped(intro, page));
    if (extra)
        layout->addWidget(extra);
    layout->addSpacing(8);
    auto *warning = wrapped(QStringLiteral("<b>Varování:</b> provedené změny budou nevratné! Před spuštěním funkce proto "
                                           "doporučujeme provést zálohu dat (volba Ostatní / Zálohování &gt;&gt; Vytvoření "
                                           "zálohy)."),
                            page);
    warning->setTextFormat(Qt::RichText);
    layout->addWidget(warning);
    // The tip appears only when the wizard was opened for a narrower scope than the whole price
    // list.
    if (m_scope.kind != BulkScope::WholePriceList)
        layout->addWidget(wrapped(QStringLiteral("Tip: pokud chcete operaci provést v celém listu (nebo celé skupině), je "
                                                 "vhodnější tuto funkci spustit z hlavní plochy volbou Ostatní / Operace s "
                                                 "ceníkem >> přecenění nákupních a prodejních cen."),
                                  page));
    // An empty notice adds nothing to the page.
    const QString notice = otherStationsNotice(m_s);
    if (!notice.isEmpty()) {
        auto *n = wrapped(notice, page);
        n->setStyleSheet(QStringLiteral("color: #a00000;"));
        layout->addWidget(n);
    }
    layout->addStretch();
    return page;
}

QWidget *BulkWizard::buildFilter()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Výběr položek"), page));
    // Checked from the start, so the default run covers the whole price list.
    m_all = new QCheckBox(QStringLiteral("provést změny na &všech položkách v ceníku (ve všech listech a skupinách)"), page);
    m_all->setChecked(true);
    layout->addWidget(m_all);
    auto *grid = new QGridLayout;
    m_bySheet = new QCheckBox(QStringLiteral("pouze &list"), page);
    m_sheetName = new QLineEdit(page);
    m_sheetName->setReadOnly(true);
    m_sheetButton = dots(QStringLiteral("Výběr listu"), page);
    m_byGroup = new QCheckBox(QStringLiteral("pouze &skupina"), page);
    m_groupName = new QLineEdit(page);
    m_groupName->setReadOnly(true);
    m_groupButton = dots(QStringLiteral("Výběr skupiny"), page);
    grid->addWidget(m_bySheet, 0, 0);
    grid->addWidget(m_sheetName, 0, 1);
    grid->addWidget(m_sheetButton, 0, 2);
    grid->addWidget(m_byGroup, 1, 0);
    grid->addWidget(m_groupName, 1, 1);
    grid->addWidget(m_groupButton, 1, 2);
    // The VAT-rate row exists only when repricing. Otherwise m_byRate and m_rate are not created
    // here, and every later use tests them first.
    if (m_repricing) {
        m_byRate = new QCheckBox(QStringLiteral("pouze položky se sazbou &DPH"), page);
        m_rate = new QSpinBox(page);
        m_rate->setRange(0, 100);
        m_rate->setSuffix(QStringLiteral(" %"));
        auto *rateRow = new QHBoxLayout;
        rateRow->addWidget(m_rate);
        rateRow->addStretch();
        grid->addWidget(m_byRate, 2, 0);
        grid->addLayout(rateRow, 2, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();

    // Checking "all" unchecks the narrower filters; unchecking it leaves them as they were.
    connect(m_all, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            for (QCheckBox *c : {m_bySheet, m_byGroup, m_byRate})
                if (c)
                    c->setChecked(false);
        updateFilterRows();
    });
    for (QCheckBox *c : {m_bySheet, m_byGroup, m_byRate})
        if (c)
            connect(c, &QCheckBox::toggled, this, &BulkWizard::updateFilterRows);
    connect(m_sheetButton, &QToolButton::clicked, this, &BulkWizard::pickSheet);
    connect(m_groupButton, &QToolButton::clicked, this, &BulkWizard::pickGroup);
    // Sets the initial enabled state to match the checked "all" box.
    updateFilterRows();
    return page;
}

QWidget *BulkWizard::buildConfirm()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(windowTitle(), page));
    layout->addStretch();
    // On this page Next calls start() instead of moving on.
    auto *text = wrapped(QStringLiteral("Operaci dokončíte stisknutím tlačítka [Další]"), page);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    layout->addStretch();
    return page;
}

QWidget *BulkWizard::buildWorking(const QString &title)
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(title, page));
    layout->addStretch();
    m_phase = wrapped(QString(), page);
    m_current = wrapped(QString(), page);
    m_progress = new QProgressBar(page);
    // An empty bar until the first progress report sets the real range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_phase);
    layout->addWidget(m_current);
    layout->addWidget(m_progress);
    layout->addStretch();
    return page;
}

void BulkWizard::updateFilterRows()
{
    // The narrower checkboxes are disabled while "all" is on; each editor and button follows its
    // own checkbox.
    const bool all = m_all->isChecked();
    for (QCheckBox *c : {m_bySheet, m_byGroup, m_byRate})
        if (c)
            c->setEnabled(!all);
    m_sheetName->setEnabled(m_bySheet->isChecked());
    m_sheetButton->setEnabled(m_bySheet->isChecked());
    m_groupName->setEnabled(m_byGroup->isChecked());
    m_groupButton->setEnabled(m_byGroup->isChecked());
    if (m_rate)
        m_rate->setEnabled(m_byRate->isChecked());
}

void BulkWizard::pickSheet()
{
    // The current sheet is passed to the chooser; no choice or an id of 0 or less changes nothing.
    const std::optional<qint64> chosen = ::chooseSheet(m_s, SheetList::Mode::Select, m_sheet, this);
    if (!chosen || *chosen <= 0)
        return;
    // The sheet is looked up again for its name; an id not found in Sklady leaves the previous
    // choice.
    for (const Sheet &sheet : loadSheets(m_s.company))
        if (sheet.ID == *chosen) {
            if (m_sheet != sheet.ID) {
                // A group belongs to one sheet: choosing a sheet clears it.
                m_group = 0;
                m_groupName->clear();
            }
            m_sheet = sheet.ID;
            m_sheetName->setText(sheet.Nazev);
        }
}

void BulkWizard::pickGroup()
{
    // Groups are chosen within a sheet, so a sheet must come first.
    if (m_sheet <= 0) {
        m_s.prompter.information(QStringLiteral("Nejprve vyberte list."));
        return;
    }
    const std::optional<qint64> chosen = ::chooseGroup(m_s, m_sheet, m_group, this);
    if (!chosen || *chosen <= 0)
        return;
    // A group that can no longer be loaded leaves the previous choice.
    if (const std::optional<Group> g = loadGroup(m_s.company, *chosen)) {
        m_group = g->ID;
        m_groupName->setText(g->Nazev);
    }
}

ScopeFilter BulkWizard::filter() const
{
    ScopeFilter f;
    f.allItems = m_all->isChecked();
    f.bySheet = m_bySheet->isChecked();
    f.sheet = m_sheet;
    f.byGroup = m_byGroup->isChecked();
    f.group = m_group;
    // Without the rate widgets the rate filter is off, with rate 0.
    f.byRate = m_byRate && m_byRate->isChecked();
    f.rate = m_rate ? m_rate->value() : 0;
    return f;
}

void BulkWizard::setFilter(const ScopeFilter &f)
{
    m_all->setChecked(f.allItems);
    m_bySheet->setChecked(f.bySheet);
    m_byGroup->setChecked(f.byGroup);
    if (m_byRate)
        m_byRate->setChecked(f.byRate);
    // The spin box holds whole percents, so a rate such as 20.6 shows as 21.
    if (m_rate)
        m_rate->setValue(qRound(f.rate));
    // The ids are kept as given even when no sheet or group with that id exists; only the names
    // stay empty then.
    m_sheet = f.sheet;
    m_group = f.group;
    m_sheetName->clear();
    m_groupName->clear();
    for (const Sheet &sheet : loadSheets(m_s.company))
        if (sheet.ID == m_sheet)
            m_sheetName->setText(sheet.Nazev);
    if (const std::optional<Group> g = m_group > 0 ? loadGroup(m_s.company, m_group) : std::nullopt)
        m_groupName->setText(g->Nazev);
    updateFilterRows();
}

int BulkWizard::page() const { return m_pages->currentIndex(); }

void BulkWizard::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    // Back is hidden on the welcome and working pages; on the working page only Stop is shown.
    m_back->setVisible(page != Welcome && page != Working);
    m_next->setVisible(page != Working);
    m_cancel->setVisible(page != Working);
    m_stop->setVisible(page == Working);
    if (QWidget *w = m_pages->currentWidget())
        w->setFocus();
    if (page != Working)
        m_next->setFocus();
}

void BulkWizard::next()
{
    // PageFlow decides which pages are skipped for this kind of wizard and scope.
    const PageFlow flow{m_repricing, m_scope.kind, withSettings()};
    const int current = page();
    // A refused Settings or Filter page keeps the wizard where it is.
    if (current == Settings && !settingsAccepted())
        return;
    if (current == Filter) {
        const QString problem = checkFilter(filter(), m_repricing);
        if (!problem.isEmpty()) {
            m_s.prompter.warning(problem);
            return;
        }
    }
    // The confirm page never moves through PageFlow; it starts the run.
    if (current == Confirm) {
        start();
        return;
    }
    showPage(flow.next(current));
}

void BulkWizard::back()
{
    const PageFlow flow{m_repricing, m_scope.kind, withSettings()};
    // Back does nothing on the welcome page or during the run.
    if (page() != Welcome && page() != Working)
        showPage(flow.previous(page()));
}

void BulkWizard::start()
{
    showPage(Working);
    // m_running makes reject() and closeEvent() refuse while run() works.
    m_running = true;
    RunScope scope = m_scope;
    // Only a whole-price-list scope takes the choices of the filter page; any other scope runs
    // with the filter it came with.
    if (scope.kind == BulkScope::WholePriceList)
        scope.filter = filter();
    RunFeedback feedback;
    feedback.phase = [this](const QString &text) {
        m_phase->setText(text);
        // A new phase repaints at once; a new current text waits for the next event pump in
        // showProgress().
        QApplication::processEvents();
    };
    feedback.current = [this](const QString &text) { m_current->setText(text); };
    feedback.groupStarted = m_groupStarted;
    feedback.progress = [this](qint64 done, qint64 total) { showProgress(done, total); };
    // Starts the timer that showProgress() uses to space out event pumping.
    m_repaint.start();
    run(scope, feedback);
    m_running = false;
    // Clears a pending Stop, so the next run does not begin cancelled.
    m_s.progress.clearCancel();
    // The wizard ends as run whatever came of it: the lists re-read what was written.
    accept();
}

void BulkWizard::showProgress(qint64 done, qint64 total)
{
    // Scaled, so that a list longer than the bar's int range still fills it.
    const int max = total > 0 ? int(qMin<qint64>(total, 1000000)) : 1;
    m_progress->setRange(0, max);
    m_progress->setValue(total > 0 ? int(done * max / total) : 0);
    // The window repaints and takes "Přerušit" a few times a second.
    if (m_repaint.elapsed() >= 40 || done >= total) {
        m_repaint.restart();
        QApplication::processEvents();
    }
}

void BulkWizard::reject()
{
    // Cancel and Escape are ignored while the run is in progress.
    if (m_running)
        return;
    QDialog::reject();
}

void BulkWizard::closeEvent(QCloseEvent *event)
{
    // Closing the window is refused during the run; Stop is the only way to end it early.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}
