#pragma once
#include <QDialog>

#include <optional>

class QListWidget;
class QPushButton;
struct Session;

// "Seznam listů": the sheets in tab order.
class SheetList : public QDialog
{
    Q_OBJECT
public:
    enum class Mode {
        Manage,  // choose with management: the window's "Výběr aktivního listu"
        Select,  // plain choice: no deletion, refresh or ordering
        New,     // starts a new sheet card at once: the window's "Přidat" > "List"
    };
    SheetList(Session &s, Mode mode, qint64 current, QWidget *parent = nullptr);
    qint64 selectedId() const { return m_selected; }
    // Whether sheets were added, renamed, reordered or deleted while the list was open.
    bool changed() const { return m_changed; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload(qint64 current);
    qint64 currentId() const;
    void add();
    void edit();
    void remove();
    void move(int step);
    void updateButtons();

    Session &m_s;
    Mode m_mode;
    QList<qint64> m_ids;
    qint64 m_selected = 0;
    bool m_changed = false;
    bool m_started = false;
    QListWidget *m_list;
    QPushButton *m_ok, *m_edit, *m_delete, *m_order;
};

// The chosen sheet, or nullopt. `changed` tells whether the sheets changed meanwhile (the
// window rebuilds its tabs then).
std::optional<qint64> chooseSheet(Session &s, SheetList::Mode mode, qint64 current, QWidget *parent,
                                  bool *changed = nullptr);
