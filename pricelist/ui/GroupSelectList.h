#pragma once
#include <QDialog>

#include <optional>

class QPushButton;
class QTableWidget;
struct Session;

// "Výběr skladové skupiny": the groups of one sheet to choose from.
class GroupSelectList : public QDialog
{
    Q_OBJECT
public:
    GroupSelectList(Session &s, qint64 sheet, qint64 current, QWidget *parent = nullptr);
    qint64 selectedId() const { return m_selected; }

private:
    void reload(qint64 current);
    qint64 currentId() const;
    void choose();

    Session &m_s;
    qint64 m_sheet;
    QList<qint64> m_ids;
    qint64 m_selected = 0;
    QTableWidget *m_table;
    QPushButton *m_ok, *m_edit;
};

// The chosen group of the sheet, or nullopt.
std::optional<qint64> chooseGroup(Session &s, qint64 sheet, qint64 current, QWidget *parent);
