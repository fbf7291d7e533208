#pragma once
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;
struct Session;

// A list of coded rows (price levels, price groups) with "Zkratka" and a name, in one of two
// modes: management (OK hidden; double-click or Enter opens the card) or selection (OK shown;
// double-click or Enter selects). The management buttons and the explanation can be hidden.
class CodeListDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode { Manage, Select };
    struct Row
    {
        qint64 id = 0;
        QString code;
        QString name;
    };

    void setManagementVisible(bool visible);
    void positionOnId(qint64 id);
    void positionOnCode(const QString &code);  // without regard to case
    // The row chosen in selection mode.
    qint64 selectedId() const { return m_selected; }

protected:
    CodeListDialog(Session &s, Mode mode, const QString &title, const QString &nameHeader, const QString &explanation,
                   QWidget *parent);
    virtual QList<Row> readRows() = 0;
    // Opens the card of a new (0) or stored row; the ID saved, or 0.
    virtual qint64 editRow(qint64 id) = 0;
    virtual bool deleteRow(qint64 id) = 0;
    // Re-reads the rows and makes the row with this ID current (the first row when it is gone).
    void reload(qint64 currentId);
    // "Přidat".
    void add();

    Session &m_s;

private:
    qint64 currentId() const;
    void activate();
    void edit();
    void remove();
    void updateButtons();

    Mode m_mode;
    QList<Row> m_rows;
    qint64 m_selected = 0;
    QTableWidget *m_table;
    QLabel *m_explanation;
    QPushButton *m_ok;
    QList<QPushButton *> m_management;  // Přidat, Opravit, Vyjmout, Obnovit
};
