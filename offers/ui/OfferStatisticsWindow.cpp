/*
 * Builds the offer statistics dialog: a filter panel of period, customer, state and creator
 * fields, four chart slots, a summary panel and a per-month table. Every field change goes through
 * refresh, which reads the fields into a StatisticsFilter, rejects an inverted period, recomputes
 * m_stats with computeStatistics and redraws charts, summary and table through showFigures and
 * fillTable. showFilter writes m_filter into the fields with m_showing set, so the change signals
 * it fires do not recompute halfway. The filter comes from loadStatisticsFilter in the constructor
 * and goes back through saveStatisticsFilter in done, and the output buttons hand the current
 * figures to the hooks as a StatisticsReport.
 */
#include "offers/ui/OfferStatisticsWindow.h"

#include "addressbook/ui/AddressBookWindows.h"
#include "core/Session.h"
#include "core/users/Rights.h"
#include "core/users/Users.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace offers;

namespace {

// Shown in the customer field whenever customerId is not above 0; both the clear button and
// showFilter fall back to it.
const QString kAllCustomers = QStringLiteral("všichni odběratelé");

// The 1990..2100 range bounds every year field; a filter year outside it is clamped by QSpinBox
// when showFilter sets it, and readFilter then returns the clamped year.
QSpinBox *yearBox(QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setRange(1990, 2100);
    box->setAccessibleName(QStringLiteral("rok"));
    return box;
}

// Items are months 1..12 in order, so a month's index is month − 1; showFilter and readFilter both
// rely on that offset (March is index 2).
QComboBox *monthBox(QWidget *parent)
{
    auto *box = new QComboBox(parent);
    for (int m = 1; m <= 12; ++m)
        box->addItem(monthName(m));
    return box;
}

QDateEdit *dateBox(QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setDisplayFormat(QStringLiteral("d. M. yyyy"));
    box->setCalendarPopup(true);
    return box;
}

// A page of the period fields: the widgets side by side, with texts between them.
QWidget *row(QWidget *parent, const QList<QWidget *> &widgets)
{
    // Zero margins keep the page aligned with the period combo beside it, and the trailing stretch
    // keeps the fields packed to the left.
    auto *page = new QWidget(parent);
    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return page;
}

QLabel *text(const QString &t, QWidget *parent) { return new QLabel(t, parent); }

} // namespace

