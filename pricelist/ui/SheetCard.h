#pragma once
#include "pricelist/SheetsAndGroups.h"

#include <QDialog>

class QLineEdit;

// "Ceníkový list": the name of a sheet.
class SheetCard : public QDialog
{
    Q_OBJECT
public:
    SheetCard(Session &s, const pricelist::Sheet &sheet, bool readOnly, QWidget *parent = nullptr);
    const pricelist::Sheet &sheet() const { return m_sheet; }

public slots:
    void accept() override;

private:
    Session &m_s;
    pricelist::Sheet m_sheet;
    QLineEdit *m_name;
};

// Opens the card of a new sheet (id 0) or of a stored one, with the rights, re-read and record
// lock checks. The ID of the sheet saved, or 0.
qint64 editSheet(Session &s, qint64 id, QWidget *parent);
