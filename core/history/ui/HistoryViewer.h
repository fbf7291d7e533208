#pragma once
#include "core/history/History.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStackedWidget;
class QTableWidget;
struct Session;

// "Historie akcí": the entries of one offer (newest selected) and, below, a preview of the
// offer as the selected entry saved it.
class HistoryViewer : public QDialog
{
    Q_OBJECT
public:
    HistoryViewer(Session &s, int offerId, QWidget *parent = nullptr);

private:
    void showEntry(int row);
    void applyPurchasePrices();
    void togglePurchasePrices();

    Session &m_session;
    QList<HistoryEntry> m_entries;
    QString m_currency;
    QTableWidget *m_list;
    QStackedWidget *m_preview;
    QLabel *m_title;
    QLineEdit *m_popis, *m_stav, *m_vystaveno, *m_platnost, *m_vyrizeno;
    QPlainTextEdit *m_odberatel;
    QLineEdit *m_celkemNC, *m_zisk, *m_celkemBDPH, *m_celkem;
    QLabel *m_celkemNCLabel, *m_ziskLabel;
    QTableWidget *m_items;
};

// Shows the history of an offer as a modal window; returns when it is closed.
void openHistoryViewer(Session &s, int offerId, QWidget *parent);
