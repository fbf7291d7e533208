/*
 * Shows the count and sums of offers from an OfferListSums computed by the caller. A combo chooses
 * all offers or one state, and showLine copies the chosen OfferSum into four labels kept in a hash
 * keyed by caption. The profit row is hidden unless showProfit, and valueText reads a label back
 * by the same caption.
 */
#include "offers/ui/OfferSumDialog.h"

#include "offers/ui/NumberEdit.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace offers;

namespace {
const QString kCount = QStringLiteral("Počet");
const QString kNet = QStringLiteral("Celkem bez DPH");
const QString kGross = QStringLiteral("Celkem s DPH");
const QString kProfit = QStringLiteral("Celkem zisk");
} // namespace

OfferSumDialog::OfferSumDialog(const OfferListSums &sums, const QString &currency, bool showProfit, QWidget *parent)
    : QDialog(parent), m_sums(sums), m_currency(currency)
{
    setWindowTitle(QStringLiteral("Součet cen"));
    m_line = new QComboBox(this);
    m_line->addItem(QStringLiteral("všechny nabídky"));
    m_line->addItems(stateTexts());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Zobrazit součet pro"), m_line);
    // The labels are keyed by their caption strings; valueText looks them up with the same strings
    // and returns an empty string for any other caption.
    for (const QString &caption : {kCount, kNet, kGross, kProfit}) {
        m_values[caption] = new QLabel(this);
        m_values[caption]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(caption, m_values[caption]);
    }
    // Hides both the profit label and its caption.
    form->setRowVisible(m_values[kProfit], showProfit);
    auto *note = new QLabel(
        QStringLiteral("Do součtové sestavy vstupují pouze označené doklady (označení     je viditel- né na levé straně "
                       "seznamu). Pokud nebyl označen žádný doklad, sestava su- muje všechny zobrazené nabídky "
                       "(množinu zobrazených dat můžete omezit klepnutím na tlačítko \"Filtr\")."),
        this);
    note->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(buttons);
    connect(m_line, &QComboBox::currentIndexChanged, this, &OfferSumDialog::showLine);
    // The combo already stood at index 0 before the signal was connected, so the labels are filled
    // here explicitly.
    showLine(0);
    setMinimumWidth(440);
}

void OfferSumDialog::showLine(int line)
{
    // showLine can be called directly; setting the combo emits its signal, which re-enters
    // showLine with the same line, and that call skips this step and fills the labels.
    if (m_line->currentIndex() != line)
        m_line->setCurrentIndex(line);
    const OfferSum &sum = line <= 0 ? m_sums.all : m_sums.byState[size_t(qMin(line, kStateCount) - 1)];
    // Amounts get two decimals and the currency symbol; the count is a plain integer.
    const auto amount = [&](double v) { return numberText(v, 2, 2) + QLatin1Char(' ') + m_currency; };
    m_values[kCount]->setText(QString::number(sum.count));
    m_values[kNet]->setText(amount(sum.CelkemBDPH));
    m_values[kGross]->setText(amount(sum.Celkem));
    m_values[kProfit]->setText(amount(sum.Zisk));
}

QString OfferSumDialog::valueText(const QString &caption) const
{
    const QLabel *l = m_values.value(caption);
    return l ? l->text() : QString();
}
