#pragma once
#include "addressbook/AddressBook.h"
#include "addressbook/TableStamps.h"
#include "addressbook/ui/AddressBookWindows.h"

#include <QDialog>
#include <memory>

class AddressListModel;
class GridLayoutBinder;
class QAction;
class QPushButton;
class QTableView;
struct Session;

// "Adresář firem" (TfrmAdresar): the companies of the address book, to maintain them or to
// choose one for an offer. The caller has checked the right to open it.
class AddressList : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Maintain, Choose };
    AddressList(Session &s, Mode mode, QWidget *parent = nullptr);
    ~AddressList() override;

    // Loads the list and moves to the company of the last opening; false when it cannot be read.
    bool load();
    qint64 currentId() const;
    void setCurrentId(qint64 id);
    AddressListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // The list commands.
    void addCompany(const QString &ico = {});
    void editCompany();
    void copyCompany();
    void deleteCompanies();
    void refresh();
    void addFromRegister();
    void choose();
    void print();
    void setPrintHook(const AddressPrintHook &hook);
    void exportXml();
    void setXmlHook(const AddressXmlHook &hook);

    void done(int result) override;

private:
    // Re-reads the list in the current sort and makes the company current (the first row when
    // it is gone). False when the query failed.
    bool reload(qint64 id);
    void openCard(addressbook::CardMode mode, const QString &ico = {});
    void activate();
    void updateButtons();
    // The marked companies, else all, in list order.
    QList<qint64> markedOrAll() const;

    Session &m_s;
    Mode m_mode;
    AddressListModel *m_model;
    QTableView *m_view;
    std::unique_ptr<GridLayoutBinder> m_binder;
    stamps::StampWatch m_stamp;
    QPushButton *m_ok = nullptr;
    QPushButton *m_print = nullptr;
    AddressPrintHook m_printHook;
    AddressXmlHook m_xmlHook;
    QAction *m_exportXml = nullptr;
    QList<QPushButton *> m_needRows;  // disabled while the list is empty
};
