/*
 * Shows an offer's totals as three parts side by side: a grid of net, purchase, profit and rounded
 * gross, a box of before-discount and discount amounts, and a table of heading sums. Every value
 * label is kept in a hash keyed by its caption constant, and setTotals and valueText look labels
 * up by that key. setTotals fills all labels, then shows or hides the purchase and profit rows,
 * the discount box and the table, and calls updateGeometry. The overridden size hints then take
 * the height of the tallest visible part, not the sum of the parts.
 */
#include "offers/ui/OfferTotalsPanel.h"

#include "offers/ui/NumberEdit.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QHBoxLayout>

using namespace offers;

namespace {
// Each caption is also the key into m_values and m_captions and the argument valueText expects, so
// the texts must stay distinct. Editing a caption's wording also changes its key.
const QString kNet = QStringLiteral("Celkem bez DPH");
const QString kPurchase = QStringLiteral("Celkem nákupní cena");
const QString kProfit = QStringLiteral("Celkový zisk");
const QString kGross = QStringLiteral("Celkem s DPH po zaokrouhlení");
const QString kBeforeNet = QStringLiteral("Před slevou bez DPH");
const QString kBeforeGross = QStringLiteral("Před slevou s DPH");
const QString kDiscountNet = QStringLiteral("Výše slevy bez DPH");
const QString kDiscountGross = QStringLiteral("Výše slevy s DPH");

// Every figure in the panel, including the table cells, goes through this one helper, so a change
// here reformats them all.
QString amount(double v) { return numberText(v, 2, 2); }
} // namespace

OfferTotalsPanel::OfferTotalsPanel(QWidget *parent) : QWidget(parent)
{
    auto *totals = new QWidget(this);
    m_totals = totals;
    auto *grid = new QGridLayout(totals);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Rows follow the order of this list, so kNet is row 0 and kGross is row 3. Row advances only
    // after the value label of a row is placed.
    for (const QString &caption : {kNet, kPurchase, kProfit, kGross}) {
        m_captions[caption] = new QLabel(caption, totals);
        m_values[caption] = new QLabel(totals);
        m_values[caption]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(m_captions[caption], row, 0);
        grid->addWidget(m_values[caption], row++, 1);
    }
    QFont bold = m_values[kGross]->font();
    bold.setBold(true);
    m_values[kGross]->setFont(bold);
    m_captions[kGross]->setFont(bold);

    // "Před slevou" and "Výše slevy", each without and with VAT.
    m_discount = new QGroupBox(this);
    auto *discount = new QGridLayout(m_discount);
    discount->setContentsMargins(6, 2, 6, 2);
    discount->setVerticalSpacing(2);
    discount->addWidget(new QLabel(QStringLiteral("bez DPH"), m_discount), 0, 1, Qt::AlignRight);
    discount->addWidget(new QLabel(QStringLiteral("s DPH"), m_discount), 0, 2, Qt::AlignRight);
    // Column 0 holds the row caption that is shown. Columns 1 and 2 hold the m_values keys for the
    // without-VAT and with-VAT cells, matching the header row 0, which is why each grid row is r +
    // 1. The kBefore and kDiscount texts are never displayed; they serve only as keys.
    const QString lines[2][3] = {{QStringLiteral("Před slevou"), kBeforeNet, kBeforeGross},
                                 {QStringLiteral("Výše slevy"), kDiscountNet, kDiscountGross}};
    for (int r = 0; r < 2; ++r) {
        discount->addWidget(new QLabel(lines[r][0], m_discount), r + 1, 0);
        for (int c = 1; c <= 2; ++c) {
            m_values[lines[r][c]] = new QLabel(m_discount);
            m_values[lines[r][c]]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            discount->addWidget(m_values[lines[r][c]], r + 1, c);
        }
    }

    // The rows are created in setTotals. Column order matches the texts array there: heading,
    // purchase, net, gross, profit.
    m_headings = new QTableWidget(0, 5, this);
    m_headings->setHorizontalHeaderLabels({QStringLiteral("Součty nadpisových položek"), QStringLiteral("Nák. cena"),
                                           QStringLiteral("Bez DPH"), QStringLiteral("S DPH"), QStringLiteral("Zisk")});
    m_headings->verticalHeader()->hide();
    m_headings->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_headings->setSelectionMode(QAbstractItemView::NoSelection);
    m_headings->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_headings->verticalHeader()->setDefaultSectionSize(m_headings->fontMetrics().height() + 6);

    // Header, one row and the frame on both sides: while visible, the table keeps room for at
    // least one row. minimumSizeHint reads this value.
    m_headings->setMinimumHeight(m_headings->horizontalHeader()->sizeHint().height()
                                 + m_headings->verticalHeader()->defaultSectionSize() + 2 * m_headings->frameWidth());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the table takes spare width. The discount box and the totals keep their natural size
    // and sit at the bottom when the panel is taller.
    layout->addWidget(m_headings, 1);
    layout->addWidget(m_discount, 0, Qt::AlignBottom);
    layout->addWidget(totals, 0, Qt::AlignBottom);
    // Filling with default totals right away means no label starts blank and the visibility rules
    // apply before the first real call.
    setTotals({}, QString(), true);
}

