#pragma once
#include "offers/Templates.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTextEdit;
struct Session;

// "Detail šablony": code, name, heading, the two texts (edited in the "Editor") and the
// valid-until rule. OK saves; a code that is empty or taken keeps the card open.
class TemplateCard : public QDialog
{
    Q_OBJECT
public:
    TemplateCard(Session &s, const offers::OfferTemplate &t, bool readOnly, QWidget *parent = nullptr);
    const offers::OfferTemplate &offerTemplate() const { return m_t; }
    bool saveFailed() const { return m_failed; }

public slots:
    void accept() override;

private:
    void editText(bool before);

    Session &m_s;
    offers::OfferTemplate m_t;
    QString m_storedCode;
    bool m_failed = false;
    QLineEdit *m_zkratka, *m_nazev, *m_nadpis;
    QTextEdit *m_textPred, *m_textZa;
    QCheckBox *m_auto;
    QSpinBox *m_days;
};

// "Přidat" (id 0) and "Opravit" of the template list: rights, re-read, record lock, the card.
// The saved template's ID, or 0.
qint64 editTemplate(Session &s, qint64 id, QWidget *parent);
