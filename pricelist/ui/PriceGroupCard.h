#pragma once
#include "pricelist/PriceListData.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class PercentEdit;

// "Karta cenové skupiny": the group's basic-price settings and the levels assigned to it, edited
// in a working list that is written when OK saves the group.
class PriceGroupCard : public QDialog
{
    Q_OBJECT
public:
    PriceGroupCard(Session &s, const pricelist::PriceGroupRecord &group, bool readOnly, QWidget *parent = nullptr);
    const pricelist::PriceGroupRecord &group() const { return m_group; }

public slots:
    void accept() override;

private:
    void showRows(int current);
    void updateFrame();
    int currentRow() const;
    void addLevel();
    void editRow();
    void removeRow();
    void editOriginalLevel();
    void takeEdits();

    Session &m_s;
    pricelist::PriceGroupRecord m_group;
    QString m_storedCode;
    bool m_readOnly;

    QLineEdit *m_code;
    QLineEdit *m_name;
    QCheckBox *m_own;
    QGroupBox *m_basic;
    QComboBox *m_priceType;
    QComboBox *m_rounding;
    QCheckBox *m_recalculate;
    QComboBox *m_valueType;
    PercentEdit *m_margin;
    PercentEdit *m_discount;
    QGroupBox *m_levels;
    QTableWidget *m_rows;
    QLabel *m_emptyNote;
    QList<QPushButton *> m_rowButtons;
};

// Opens the card of a new group (id 0) or of a stored one, with the rights, re-read and record
// lock checks. The saved group, or nullopt.
std::optional<pricelist::PriceGroupRecord> editPriceGroup(Session &s, qint64 id, QWidget *parent);