void OfferTotalsPanel::setTotals(const OfferTotals &t, const QString &currency, bool showPurchasePrices)
{
    // The currency follows after a space only when one is given: with currency "CZK" the text is
    // the amount plus " CZK", and with an empty currency it is the amount alone. The discount
    // cells and the table cells never get a currency.
    const auto show = [&](const QString &caption, double value) {
        m_values[caption]->setText(amount(value) + (currency.isEmpty() ? QString() : QLatin1Char(' ') + currency));
    };
    show(kNet, t.net);
    show(kPurchase, t.purchase);
    show(kProfit, t.profit);
    show(kGross, t.documentGross);
    // Caption and value are hidden together, so the grid row collapses instead of leaving an empty
    // caption.
    for (const QString &caption : {kPurchase, kProfit}) {
        m_captions[caption]->setVisible(showPurchasePrices);
        m_values[caption]->setVisible(showPurchasePrices);
    }
    // A zero sign gives grey, a positive sign green and a negative sign dark red. The style is set
    // even while the row is hidden, so it is already right when purchase prices are shown again.
    const int sign = profitSign(t.profit);
    const QString profitColour = sign == 0  ? QStringLiteral("color: grey;")
                                 : sign > 0 ? QStringLiteral("color: green;")
                                            : QStringLiteral("color: #800000;");
    m_captions[kProfit]->setStyleSheet(profitColour);
    m_values[kProfit]->setStyleSheet(profitColour);

    // The four discount amounts are written even when the box is hidden.
    m_discount->setVisible(t.anyDiscount);
    m_values[kBeforeNet]->setText(amount(t.beforeDiscountNet));
    m_values[kBeforeGross]->setText(amount(t.beforeDiscountGross));
    m_values[kDiscountNet]->setText(amount(t.discountNet));
    m_values[kDiscountGross]->setText(amount(t.discountGross));

    m_headings->setVisible(!t.headingSums.isEmpty());
    // setRowCount drops surplus rows from a previous call. Every remaining cell gets a new item,
    // which the table takes over in place of the old one.
    m_headings->setRowCount(int(t.headingSums.size()));
    for (int r = 0; r < t.headingSums.size(); ++r) {
        const HeadingSum &h = t.headingSums[r];
        const QString texts[] = {h.Nadpis, amount(h.NCBDPH), amount(h.PCBDPH), amount(h.PCSDPH), amount(h.Zisk)};
        for (int c = 0; c < 5; ++c) {
            auto *cell = new QTableWidgetItem(texts[c]);
            // The heading text is left-aligned and the amounts are right-aligned.
            cell->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter);
            m_headings->setItem(r, c, cell);
        }
    }
    // Columns 1 and 4 are the purchase price and profit columns, which follow the same flag as the
    // totals rows.
    m_headings->setColumnHidden(1, !showPurchasePrices);
    m_headings->setColumnHidden(4, !showPurchasePrices);
    // Visibility changed above, so the layout must re-read the size hints, which depend on it.
    updateGeometry();
}

QSize OfferTotalsPanel::sizeHint() const
{
    QSize size = QWidget::sizeHint();
    // Keeps the natural width but asks only for the minimum height, so the table grows taller only
    // when the parent layout gives it room.
    size.setHeight(minimumSizeHint().height());
    return size;
}

QSize OfferTotalsPanel::minimumSizeHint() const
{
    QSize size = QWidget::minimumSizeHint();
    int height = m_totals->sizeHint().height();
    // isHidden checks the widget's own hidden flag, so this works before the panel is shown.
    // isVisible would be false while any parent is hidden.
    if (!m_discount->isHidden())
        height = qMax(height, m_discount->sizeHint().height());
    if (!m_headings->isHidden())
        height = qMax(height, m_headings->minimumHeight());
    size.setHeight(height);
    return size;
}

QString OfferTotalsPanel::valueText(const QString &caption) const
{
    // An unknown key gives a null pointer and so an empty string. The displayed row captions of
    // the discount box, such as "Před slevou", are not keys.
    const QLabel *l = m_values.value(caption);
    return l ? l->text() : QString();
}

void styleDiscountButton(QAbstractButton *button, bool anyDiscount)
{
    // The false case sets black explicitly, so switching from bold blue back to plain resets the
    // colour as well.
    button->setText(anyDiscount ? QStringLiteral("Sleva !") : QStringLiteral("Sleva"));
    button->setStyleSheet(anyDiscount ? QStringLiteral("font-weight: bold; color: blue;")
                                      : QStringLiteral("color: black;"));
}
