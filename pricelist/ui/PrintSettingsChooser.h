#pragma once

#include "pricelist/PriceListPrint.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTreeWidget;
struct Session;

// "Výběr nastavení": the named settings of the price-list print (Filtry), offered to every user,
// with "Opravit název" and "Vyjmout". OK takes the chosen one.
class PrintSettingsChooser : public QDialog
{
    Q_OBJECT
public:
    explicit PrintSettingsChooser(Session &s, QWidget *parent = nullptr);

    // The chosen settings after OK.
    std::optional<pricelist::SavedPrintSettings> chosen() const { return m_chosen; }
    QTreeWidget *list() const { return m_list; }

    void rename();
    void remove();
    void accept() override;

private:
    // Reads the rows again and makes the row with `id` current (or the row at `fallbackRow`).
    void reload(qint64 id, int fallbackRow = 0);
    void updateButtons();
    qint64 currentId() const;

    Session &m_s;
    QList<pricelist::SavedPrintSettings> m_rows;
    std::optional<pricelist::SavedPrintSettings> m_chosen;
    QTreeWidget *m_list;
    QPushButton *m_ok;
    QPushButton *m_rename;
    QPushButton *m_remove;
};
