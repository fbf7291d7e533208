#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct Session;

// "Hromadné operace": moves (or copies) the marked items into a group, of this sheet or of
// another one, or the marked groups with their items into another sheet.
class MoveDialog : public QDialog
{
    Q_OBJECT
public:
    enum class Mode {
        ItemsToGroup,   // a group of the current sheet
        GroupsToSheet,  // another sheet
        ItemsToSheet,   // a group of another sheet
    };
    MoveDialog(Session &s, Mode mode, bool copy, qint64 currentSheet, const QList<qint64> &ids, QWidget *parent = nullptr);

public slots:
    void accept() override;

private:
    void chooseSheet();
    void chooseGroup();
    bool run();

    Session &m_s;
    Mode m_mode;
    bool m_copy;
    QList<qint64> m_ids;
    qint64 m_sheet = 0;
    qint64 m_group = 0;
    bool m_stop = false;
    QLineEdit *m_sheetName;
    QLineEdit *m_groupName;
    QList<QWidget *> m_choices;
    QPushButton *m_ok, *m_cancel, *m_interrupt;
    QProgressBar *m_progress;
};

// Runs the dialog; true when it moved (or copied) anything, also after "Přerušit".
bool runMoveDialog(Session &s, MoveDialog::Mode mode, bool copy, qint64 currentSheet, const QList<qint64> &ids,
                   QWidget *parent);
