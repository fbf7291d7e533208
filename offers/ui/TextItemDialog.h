#pragma once
#include "offers/OfferData.h"

#include <QDialog>

class Prompter;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class TextLimit;

// "Nadpis položek" (heading item) or "Textová položka" (text item): the text, the note and the
// position. OK writes the item with every number 0 and every other text empty.
class TextItemDialog : public QDialog
{
    Q_OBJECT
public:
    // item: Nadpisova or Textova says which dialog this is.
    TextItemDialog(Prompter &prompter, const offers::OfferItem &item, QWidget *parent = nullptr);
    offers::OfferItem item() const { return m_item; }

public slots:
    void accept() override;

private:
    Prompter &m_prompter;
    offers::OfferItem m_item;
    QString m_label;
    QLineEdit *m_text;
    TextLimit *m_limit;
    QPlainTextEdit *m_note;
    QSpinBox *m_position;
};
