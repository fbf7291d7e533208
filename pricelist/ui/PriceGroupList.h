#pragma once
#include "pricelist/PriceListData.h"
#include "pricelist/ui/CodeListDialog.h"

// "Cenové skupiny": the list of price groups.
class PriceGroupList : public CodeListDialog
{
    Q_OBJECT
public:
    PriceGroupList(Session &s, Mode mode, QWidget *parent = nullptr);

protected:
    QList<Row> readRows() override;
    qint64 editRow(qint64 id) override;
    bool deleteRow(qint64 id) override;
};

// "Ostatní" > "Operace s ceníkem" > "Seznam cenových skupin".
void openPriceGroupList(Session &s, QWidget *parent);
// The list in selection mode positioned on the group `id` (item card, repricing, filter, import
// settings); the chosen group with its rows, or nullopt.
std::optional<pricelist::PriceGroupRecord> choosePriceGroup(Session &s, qint64 id, QWidget *parent);
