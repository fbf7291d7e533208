/*
 * Lists offer templates on top of CodeListDialog in Select mode. readRows turns each stored
 * template into an ID, code and name row, and adding, editing and deleting go through editTemplate
 * and deleteTemplate. Both choose functions run the list modally and then re-read the chosen
 * template by its ID, so a template deleted meanwhile yields nullopt.
 */
#include "offers/ui/TemplateList.h"

#include "core/Session.h"
#include "offers/ui/TemplateCard.h"

using namespace offers;

TemplateList::TemplateList(Session &s, QWidget *parent)
    : CodeListDialog(s, Mode::Select, QStringLiteral("Šablony"), QStringLiteral("Název"), QString(), parent)
{
    reload(0);
}

QList<CodeListDialog::Row> TemplateList::readRows()
{
    QList<Row> rows;
    for (const OfferTemplate &t : loadTemplates(m_s.company))
        rows.append({t.ID, t.Zkratka, t.Nazev});
    return rows;
}

qint64 TemplateList::editRow(qint64 id) { return editTemplate(m_s, id, this); }

bool TemplateList::deleteRow(qint64 id) { return deleteTemplate(m_s, id); }

std::optional<OfferTemplate> chooseTemplate(Session &s, QWidget *parent)
{
    TemplateList list(s, parent);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    return loadTemplate(s.company, list.selectedId());
}

std::optional<QString> chooseTemplateCode(Session &s, const QString &current, QWidget *parent)
{
    TemplateList list(s, parent);
    // An empty code skips the positioning, so the list opens on its default row.
    if (!current.isEmpty())
        list.positionOnCode(current);
    if (list.exec() != QDialog::Accepted)
        return std::nullopt;
    const std::optional<OfferTemplate> chosen = loadTemplate(s.company, list.selectedId());
    if (!chosen)
        return std::nullopt;
    return chosen->Zkratka;
}
