/*
 * Builds Qt Charts charts of offer statistics: stacked bars per month by offer state (counts or
 * net amounts), a line of the monthly acceptance rate, and horizontal bars of the top customers.
 * buildChart first asks chartHasData and returns nullptr when there is nothing to draw; otherwise
 * it calls the builder for that kind. The builders share newChart for styling, valueAxis for round
 * Czech axis labels, and monthAxis with addMonthNames, which draws month names as scene text items
 * below the plot. Those text items are re-placed whenever the plot area changes. chartPicture
 * renders a chart off-screen into a PNG.
 */
#include "offers/ui/StatisticsCharts.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QBuffer>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QHorizontalBarSeries>
#include <QFontMetricsF>
#include <QImage>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QScatterSeries>
#include <QStackedBarSeries>
#include <QValueAxis>

#include <cmath>
#include <functional>

namespace offers {

namespace {

// Short state names for legends.
const QStringList kStateShort = {
    QStringLiteral("rozpracované"), QStringLiteral("odeslané"),   QStringLiteral("korekce"),
    QStringLiteral("uzavřené"),     QStringLiteral("bez reakce"), QStringLiteral("zamítnuté"),
    QStringLiteral("stornované"),
};

// The colours of the offer list; the three red states told apart by shade and hatching.
QBrush stateBrush(int state)
{
    // The list colour is the base; three states override it. The cancelled state returns early
    // with a hatched brush instead of a solid fill.
    QColor c(QRgb(stateListColour(state)));
    if (state == StateOdeslana)
        c = QColor(0x40, 0x40, 0x40);  // black bars would hide the axis
    if (state == StateZamitnuta)
        c = QColor(0xB0, 0x00, 0x00);
    if (state == StateStornovana)
        return QBrush(QColor(0xFF, 0x00, 0x00), Qt::BDiagPattern);
    return QBrush(c);
}

QString monthCategory(const QDate &month, bool withYear)
{
    // With the year, the name gets a two-digit year: 2024 gives "24", and 2005 is padded to "05".
    return withYear ? shortMonthName(month.month()) + QLatin1Char(' ') + QString::number(month.year() % 100).rightJustified(2, QLatin1Char('0'))
                    : shortMonthName(month.month());
}

QStringList monthCategories(const OfferStatistics &st)
{
    // The year is added only when the first and last months fall in different years. An empty
    // month list gives names without years.
    const bool withYear = !st.months.isEmpty() && st.months.first().month.year() != st.months.last().month.year();
    QStringList c;
    for (const MonthFigures &m : st.months)
        c << monthCategory(m.month, withYear);
    return c;
}

double niceStep(double raw)
{
    // A non-positive raw value gives a step of 1.
    if (raw <= 0)
        return 1;
    // Rounds up to 1, 2, 2.5, 5 or 10 times a power of ten. For 37, the power is 10 and the first
    // factor with 37 <= f × 10 is 5, giving 50. For 0.3, the power is 0.1 and the result is 0.5.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : {1.0, 2.0, 2.5, 5.0, 10.0})
        if (raw <= f * power)
            return f * power;
    return 10 * power;
}

// A value axis with Czech labels at round values (a value axis can only print with printf).
QCategoryAxis *valueAxis(double max, bool whole, const std::function<QString(double)> &label)
{
    auto *axis = new QCategoryAxis;
    // Aims at about five steps; whole rounds the step up to an integer of at least 1. The 1e-9
    // tolerance stops an exact multiple from getting an extra step. For max 37, niceStep(7.4) is
    // 10 and n = ceil(3.7) = 4, so the labels are 0, 10, 20, 30, 40. For max 0, the step is 1 and
    // n is 1.
    double step = niceStep(max / 5);
    if (whole)
        step = std::max(1.0, std::ceil(step));
    const int n = std::max(1, int(std::ceil(max / step - 1e-9)));
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The first category ends at 0. Starting just below 0 gives it a non-zero width, so the 0
    // label can be placed.
    axis->setStartValue(-step * 1e-6);
    for (int i = 0; i <= n; ++i)
        axis->append(label(i * step), i * step);
    axis->setRange(0, n * step);
    axis->setGridLineVisible(true);
    return axis;
}

QChart *newChart(StatisticsChartKind kind)
{
    auto *chart = new QChart;
    chart->setTitle(chartTitle(kind));
    QFont title = chart->titleFont();
    title.setBold(true);
    title.setPointSizeF(9.5);
    chart->setTitleFont(title);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 2, 16, 2));  // room for the last value label
    chart->layout()->setContentsMargins(0, 0, 0, 0);
    QFont legend = chart->legend()->font();
    legend.setPointSizeF(7.5);
    chart->legend()->setFont(legend);
    chart->legend()->setAlignment(Qt::AlignBottom);
    return chart;
}

