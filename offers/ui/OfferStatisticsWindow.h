#pragma once
#include "offers/OfferStatistics.h"
#include "offers/ui/StatisticsCharts.h"

#include <QDialog>

#include <functional>

class QChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTableWidget;
class QWidget;
struct Session;

// What the statistics window leaves to the output module; a command without its hook is disabled.
struct StatisticsHooks
{
    // "Export do Excelu": the per-month table to an .xlsx file.
    std::function<void(Session &, const offers::StatisticsReport &, QWidget *parent)> exportWorkbook;
    // "PDF" and "Tisk": the charts with the table through the report runner.
    std::function<void(Session &, const offers::StatisticsReport &, QWidget *parent)> exportPdf;
    std::function<void(Session &, const offers::StatisticsReport &, QWidget *parent)> print;
};

// "Statistika nabídek": charts, a summary and a per-month table of the offers the user sees, for
// a period, customer, state and creating user; the filter is remembered per user.
class OfferStatisticsWindow : public QDialog
{
    Q_OBJECT
public:
    OfferStatisticsWindow(Session &s, const StatisticsHooks &hooks = {}, QWidget *parent = nullptr);
    ~OfferStatisticsWindow() override;

    const offers::StatisticsFilter &filter() const { return m_filter; }
    const offers::OfferStatistics &statistics() const { return m_stats; }
    // Shows the filter in the fields and recomputes.
    void setFilter(const offers::StatisticsFilter &filter);
    // Reads the fields and recomputes; false (with the reason below the filter) for a bad period.
    bool refresh();
    // The report for PDF and print: the figures with the charts drawn as pictures.
    offers::StatisticsReport report() const;
    QTableWidget *table() const { return m_table; }
    // Whether a chart is shown (false: its "no data" text is).
    bool chartShown(offers::StatisticsChartKind kind) const;

protected:
    void done(int result) override;

private:
    void buildFilter(QWidget *box);
    void showFilter();
    offers::StatisticsFilter readFilter() const;
    void chooseCustomer();
    void showFigures();
    void fillTable();
    QString conditionsText() const;

    Session &m_s;
    StatisticsHooks m_hooks;
    offers::StatisticsFilter m_filter;
    offers::OfferStatistics m_stats;
    bool m_showing = false;

    QComboBox *m_period = nullptr;
    QStackedWidget *m_periodPages = nullptr;
    QSpinBox *m_year = nullptr;
    QComboBox *m_quarter = nullptr;
    QSpinBox *m_quarterYear = nullptr;
    QComboBox *m_monthFrom = nullptr;
    QSpinBox *m_monthFromYear = nullptr;
    QComboBox *m_monthTo = nullptr;
    QSpinBox *m_monthToYear = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_customer = nullptr;
    QComboBox *m_state = nullptr;
    QComboBox *m_creator = nullptr;
    QLabel *m_problem = nullptr;

    QStackedWidget *m_charts[4] = {};
    QChartView *m_views[4] = {};
    QLabel *m_summary = nullptr;
    QTableWidget *m_table = nullptr;
    QList<QPushButton *> m_outputs;
};

// Opens the window when the user may read offers (Nabidky_AR below 3).
void openOfferStatistics(Session &s, QWidget *parent, const StatisticsHooks &hooks = {});
