#pragma once
#include "pricelist/ui/BulkWizard.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

// "Hromadné operace - nastavení textových údajů": sets descriptive data (description, catalogue
// number, bar code, PLU, short name, unit, note, identifiers, availability) on the items of a
// scope; no price is recalculated.
class BulkChangeWizard : public BulkWizard
{
    Q_OBJECT
public:
    BulkChangeWizard(Session &s, const pricelist::RunScope &scope, QWidget *parent = nullptr);
    pricelist::BulkChangeSettings settings() const;

protected:
    bool settingsAccepted() override;
    void run(const pricelist::RunScope &scope, const pricelist::RunFeedback &feedback) override;

private:
    QWidget *buildSettings();
    void updateRows();

    QList<std::pair<QCheckBox *, QLineEdit *>> m_texts;  // Popis, Katalog, BarCode, PLU, Zkratka, TextMJ
    QCheckBox *m_note, *m_identifiers, *m_availability;
    QPlainTextEdit *m_noteValue;
    QComboBox *m_identifierAction, *m_availabilityValue;
    QLineEdit *m_identifierText;
    QToolButton *m_identifierEdit;
};

// Starts the bulk change of the scope after the rights; true when the wizard ended by running.
// groupStarted: told when the run over marked groups starts on a group.
bool startBulkChange(Session &s, const pricelist::RunScope &scope, QWidget *parent,
                    const std::function<void(qint64 group)> &groupStarted = {});
