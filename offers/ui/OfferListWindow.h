#pragma once
#include "offers/OfferEditing.h"
#include "offers/OfferList.h"

#include <QDialog>

#include <functional>
#include <memory>

class GridLayoutBinder;
class OfferListModel;
class QCheckBox;
class QPushButton;
class QTableView;
class QWidget;
struct Session;

// What the offer list leaves to the printing and export modules; a command without its hook is
// disabled (and a new offer is then saved without opening the print dialog). The print hooks
// take the signatures of output::printOffers and output::printOffer.
struct OfferListHooks
{
    // "Tisk": the print form for the current offer and the list's offers (the marked ones, else
    // all, in list order). True when the current offer was marked as sent: the list clears its
    // marks and is read again.
    std::function<bool(Session &, qint64 current, const QList<qint64> &listIds, QWidget *parent)> printList;
    // After OK of a new or copied offer, when the user setting "po vytvoření nové nabídky
    // automaticky nabídnout tisk" (key 1) is on. True when the offer was marked as sent.
    std::function<bool(Session &, qint64 offerId, QWidget *parent)> printNewOffer;
    // "Ostatní" > "Export do XML": the current offer and the marked ones.
    std::function<void(Session &, qint64 current, const QList<qint64> &marked, QWidget *parent)> exportXml;
    // "Ostatní" > "Statistika nabídek".
    std::function<void(Session &, QWidget *parent)> statistics;
};

// "Seznam nabídek": the offers the user may see (all, or those of the prefilter's users), sorted,
// searched, filtered, marked, summed, locked, deleted, and opened on the offer card.
class OfferListWindow : public QDialog
{
    Q_OBJECT
public:
    OfferListWindow(Session &s, const OfferListHooks &hooks = {}, QWidget *parent = nullptr);
    ~OfferListWindow() override;

    // Reads the list in the remembered sort and makes the remembered offer current.
    bool load();
    qint64 currentId() const;
    void setCurrentId(qint64 id);
    OfferListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    const offers::OfferFilter &filter() const { return m_filter; }

    // Commands, as the buttons and keys run them; a command started while another runs is
    // ignored.
    void openCard(offers::CardMode mode);
    void deleteOffers();
    void editFilter();
    void setFilter(const offers::OfferFilter &filter);
    void refresh();
    void sums();
    void history();
    void lockOffers(bool locked);

    void done(int result) override;

private:
    // Re-reads the list and makes the offer current (the first row when it is gone).
    bool reload(qint64 id);
    void runOnce(const std::function<void()> &command);
    void updateButtons();
    QList<qint64> markedOrCurrent() const;
    QWidget *buildLegend();

    Session &m_s;
    OfferListHooks m_hooks;
    offers::OfferFilter m_filter;
    bool m_busy = false;
    OfferListModel *m_model;
    QTableView *m_view;
    std::unique_ptr<GridLayoutBinder> m_binder;
    QPushButton *m_filterButton;
    QPushButton *m_print;
    QAction *m_export;
    QCheckBox *m_legendSwitch;
    QWidget *m_legend;
    QList<QPushButton *> m_needRows;
};

// The main window's "Nabídky".
void openOfferList(Session &s, QWidget *parent, const OfferListHooks &hooks = {});
