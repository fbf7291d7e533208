#pragma once
#include "pricelist/Identifiers.h"
#include "pricelist/ui/CodeListDialog.h"

// "Seznam identifikátorů": opened by the identifier editor's "Přidat" to choose an identifier;
// identifiers are also added, edited and deleted here.
class IdentifierList : public CodeListDialog
{
    Q_OBJECT
public:
    IdentifierList(Session &s, QWidget *parent = nullptr);

protected:
    QList<Row> readRows() override;
    qint64 editRow(qint64 id) override;
    bool deleteRow(qint64 id) override;
};

// The chosen identifier, or nullopt.
std::optional<pricelist::Identifier> chooseIdentifier(Session &s, QWidget *parent);
