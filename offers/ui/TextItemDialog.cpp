/*
 * Edits one heading or text item. The constructor takes the title, the label and a bold font from
 * item.Nadpisova. accept() refuses an empty or too long text and otherwise writes the text, the
 * note and the position into its copy of the item. TextLimit watches the description against
 * kPopisWidth and shows the remaining count in the label below it.
 */
#include "offers/ui/TextItemDialog.h"

#include "core/Prompter.h"
#include "offers/ui/TextLimit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace offers;

TextItemDialog::TextItemDialog(Prompter &prompter, const OfferItem &item, QWidget *parent)
    : QDialog(parent), m_prompter(prompter), m_item(item)
{
    const bool heading = item.Nadpisova;
    setWindowTitle(heading ? QStringLiteral("Nadpis položek") : QStringLiteral("Textová položka"));
    m_label = heading ? QStringLiteral("Nadpis") : QStringLiteral("Popis položky");
    m_text = new QLineEdit(item.Popis, this);
    m_text->setObjectName(QStringLiteral("Popis"));
    auto *counter = new QLabel(this);
    counter->setObjectName(QStringLiteral("PopisCounter"));
    // TextLimit is created with m_text as its QObject parent, so it is deleted together with the
    // field. m_limit is only a plain pointer to it.
    m_limit = new TextLimit(m_text, kPopisWidth, counter);
    if (heading) {
        QFont f = m_text->font();
        f.setBold(true);
        m_text->setFont(f);
    }
    m_note = new QPlainTextEdit(item.Poznamka, this);
    // Tab moves on to the position field instead of inserting a tab character into the note.
    m_note->setTabChangesFocus(true);
    m_position = new QSpinBox(this);
    m_position->setRange(1, 999999999);
    // The position is never below 1. An item with Poradi 0 or a negative value shows 1 and is
    // saved as 1 on OK.
    m_position->setValue(qMax(1, item.Poradi));

    auto *form = new QFormLayout;
    form->addRow(m_label, m_text);
    form->addRow(QString(), counter);
    form->addRow(QStringLiteral("Poznámka"), m_note);
    form->addRow(QStringLiteral("Pořadí při tisku"), m_position);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &TextItemDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    m_text->setFocus();
}

void TextItemDialog::accept()
{
    // The empty check comes before the length check. Both messages use m_label, so they name
    // "Nadpis" or "Popis položky" as shown, and both put the focus back in the text field.
    if (m_text->text().isEmpty()) {
        m_prompter.warning(QStringLiteral("Zadejte text do kolonky \"%1\".").arg(m_label));
        m_text->setFocus();
        return;
    }
    if (!m_limit->fits()) {
        m_prompter.warning(TextLimit::tooLongText(m_label, kPopisWidth));
        m_text->setFocus();
        return;
    }
    m_item.Popis = m_text->text();
    m_item.Poznamka = m_note->toPlainText();
    m_item.Poradi = m_position->value();
    clearPrices(m_item);  // also clears the lock of an edited item
    QDialog::accept();
}
