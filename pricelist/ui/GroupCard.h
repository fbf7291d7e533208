#pragma once
#include "pricelist/SheetsAndGroups.h"

#include <QDialog>

class QLineEdit;

enum class GroupCardMode { New, Edit, Copy };

// "Ceníková skupina": code and name of a group of a sheet.
class GroupCard : public QDialog
{
    Q_OBJECT
public:
    GroupCard(Session &s, const pricelist::Group &group, bool readOnly, QWidget *parent = nullptr);
    const pricelist::Group &group() const { return m_group; }

public slots:
    void accept() override;

private:
    Session &m_s;
    pricelist::Group m_group;
    QLineEdit *m_code;
    QLineEdit *m_name;
};

// Opens the card of a new group of `sheet`, of the stored group `id`, or of a copy of it (the
// group row only, not its items), with the rights, re-read and record lock checks; the basic
// group is refused. The ID of the group saved, or 0.
qint64 editGroup(Session &s, GroupCardMode mode, qint64 id, qint64 sheet, QWidget *parent);