void smallLabels(QAbstractAxis *axis)
{
    QFont f = axis->labelsFont();
    f.setPointSizeF(7.5);
    axis->setLabelsFont(f);
}

// Months along the bottom. The axis itself would cut a name down to "..." as soon as it is a
// little wider than its month, so the axis keeps only the room and the names are drawn below it:
// as many as fit side by side, evenly spaced.
QValueAxis *monthAxis(const OfferStatistics &st)
{
    auto *x = new QValueAxis;
    // Month i sits at x = i. The range reaches half a slot beyond each end, so every bar or point
    // is centred in its slot.
    x->setRange(-0.5, double(st.months.size()) - 0.5);
    x->setLabelsVisible(false);
    x->setGridLineVisible(false);
    x->setTickCount(2);
    // The blank title reserves one line of height below the axis for the names drawn by
    // addMonthNames; its font matches the names' size.
    x->setTitleText(QStringLiteral(" "));
    QFont f = x->titleFont();
    f.setPointSizeF(7.5);
    x->setTitleFont(f);
    return x;
}

void addMonthNames(QChart *chart, QAbstractSeries *series, const OfferStatistics &st)
{
    const QStringList names = monthCategories(st);
    QList<QGraphicsSimpleTextItem *> labels;
    QFont font = chart->font();
    font.setPointSizeF(7.5);
    for (const QString &name : names) {
        auto *label = new QGraphicsSimpleTextItem(name, chart);
        label->setFont(font);
        label->setBrush(QColor(0x30, 0x30, 0x30));
        labels << label;
    }
    const auto place = [chart, series, labels] {
        const QRectF plot = chart->plotArea();
        qreal widest = 0;
        for (const QGraphicsSimpleTextItem *l : labels)
            widest = std::max(widest, l->boundingRect().width());
        // spacing is the plot width per month, and step is how many slots one name needs,
        // including a 10 px gap. A 600 px plot with 24 months gives a spacing of 25; with a widest
        // name of 40, ceil(50 / 25) = 2, so every second name is shown. With 12 months, every name
        // fits.
        const qreal spacing = labels.size() > 1 ? plot.width() / labels.size() : plot.width();
        const int step = std::max(1, int(std::ceil((widest + 10) / std::max<qreal>(1, spacing))));
        for (int i = 0; i < labels.size(); ++i) {
            QGraphicsSimpleTextItem *label = labels[i];
            label->setVisible(i % step == 0);
            // Mapping through the series centres each name under its bar or point, 3 px below the
            // plot.
            const QPointF at = chart->mapToPosition(QPointF(i, 0), series);
            label->setPos(at.x() - label->boundingRect().width() / 2, plot.bottom() + 3);
        }
    };
    // Using the chart as the context ends the connection with the chart. The immediate call places
    // the names for the current geometry.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    place();
}

QChart *stackedByState(StatisticsChartKind kind, const OfferStatistics &st, const QString &currency)
{
    QChart *chart = newChart(kind);
    auto *series = new QStackedBarSeries;
    double max = 0;
    // max is the tallest stacked column, a month's total, because the segments add up.
    for (const MonthFigures &m : st.months)
        max = std::max(max, kind == StatisticsChartKind::Counts ? double(m.totalCount()) : m.totalNet());
    // There is one bar set per state, each holding one value per month in month order. kStateShort
    // must hold at least kStateCount names.
    for (int state = 0; state < kStateCount; ++state) {
        auto *set = new QBarSet(kStateShort[state]);
        set->setBrush(stateBrush(state));
        // The outline is always a darker shade of the list colour, even where the fill was
        // overridden.
        set->setPen(QPen(QColor(QRgb(stateListColour(state))).darker(130), 0.5));
        for (const MonthFigures &m : st.months)
            set->append(kind == StatisticsChartKind::Counts ? double(m.count[size_t(state)]) : m.net[size_t(state)]);
        series->append(set);
    }
    series->setBarWidth(0.7);
    chart->addSeries(series);
    QValueAxis *x = monthAxis(st);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QCategoryAxis *y;
    if (kind == StatisticsChartKind::Counts) {
        y = valueAxis(max, true, [](double v) { return czechNumber(v, 0); });
    } else {
        // Large amounts in thousands, so the labels stay short.
        const bool thousands = max >= 100000;
        // The axis is built for max / 1000, and the bar values are divided after the fact, so both
        // use the same scale. For max 250000 the axis is built for 250 with a step of 50. Labels
        // get one decimal only off whole numbers, for example 2.5.
        y = valueAxis(thousands ? max / 1000 : max, false,
                      [](double v) { return czechNumber(v, v == std::floor(v) ? 0 : 1); });
        if (thousands) {
            for (QBarSet *set : series->barSets())
                for (int i = 0; i < set->count(); ++i)
                    set->replace(i, set->at(i) / 1000);
        }
        y->setTitleText(thousands ? QStringLiteral("tis. ") + currency : currency);
        QFont f = y->titleFont();
        f.setPointSizeF(7.5);
        f.setBold(false);
        y->setTitleFont(f);
    }
    smallLabels(y);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    addMonthNames(chart, series, st);
    return chart;
}

