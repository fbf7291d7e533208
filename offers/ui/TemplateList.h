#pragma once
#include "offers/Templates.h"
#include "pricelist/ui/CodeListDialog.h"

// "Šablony": the offer templates, always opened for choosing one.
class TemplateList : public CodeListDialog
{
    Q_OBJECT
public:
    TemplateList(Session &s, QWidget *parent = nullptr);

protected:
    QList<Row> readRows() override;
    qint64 editRow(qint64 id) override;
    bool deleteRow(qint64 id) override;
};

// The chosen template, or nullopt (Storno, or it was deleted meanwhile).
std::optional<offers::OfferTemplate> chooseTemplate(Session &s, QWidget *parent);

// The template list for choosing an offer's default template (settings, user's profile): opened
// on `current`, with its commands to add and edit templates; the chosen template's code.
std::optional<QString> chooseTemplateCode(Session &s, const QString &current, QWidget *parent);
