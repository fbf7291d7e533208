#pragma once
#include "pricelist/ui/BulkWizard.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class QToolButton;

// "Hromadné operace - přecenění": recalculates the sale prices of a scope and can first set price
// values on its items (VAT rate, purchase price, margin, discount, basic sale price, price group,
// rounding, price type, automatic recalculation).
class RepricingWizard : public BulkWizard
{
    Q_OBJECT
public:
    RepricingWizard(Session &s, const pricelist::RunScope &scope, QWidget *parent = nullptr);

    // The settings page's values; nullopt without "hromadně nastavit také vybrané cenové hodnoty".
    std::optional<pricelist::RepricingSettings> settings() const;
    QCheckBox *settingsOption() const { return m_withSettings; }

protected:
    bool withSettings() const override;
    void run(const pricelist::RunScope &scope, const pricelist::RunFeedback &feedback) override;

private:
    QWidget *buildSettings();
    void updateRows();

    QCheckBox *m_withSettings;
    QCheckBox *m_rate, *m_purchase, *m_margin, *m_discount, *m_price, *m_group, *m_rounding, *m_type, *m_auto;
    QSpinBox *m_rateValue;
    QComboBox *m_purchaseAction, *m_marginAction, *m_discountAction, *m_priceAction;
    QDoubleSpinBox *m_purchaseValue, *m_marginValue, *m_discountValue, *m_priceValue;
    QLineEdit *m_groupCode;
    QToolButton *m_groupChoose, *m_groupClear;
    QComboBox *m_roundingValue, *m_typeValue, *m_autoValue, *m_autoKind;
};

// Starts the repricing of the scope after the rights; true when the wizard ended by running.
// groupStarted: told when the run over marked groups starts on a group.
bool startRepricing(Session &s, const pricelist::RunScope &scope, QWidget *parent,
                    const std::function<void(qint64 group)> &groupStarted = {});