QChart *acceptanceChart(const OfferStatistics &st)
{
    // A fixed 0–100 axis: niceStep(20) is 20, so the labels run 0 % to 100 % in steps of 20.
    QChart *chart = newChart(StatisticsChartKind::Acceptance);
    QValueAxis *x = monthAxis(st);
    chart->addAxis(x, Qt::AlignBottom);
    QCategoryAxis *y = valueAxis(100, false, [](double v) { return czechNumber(v, 0) + QStringLiteral(" %"); });
    smallLabels(y);
    chart->addAxis(y, Qt::AlignLeft);
    const QColor green(QRgb(stateListColour(StateUzavrena)));
    // A month without decided offers breaks the line: no rate is no 0 %.
    QLineSeries *line = nullptr;
    auto *points = new QScatterSeries;
    points->setName(QStringLiteral("uzavřené ÷ (uzavřené + bez reakce + zamítnuté)"));
    points->setColor(green);
    points->setBorderColor(green);
    points->setMarkerSize(7);
    for (int i = 0; i < st.months.size(); ++i) {
        const std::optional<double> rate = st.months[i].acceptanceRate();
        // Clearing line makes the next rated month start a new series, so gaps are not bridged.
        // With rates in months 0, 1, 3 and 4, there are two lines (0–1 and 3–4) and four points. A
        // lone month gets a one-point line that shows only as its dot.
        if (!rate) {
            line = nullptr;
            continue;
        }
        if (!line) {
            line = new QLineSeries;
            line->setPen(QPen(green, 2));
            chart->addSeries(line);
            line->attachAxis(x);
            line->attachAxis(y);
        }
        // The rate is a fraction, scaled here to percent.
        line->append(i, *rate * 100);
        points->append(i, *rate * 100);
    }
    chart->addSeries(points);
    points->attachAxis(x);
    points->attachAxis(y);
    // Only the points' entry explains the chart.
    for (QLegendMarker *marker : chart->legend()->markers())
        marker->setVisible(marker->series() == points);
    // The points series is always attached to both axes, so it serves to map the month positions.
    addMonthNames(chart, points, st);
    return chart;
}

QChart *customersChart(const OfferStatistics &st, const QString &currency)
{
    QChart *chart = newChart(StatisticsChartKind::Customers);
    auto *series = new QHorizontalBarSeries;
    auto *set = new QBarSet(QStringLiteral("uzavřené nabídky bez DPH"));
    set->setBrush(QColor(0x5C, 0xB8, 0x6E));  // the list's green, lighter: the names stand on it
    set->setPen(Qt::NoPen);
    QStringList ranks;
    double max = 0;
    const qsizetype n = st.topCustomers.size();
    // The best customer on top: the axis runs upwards.
    for (qsizetype i = n - 1; i >= 0; --i) {
        // Filling from the last customer up puts the best customer at the highest index, which is
        // the top of an upward axis. The rank labels stay hidden but give each bar its position.
        ranks << QStringLiteral("%1.").arg(i + 1);
        set->append(st.topCustomers[i].net);
        max = std::max(max, st.topCustomers[i].net);
    }
    series->append(set);
    series->setBarWidth(0.8);
    chart->addSeries(series);
    auto *y = new QBarCategoryAxis;
    y->append(ranks);
    y->setLabelsVisible(false);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    // The same thousands scaling as the stacked chart, applied after the values are appended.
    const bool thousands = max >= 100000;
    if (thousands)
        for (int i = 0; i < set->count(); ++i)
            set->replace(i, set->at(i) / 1000);
    QCategoryAxis *x = valueAxis(thousands ? max / 1000 : max, false,
                                 [](double v) { return czechNumber(v, v == std::floor(v) ? 0 : 1); });
    x->setTitleText(thousands ? QStringLiteral("tis. ") + currency : currency);
    QFont f = x->titleFont();
    f.setPointSizeF(7.5);
    f.setBold(false);
    x->setTitleFont(f);
    smallLabels(x);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    chart->legend()->setVisible(false);

    // The names on the bars: an axis would cut long names down to a few letters.
    QList<QGraphicsSimpleTextItem *> labels;
    QFont font = chart->font();
    font.setPointSizeF(7.5);
    // Labels are built in the same reversed order, so labels[i] belongs to bar i.
    for (qsizetype i = n - 1; i >= 0; --i) {
        const CustomerFigures &c = st.topCustomers[i];
        // The money shown is the unscaled net, even when the axis is in thousands.
        auto *label = new QGraphicsSimpleTextItem(c.name.trimmed() + QStringLiteral("  ") + czechMoney(c.net, currency), chart);
        label->setFont(font);
        label->setBrush(QColor(Qt::black));
        label->setZValue(10);
        labels << label;
    }
    QStringList texts;
    for (const QGraphicsSimpleTextItem *label : labels)
        texts << label->text();
    const auto place = [chart, series, labels, texts, font] {
        const QRectF plot = chart->plotArea();
        const QFontMetricsF metrics(font);
        for (int i = 0; i < labels.size(); ++i) {
            // Mapping value 0 finds the start of bar i; the text sits 4 px inside it and is
            // centred vertically.
            const QPointF start = chart->mapToPosition(QPointF(0, i), series);
            QGraphicsSimpleTextItem *label = labels[i];
            // Each placement elides from the full text kept in texts, not from an already
            // shortened label, so widening the plot brings the full name back.
            label->setText(metrics.elidedText(texts[i], Qt::ElideMiddle, plot.width() - 8));
            label->setPos(start.x() + 4, start.y() - label->boundingRect().height() / 2);
        }
    };
    // Re-placing on plot changes keeps the names on their bars after a resize.
    QObject::connect(chart, &QChart::plotAreaChanged, chart, place);
    place();
    return chart;
}

} // namespace

