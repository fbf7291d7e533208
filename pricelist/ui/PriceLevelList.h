#pragma once
#include "pricelist/PriceListData.h"
#include "pricelist/ui/CodeListDialog.h"

// "Cenové hladiny": the list of price levels.
class PriceLevelList : public CodeListDialog
{
    Q_OBJECT
public:
    PriceLevelList(Session &s, Mode mode, QWidget *parent = nullptr);

protected:
    QList<Row> readRows() override;
    qint64 editRow(qint64 id) override;
    bool deleteRow(qint64 id) override;
};

// "Ostatní" > "Operace s ceníkem" > "Seznam cenových hladin".
void openPriceLevelList(Session &s, QWidget *parent);
// The list in selection mode positioned on `code`; the chosen level, or nullopt.
std::optional<pricelist::PriceLevel> choosePriceLevel(Session &s, const QString &code, bool managementButtons,
                                                      QWidget *parent);
