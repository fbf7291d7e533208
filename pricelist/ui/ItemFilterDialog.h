#pragma once
#include "pricelist/ItemFilter.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
struct Session;

// "Filtr": which items the price-list window shows. Each row's fields work only while its box
// is ticked.
class ItemFilterDialog : public QDialog
{
    Q_OBJECT
public:
    ItemFilterDialog(Session &s, const pricelist::ItemFilter &filter, QWidget *parent = nullptr);
    pricelist::ItemFilter filter() const;

public slots:
    void accept() override;

private:
    void updateRows();

    Session &m_s;
    QCheckBox *m_active;
    QCheckBox *m_byDescription, *m_descriptionPart, *m_byCatalogue, *m_cataloguePart, *m_byPriceGroup,
        *m_byAvailability, *m_byIdentifiers;
    QLineEdit *m_description, *m_catalogue, *m_priceGroup, *m_identifiers;
    QComboBox *m_availability;
    QList<std::pair<QCheckBox *, QList<QWidget *>>> m_rows;
};

// The filter as confirmed (inactive when its box was unticked), or nullopt when cancelled.
std::optional<pricelist::ItemFilter> editItemFilter(Session &s, const pricelist::ItemFilter &filter, QWidget *parent);