// The trailing return handles a value outside the enum.
QString chartTitle(StatisticsChartKind kind)
{
    switch (kind) {
    case StatisticsChartKind::Counts: return QStringLiteral("Počet nabídek podle měsíců");
    case StatisticsChartKind::Amounts: return QStringLiteral("Nabídky bez DPH podle měsíců");
    case StatisticsChartKind::Acceptance: return QStringLiteral("Úspěšnost vyřízených nabídek");
    case StatisticsChartKind::Customers: return QStringLiteral("Nejlepší odběratelé (uzavřené nabídky bez DPH)");
    }
    return {};
}

// Counts and Amounts share one empty message.
QString chartEmptyText(StatisticsChartKind kind)
{
    switch (kind) {
    case StatisticsChartKind::Counts:
    case StatisticsChartKind::Amounts: return QStringLiteral("Za zvolené období nejsou žádné nabídky.");
    case StatisticsChartKind::Acceptance:
        return QStringLiteral("Za zvolené období není žádná nabídka uzavřená, bez reakce ani zamítnutá.");
    case StatisticsChartKind::Customers:
        return QStringLiteral("Za zvolené období není žádná uzavřená nabídka pro firmu z adresáře.");
    }
    return {};
}

// Months with offers only in undecided states draw bars but give no acceptance chart.
bool chartHasData(StatisticsChartKind kind, const OfferStatistics &st)
{
    switch (kind) {
    case StatisticsChartKind::Counts:
    case StatisticsChartKind::Amounts: return st.summary.count > 0;
    case StatisticsChartKind::Acceptance:
        for (const MonthFigures &m : st.months)
            if (m.acceptanceRate())
                return true;
        return false;
    case StatisticsChartKind::Customers: return !st.topCustomers.isEmpty();
    }
    return false;
}

// value() gives an empty name for a state outside the list.
QBrush stateChartBrush(int state) { return stateBrush(state); }
QString stateChartName(int state) { return kStateShort.value(state); }

// The legend flag affects only the stacked charts. The acceptance chart shows only its points'
// entry, and the customers chart hides its legend. The returned chart has no parent, so the caller
// must own it.
QChart *buildChart(StatisticsChartKind kind, const OfferStatistics &st, const QString &currency, bool legend)
{
    if (!chartHasData(kind, st))
        return nullptr;
    switch (kind) {
    case StatisticsChartKind::Counts:
    case StatisticsChartKind::Amounts: {
        QChart *chart = stackedByState(kind, st, currency);
        chart->legend()->setVisible(legend);
        return chart;
    }
    case StatisticsChartKind::Acceptance: return acceptanceChart(st);
    case StatisticsChartKind::Customers: return customersChart(st, currency);
    }
    return nullptr;
}

QByteArray chartPicture(StatisticsChartKind kind, const OfferStatistics &st, const QString &currency, const QSize &size)
{
    QChart *chart = buildChart(kind, st, currency);
    // No data gives an empty byte array.
    if (!chart)
        return {};
    QGraphicsScene scene;
    scene.addItem(chart);  // the scene owns the chart from here
    // The chart is laid out at the picture size, and the scene is rendered 1:1 onto the image.
    chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(size)));
    QImage image(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it is filled white first.
    image.fill(Qt::white);
    {
        // The painter must finish before the image is saved; the scope ends it.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        scene.render(&p, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // The scene is destroyed on return and deletes the chart with it.
    image.save(&buffer, "PNG");
    return png;
}

} // namespace offers