// Lays out the filter, charts, table and buttons first, then loads the saved filter, shows it and
// computes once; refresh reads the fields, so they must already hold the loaded filter when it
// runs.
OfferStatisticsWindow::OfferStatisticsWindow(Session &s, const StatisticsHooks &hooks, QWidget *parent)
    : QDialog(parent), m_s(s), m_hooks(hooks)
{
    setObjectName(QStringLiteral("TfrmStatistikaNab"));
    setWindowTitle(QStringLiteral("Statistika nabídek"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto *filterBox = new QGroupBox(QStringLiteral("Zobrazit nabídky"), this);
    buildFilter(filterBox);

    // Charts two by two with the summary beside them, the table below.
    auto *chartsArea = new QWidget(this);
    auto *chartsGrid = new QGridLayout(chartsArea);
    chartsGrid->setContentsMargins(0, 0, 0, 0);
    chartsGrid->setSpacing(4);
    // Each chart slot is a stack: page 0 the chart view, page 1 a label for the "no data" text;
    // showFigures switches pages and chartShown tests for page 0. Slot i sits at row i / 2, column
    // i % 2, so slots 0..3 land at (0,0), (0,1), (1,0), (1,1).
    for (int i = 0; i < 4; ++i) {
        m_charts[i] = new QStackedWidget(chartsArea);
        m_views[i] = new QChartView(m_charts[i]);
        m_views[i]->setRenderHint(QPainter::Antialiasing);
        m_views[i]->setMinimumSize(200, 150);
        auto *empty = new QLabel(m_charts[i]);
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        empty->setFrameShape(QFrame::StyledPanel);
        m_charts[i]->addWidget(m_views[i]);
        m_charts[i]->addWidget(empty);
        chartsGrid->addWidget(m_charts[i], i / 2, i % 2);
    }
    auto *summaryBox = new QGroupBox(QStringLiteral("Souhrn"), chartsArea);
    auto *summaryLayout = new QVBoxLayout(summaryBox);
    m_summary = new QLabel(summaryBox);
    m_summary->setTextFormat(Qt::RichText);
    m_summary->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summaryLayout->addWidget(m_summary);
    summaryLayout->addStretch();
    summaryBox->setFixedWidth(220);
    // The summary spans both chart rows in column 2; only columns 0 and 1 stretch, so the summary
    // keeps its 220 px while the charts share the rest equally.
    chartsGrid->addWidget(summaryBox, 0, 2, 2, 1);
    chartsGrid->setColumnStretch(0, 1);
    chartsGrid->setColumnStretch(1, 1);

    m_table = new QTableWidget(this);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->setVisible(false);
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->setAlternatingRowColors(true);
    m_table->setAccessibleName(QStringLiteral("Přehled po měsících"));

    // One legend for both charts by state, in the offer list's colours.
    auto *legend = new QHBoxLayout;
    legend->setSpacing(4);
    legend->addWidget(new QLabel(QStringLiteral("Stavy:"), this));
    // Each swatch is filled white first so a partly transparent brush shows against white, then
    // outlined in grey; the inner block ends the QPainter before the pixmap is handed to the
    // label. The first swatch gets 2 px of spacing, the others 8 px.
    for (int state = 0; state < kStateCount; ++state) {
        QPixmap swatch(12, 12);
        swatch.fill(Qt::white);
        {
            QPainter p(&swatch);
            p.fillRect(swatch.rect(), stateChartBrush(state));
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
        }
        auto *icon = new QLabel(this);
        icon->setPixmap(swatch);
        legend->addSpacing(state ? 8 : 2);
        legend->addWidget(icon);
        legend->addWidget(new QLabel(stateChartName(state), this));
    }
    legend->addStretch();
    auto *chartsWithLegend = new QWidget(this);
    auto *chartsLayout = new QVBoxLayout(chartsWithLegend);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->setSpacing(2);
    chartsLayout->addLayout(legend);
    chartsLayout->addWidget(chartsArea, 1);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(chartsWithLegend);
    splitter->addWidget(m_table);
    // Charts get three parts of the height to the table's one; non-collapsible panes cannot be
    // dragged shut.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setChildrenCollapsible(false);

    auto *bar = new QHBoxLayout;
    // Creates one output button, disabled when its hook is empty. A click first runs refresh and
    // stops when it fails, so a hook never receives figures for a period the fields no longer
    // show. The workbook (charts false) gets only statistics, period and conditions; PDF and print
    // get report(), which also draws the chart pictures.
    const auto output = [&](const QString &caption, const QString &tip,
                            std::function<void(Session &, const StatisticsReport &, QWidget *)> hook, bool charts) {
        auto *b = new QPushButton(caption, this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setEnabled(bool(hook));
        connect(b, &QPushButton::clicked, this, [this, hook, charts] {
            if (!hook || !refresh())
                return;
            StatisticsReport r;
            if (charts) {
                r = report();
            } else {
                r.statistics = m_stats;
                r.period = periodText(m_filter);
                r.conditions = conditionsText();
            }
            hook(m_s, r, this);
        });
        bar->addWidget(b);
        m_outputs << b;
    };
    output(QStringLiteral("&Export do Excelu..."), QStringLiteral("Tabulku po měsících uložit jako sešit .xlsx"),
           m_hooks.exportWorkbook, false);
    output(QStringLiteral("&PDF..."), QStringLiteral("Grafy a tabulku uložit jako PDF"), m_hooks.exportPdf, true);
    output(QStringLiteral("&Tisk..."), QStringLiteral("Grafy a tabulku vytisknout (Alt+T)"), m_hooks.print, true);
    bar->addStretch();
    auto *close = new QPushButton(QStringLiteral("Zavřít"), this);
    close->setToolTip(QStringLiteral("Zavřít statistiku (Esc)"));
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    bar->addWidget(close);

    // Ctrl+Q shows or hides the profit as everywhere else.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        // Recomputes only when togglePurchasePrices reports a change, so the summary and table
        // follow the new profit setting.
        if (togglePurchasePrices(m_s))
            refresh();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(filterBox);
    layout->addWidget(splitter, 1);
    layout->addLayout(bar);
    // As large as the screen allows, up to a comfortable size.
    QSize size(1240, 780);
    // The size is cut to the screen's free area less 16×48; on a 1366×728 free area it becomes
    // 1240×680.
    if (const QScreen *screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(16, 48));
    resize(size);

    m_filter = loadStatisticsFilter(m_s, QDate::currentDate());
    showFilter();
    refresh();
}

OfferStatisticsWindow::~OfferStatisticsWindow() = default;

// Page order in m_periodPages must match the m_period items and the StatisticsPeriod values (year,
// quarter, months, dates), because showFilter and readFilter use int(f.period) as the index of
// both.
void OfferStatisticsWindow::buildFilter(QWidget *box)
{
    auto *grid = new QGridLayout(box);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(4);

    m_period = new QComboBox(box);
    m_period->addItems({QStringLiteral("rok"), QStringLiteral("čtvrtletí"), QStringLiteral("měsíce"),
                        QStringLiteral("od - do (datum vystavení)")});
    m_periodPages = new QStackedWidget(box);
    m_year = yearBox(box);
    m_quarter = new QComboBox(box);
    for (int q = 1; q <= 4; ++q)
        m_quarter->addItem(QStringLiteral("%1. čtvrtletí").arg(q));
    m_quarterYear = yearBox(box);
    m_monthFrom = monthBox(box);
    m_monthFromYear = yearBox(box);
    m_monthTo = monthBox(box);
    m_monthToYear = yearBox(box);
    m_from = dateBox(box);
    m_to = dateBox(box);
    m_periodPages->addWidget(row(box, {m_year}));
    m_periodPages->addWidget(row(box, {m_quarter, m_quarterYear}));
    m_periodPages->addWidget(
        row(box, {text(QStringLiteral("od"), box), m_monthFrom, m_monthFromYear, text(QStringLiteral("do"), box), m_monthTo,
                  m_monthToYear}));
    m_periodPages->addWidget(row(box, {text(QStringLiteral("od"), box), m_from, text(QStringLiteral("do"), box), m_to}));
    auto *periodLabel = new QLabel(QStringLiteral("&Období:"), box);
    periodLabel->setBuddy(m_period);

    // Read-only: the customer changes only through the choose and clear buttons, which write
    // customerId and customerName straight into m_filter; readFilter starts from m_filter, so they
    // survive every refresh.
    m_customer = new QLineEdit(kAllCustomers, box);
    m_customer->setReadOnly(true);
    m_customer->setMinimumWidth(170);
    auto *choose = new QToolButton(box);
    choose->setText(QStringLiteral("..."));
    choose->setToolTip(QStringLiteral("Výběr firmy z adresáře"));
    auto *clear = new QToolButton(box);
    clear->setText(QStringLiteral("×"));
    clear->setToolTip(QStringLiteral("Všichni odběratelé"));
    auto *customerLabel = new QLabel(QStringLiteral("O&dběratel:"), box);
    customerLabel->setBuddy(choose);

    // Index 0 is "all states", so a state's index is state + 1 and readFilter turns index 0 into
    // −1, meaning no state condition.
    m_state = new QComboBox(box);
    m_state->addItem(QStringLiteral("všechny stavy"));
    m_state->addItems(stateTexts());
    m_state->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_state->setMinimumContentsLength(22);
    auto *stateLabel = new QLabel(QStringLiteral("&Stav:"), box);
    stateLabel->setBuddy(m_state);

    m_creator = new QComboBox(box);
    // Item data −1 means no creator condition; readFilter stores the current item's data and
    // conditionsText tests creator >= 0.
    m_creator->addItem(QStringLiteral("všichni uživatelé"), -1);
    for (const CreatorEntry &e : offerCreators(m_s))
        m_creator->addItem(e.name, e.id);
    m_creator->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_creator->setMinimumContentsLength(14);
    auto *creatorLabel = new QLabel(QStringLiteral("&Vystavil:"), box);
    creatorLabel->setBuddy(m_creator);

    // Holds refresh's message about an inverted period; cleared on the next valid refresh.
    m_problem = new QLabel(box);
    m_problem->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *first = new QHBoxLayout;
    first->addWidget(periodLabel);
    first->addWidget(m_period);
    first->addWidget(m_periodPages);
    first->addWidget(m_problem, 1);
    auto *second = new QHBoxLayout;
    second->addWidget(customerLabel);
    second->addWidget(m_customer, 2);
    second->addWidget(choose);
    second->addWidget(clear);
    second->addSpacing(12);
    second->addWidget(stateLabel);
    second->addWidget(m_state, 2);
    second->addSpacing(12);
    second->addWidget(creatorLabel);
    second->addWidget(m_creator, 1);
    grid->addLayout(first, 0, 0);
    grid->addLayout(second, 1, 0);

    // Switching the period shows its page of fields and recomputes with them.
    connect(m_period, &QComboBox::currentIndexChanged, this, [this](int i) {
        m_periodPages->setCurrentIndex(i);
        refresh();
    });
    for (QSpinBox *b : {m_year, m_quarterYear, m_monthFromYear, m_monthToYear})
        connect(b, &QSpinBox::valueChanged, this, [this] { refresh(); });
    for (QComboBox *b : {m_quarter, m_monthFrom, m_monthTo, m_state, m_creator})
        connect(b, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    for (QDateEdit *b : {m_from, m_to})
        connect(b, &QDateEdit::dateChanged, this, [this] { refresh(); });
    connect(choose, &QToolButton::clicked, this, &OfferStatisticsWindow::chooseCustomer);
    // Resets the customer to none and recomputes.
    connect(clear, &QToolButton::clicked, this, [this] {
        m_filter.customerId = 0;
        m_filter.customerName.clear();
        m_customer->setText(kAllCustomers);
        refresh();
    });
}

// Every setter below emits a change signal whose slot calls refresh; m_showing makes refresh
// return early. Without it the first setter would read the half-updated fields into m_filter,
// which f refers to, and the later lines would show corrupted values.
void OfferStatisticsWindow::showFilter()
{
    m_showing = true;
    const StatisticsFilter &f = m_filter;
    m_period->setCurrentIndex(int(f.period));
    m_periodPages->setCurrentIndex(int(f.period));
    m_year->setValue(f.year);
    // Quarter 1..4 maps to index 0..3; f.year feeds both the year page and the quarter page.
    m_quarter->setCurrentIndex(f.quarter - 1);
    m_quarterYear->setValue(f.year);
    m_monthFrom->setCurrentIndex(f.monthFrom.month() - 1);
    m_monthFromYear->setValue(f.monthFrom.year());
    m_monthTo->setCurrentIndex(f.monthTo.month() - 1);
    m_monthToYear->setValue(f.monthTo.year());
    m_from->setDate(f.from);
    m_to->setDate(f.to);
    m_customer->setText(f.customerId > 0 ? f.customerName : kAllCustomers);
    m_state->setCurrentIndex(f.state + 1);
    // A creator missing from the combo gets an extra item with its id, so the saved choice is kept
    // instead of falling back to index −1.
    int creator = m_creator->findData(f.creator);
    if (creator < 0) {
        // A user whose offers are gone still stays chosen.
        m_creator->addItem(QStringLiteral("uživatel %1").arg(f.creator), f.creator);
        creator = m_creator->count() - 1;
    }
    m_creator->setCurrentIndex(creator);
    m_showing = false;
}

// Reads only the fields of the chosen period; the other periods' values, the customer and anything
// else stay as in m_filter, so switching back finds them unchanged.
StatisticsFilter OfferStatisticsWindow::readFilter() const
{
    StatisticsFilter f = m_filter;
    // The cast relies on the combo items being in StatisticsPeriod order.
    f.period = StatisticsPeriod(m_period->currentIndex());
    switch (f.period) {
    case StatisticsPeriod::Year: f.year = m_year->value(); break;
    case StatisticsPeriod::Quarter:
        f.year = m_quarterYear->value();
        f.quarter = m_quarter->currentIndex() + 1;
        break;
    case StatisticsPeriod::Months:
        // Months are stored as the first day of the month: index 2 with year 2024 gives 1 March
        // 2024.
        f.monthFrom = QDate(m_monthFromYear->value(), m_monthFrom->currentIndex() + 1, 1);
        f.monthTo = QDate(m_monthToYear->value(), m_monthTo->currentIndex() + 1, 1);
        break;
    case StatisticsPeriod::Dates:
        f.from = m_from->date();
        f.to = m_to->date();
        break;
    }
    f.state = m_state->currentIndex() - 1;
    f.creator = m_creator->currentData().toInt();
    return f;
}

void OfferStatisticsWindow::setFilter(const StatisticsFilter &filter)
{
    m_filter = filter;
    showFilter();
    refresh();
}

// Returns false without touching m_filter or the figures while showFilter runs, or when
// periodRange of the read filter is invalid; the previous figures then stay with the message. On
// success m_filter is replaced, so done saves the last valid filter.
bool OfferStatisticsWindow::refresh()
{
    if (m_showing)
        return false;
    const StatisticsFilter f = readFilter();
    if (!periodRange(f).isValid()) {
        // Only the months and dates periods can be inverted in the fields, so the message names
        // whichever of the two applies.
        m_problem->setText(f.period == StatisticsPeriod::Months
                               ? QStringLiteral("První měsíc období je pozdější než poslední.")
                               : QStringLiteral("Datum „od“ je pozdější než datum „do“."));
        return false;
    }
    m_problem->clear();
    m_filter = f;
    m_stats = computeStatistics(m_s, m_filter);
    showFigures();
    return true;
}

void OfferStatisticsWindow::chooseCustomer()
{
    // An empty result (the choice was cancelled) leaves customer and figures as they were;
    // otherwise the name is read from Adresar by the chosen ID.
    const std::optional<qint64> id = chooseCompanyAddress(m_s, this);
    if (!id)
        return;
    m_filter.customerId = *id;
    m_filter.customerName =
        m_s.company.scalar(QStringLiteral("SELECT Nazev FROM Adresar WHERE ID = :ID"), {{QStringLiteral("ID"), *id}}).toString();
    m_customer->setText(m_filter.customerName);
    refresh();
}

// Lists only the active conditions, joined by commas, and is empty when none is set. The creator
// comes from the combo's text, so the "uživatel N" item shows as such.
QString OfferStatisticsWindow::conditionsText() const
{
    QStringList parts;
    if (m_filter.customerId > 0)
        parts << QStringLiteral("odběratel ") + m_filter.customerName;
    if (m_filter.state >= 0)
        parts << QStringLiteral("stav ") + stateText(m_filter.state);
    if (m_filter.creator >= 0)
        parts << QStringLiteral("vystavil ") + m_creator->currentText();
    return parts.join(QStringLiteral(", "));
}

bool OfferStatisticsWindow::chartShown(StatisticsChartKind kind) const
{
    return m_charts[int(kind)]->currentIndex() == 0;
}

// buildChart returns null when a chart has nothing to draw; then the view gets an empty QChart and
// the label page shows the title and empty text. QChartView releases the previous chart without
// deleting it, so it is deleted here after the new one is set.
void OfferStatisticsWindow::showFigures()
{
    const QString currency = m_s.settings.symbolMeny;
    for (StatisticsChartKind kind : kStatisticsCharts) {
        const int i = int(kind);
        QChart *chart = buildChart(kind, m_stats, currency, false);
        QChart *old = m_views[i]->chart();
        if (chart) {
            m_views[i]->setChart(chart);
            m_charts[i]->setCurrentIndex(0);
        } else {
            m_views[i]->setChart(new QChart);
            auto *label = static_cast<QLabel *>(m_charts[i]->widget(1));
            label->setText(QStringLiteral("<b>%1</b><br/><br/>%2").arg(chartTitle(kind).toHtmlEscaped(),
                                                                       chartEmptyText(kind).toHtmlEscaped()));
            m_charts[i]->setCurrentIndex(1);
        }
        delete old;
    }

    const StatisticsSummary &sum = m_stats.summary;
    // Each figure takes two table rows, the grey label above the bold value; both are HTML-escaped
    // before going into the rich-text label.
    const auto line = [](const QString &label, const QString &value) {
        return QStringLiteral("<tr><td style='color:#55606b; padding-right:6px'>%1</td></tr><tr><td style='padding-bottom:6px'><b>%2</b></td></tr>")
            .arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    };
    QString html = QStringLiteral("<p style='color:#55606b'>%1</p><table cellspacing='0' cellpadding='0'>")
                       .arg(periodText(m_filter).toHtmlEscaped());
    html += line(QStringLiteral("Počet nabídek"), czechNumber(sum.count, 0));
    html += line(QStringLiteral("Celkem bez DPH"), czechMoney(sum.net, currency));
    // The average is shown only for a nonzero count; the rate and days are optionals and show "–"
    // when empty.
    html += line(QStringLiteral("Průměr na nabídku"), sum.count ? czechMoney(sum.averageNet, currency) : QStringLiteral("–"));
    html += line(QStringLiteral("Úspěšnost"), sum.acceptanceRate ? czechPercent(*sum.acceptanceRate) : QStringLiteral("–"));
    html += line(QStringLiteral("Průměrná doba vyřízení"), sum.averageDays ? czechDays(*sum.averageDays) : QStringLiteral("–"));
    if (m_stats.profitShown)
        html += line(QStringLiteral("Celkový zisk"), czechMoney(sum.profit, currency));
    html += QStringLiteral("</table>");
    // A partial failure in computeStatistics adds a red note below the figures.
    if (!m_stats.ok)
        html += QStringLiteral("<p style='color:#b00000'>Některé údaje se nepodařilo načíst.</p>");
    m_summary->setText(html);
    fillTable();
}

// Rebuilds the table from scratch: the columns depend on profitShown, and there is one row per
// month plus a bold total row, so 12 months give 13 rows.
void OfferStatisticsWindow::fillTable()
{
    const QList<StatisticsColumn> columns = statisticsColumns(m_stats.profitShown);
    m_table->clear();
    m_table->setColumnCount(int(columns.size()));
    m_table->setRowCount(int(m_stats.months.size()) + 1);
    QStringList titles;
    for (const StatisticsColumn &c : columns)
        titles << c.title;
    m_table->setHorizontalHeaderLabels(titles);
    const auto put = [&](int r, const QVariantList &values, bool bold) {
        for (int c = 0; c < columns.size(); ++c) {
            // values.value(c) yields an invalid QVariant past the end of a row; Rate shows it as
            // "–", while Count and Money show 0. A Month value that is a date goes through
            // monthLabel, anything else (such as the total row's label) is shown as text.
            const QVariant &v = values.value(c);
            QString t;
            switch (columns[c].kind) {
            case StatisticsColumn::Month: t = v.userType() == QMetaType::QDate ? monthLabel(v.toDate()) : v.toString(); break;
            case StatisticsColumn::Count: t = czechNumber(v.toDouble(), 0); break;
            case StatisticsColumn::Money: t = czechNumber(v.toDouble(), 2); break;
            case StatisticsColumn::Rate: t = v.isValid() ? czechPercent(v.toDouble()) : QStringLiteral("–"); break;
            }
            auto *item = new QTableWidgetItem(t);
            item->setTextAlignment(columns[c].kind == StatisticsColumn::Month ? Qt::AlignLeft | Qt::AlignVCenter
                                                                              : Qt::AlignRight | Qt::AlignVCenter);
            if (bold) {
                QFont f = item->font();
                f.setBold(true);
                item->setFont(f);
            }
            m_table->setItem(r, c, item);
        }
    };
    for (int r = 0; r < m_stats.months.size(); ++r)
        put(r, statisticsRow(m_stats.months[r], m_stats.profitShown), false);
    put(int(m_stats.months.size()), statisticsTotalRow(m_stats), true);
    m_table->resizeColumnsToContents();
}

// Each chart entry carries its title, a picture drawn by chartPicture at a fixed 900×430 whatever
// the window size, and its empty text.
StatisticsReport OfferStatisticsWindow::report() const
{
    StatisticsReport r;
    r.statistics = m_stats;
    r.period = periodText(m_filter);
    r.conditions = conditionsText();
    for (StatisticsChartKind kind : kStatisticsCharts)
        r.charts.append({chartTitle(kind), chartPicture(kind, m_stats, m_s.settings.symbolMeny, QSize(900, 430)),
                         chartEmptyText(kind)});
    return r;
}

// Saves the filter on every close, by button or Esc, before the dialog closes.
void OfferStatisticsWindow::done(int result)
{
    saveStatisticsFilter(m_s, m_filter);
    QDialog::done(result);
}

void openOfferStatistics(Session &s, QWidget *parent, const StatisticsHooks &hooks)
{
    // Without open access to the offers module no window is created; otherwise the dialog runs
    // modally on the stack.
    if (!checkRight(s, Module::Nabidky, Access::Open))
        return;
    OfferStatisticsWindow window(s, hooks, parent);
    window.exec();
}
