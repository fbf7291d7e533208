#pragma once
#include "core/notes/Notes.h"

#include <QList>
#include <QWidget>
#include <functional>

struct Session;
class QPushButton;
class QTextBrowser;
class QTreeWidget;

// The notes board of the main window: the list of notes, the selected note's text and the
// commands Přidat / Opravit / Vyjmout / Obnovit / filter / Vytisknout poznámku.
class NotesBoard : public QWidget
{
    Q_OBJECT
public:
    // Prints a note (title, rich text); without it "Vytisknout poznámku" stays disabled.
    using PrintHook = std::function<void(const QString &nazev, const QString &detail, QWidget *parent)>;
    NotesBoard(Session &session, PrintHook print, QWidget *parent = nullptr);

    // Rebuilds the board and selects the note with the given ID when it is there.
    void reload(qint64 selectId);
    qint64 currentId() const;
    const QList<notes::Note> &board() const { return m_board; }
    bool showResolved() const { return m_showResolved; }

    // The commands, also for tests.
    void addNote();
    void editNote();
    void removeNote();
    void refresh();
    void toggleFilter();
    void printNote();

private:
    const notes::Note *current() const;
    void showCurrent();
    void updateCommands();

    Session &m_s;
    PrintHook m_print;
    QList<notes::Note> m_board;
    bool m_showResolved = false;
    QTreeWidget *m_list;
    QTextBrowser *m_text;
    QPushButton *m_add;
    QPushButton *m_edit;
    QPushButton *m_remove;
    QPushButton *m_refresh;
    QPushButton *m_filter;
    QPushButton *m_printButton;
};
