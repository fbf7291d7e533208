#pragma once
#include "offers/IdentifierBreakdown.h"

#include <QDialog>
#include <QSet>

class QCheckBox;
class QPushButton;
class QTableWidget;
struct Session;

// "Rozpis identifikátorů" of the offer card: the prices per identifier, rows that can be marked
// with the sums of the marked rows in a footer ("součet ozn."), and "Označit v nabídce", which
// marks the offer items carrying the marked identifiers.
class IdentifierBreakdownDialog : public QDialog
{
    Q_OBJECT
public:
    IdentifierBreakdownDialog(Session &s, QList<offers::OfferItem> &items, QWidget *parent = nullptr);
    // Accepted: the offer's marks were replaced.
    void markInOffer();
    void toggleMark(int row);
    void setAllMarks(bool marked);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMarks();
    void applyPurchasePrices();

    Session &m_s;
    QList<offers::OfferItem> &m_items;
    QList<offers::BreakdownRow> m_rows;
    QSet<int> m_marked;
    QTableWidget *m_table;
    QTableWidget *m_footer;
    QCheckBox *m_sum;
    QPushButton *m_mark;
};
