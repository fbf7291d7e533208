#pragma once
#include "core/locks/RecordLock.h"
#include "pricelist/PriceListData.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;
class PercentEdit;

// "Cenová hladina": the card of a level, or of a level's row in a price group, where code and
// name are the level's and "převzít nastavení z původní cenové hladiny" takes its parameters over.
class PriceLevelCard : public QDialog
{
    Q_OBJECT
public:
    // A level's own card. Saving runs the level's checks and its rename cascade.
    PriceLevelCard(Session &s, const pricelist::PriceLevel &level, bool readOnly, QWidget *parent = nullptr);
    // The card of a group row; OK only takes the values into the row.
    PriceLevelCard(Session &s, const pricelist::PriceGroupRow &row, const QString &name, bool readOnly,
                   QWidget *parent = nullptr);

    const pricelist::PriceLevel &level() const { return m_level; }
    const pricelist::PriceGroupRow &row() const { return m_row; }

public slots:
    void accept() override;

private:
    void build(bool forRow, bool readOnly);
    void load(const pricing::LevelRow &values);
    void store(pricing::LevelRow &values) const;
    void updateFields();

    Session &m_s;
    bool m_forRow;
    pricelist::PriceLevel m_level;
    QString m_storedCode;
    pricelist::PriceGroupRow m_row;

    QLineEdit *m_code = nullptr;
    QLineEdit *m_name = nullptr;
    QCheckBox *m_takeOver = nullptr;
    QCheckBox *m_fixed = nullptr;
    PercentEdit *m_value = nullptr;
    QComboBox *m_type = nullptr;
    QComboBox *m_base = nullptr;
    QComboBox *m_rounding = nullptr;
    QComboBox *m_priceType = nullptr;
    QFormLayout *m_form = nullptr;
};

// Opens the card of a new level (id 0) or of a stored one, with the rights, re-read and record
// lock checks. The saved level, or nullopt when nothing was saved.
std::optional<pricelist::PriceLevel> editPriceLevel(Session &s, qint64 id, QWidget *parent);
// "Upravit" of a group row: the row's card; true when the row took new values.
bool editGroupRow(Session &s, pricelist::PriceGroupRow &row, bool readOnly, QWidget *parent);
