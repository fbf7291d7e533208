#pragma once
#include "addressbook/PostCodes.h"

#include <QDialog>

class QPushButton;
class QTableWidget;
struct Session;

// "Seznam PSČ" (TfrmPsc): the post codes shared by all companies; in choice mode "OK" takes the
// current entry. The position and the sort column are remembered while the program runs.
class PostCodeList : public QDialog
{
    Q_OBJECT
public:
    PostCodeList(Session &s, bool choosing, QWidget *parent = nullptr);
    bool load();
    std::optional<postcodes::Entry> current() const;
    QTableWidget *table() const { return m_table; }

    void add();
    void edit();
    void remove();
    void refresh();
    void done(int result) override;

private:
    bool reload(qint64 id);
    qint64 currentId() const;
    void sortBy(int column);
    void activate();
    void updateButtons();

    Session &m_s;
    bool m_choosing;
    QString m_sortField;
    QList<postcodes::Entry> m_entries;
    QTableWidget *m_table;
    QList<QPushButton *> m_needRows;  // OK, Opravit, Vyjmout
};
