#pragma once
#include "core/notes/Notes.h"

#include <QDialog>

class QCheckBox;
class QFontComboBox;
class QLineEdit;
class QSpinBox;
class QTextEdit;

// "Karta poznámky": the title, the rich-text editor (bold, italic, underline, font) and the three
// switches. Read-only: OK disabled.
class NoteCard : public QDialog
{
    Q_OBJECT
public:
    NoteCard(const notes::Note &note, bool readOnly, QWidget *parent = nullptr);
    // The edited note (valid after Accepted).
    notes::Note note() const;

private:
    void syncFormat();
    notes::Note m_note;
    QLineEdit *m_title;
    QTextEdit *m_text;
    QFontComboBox *m_font;
    QSpinBox *m_size;
    QCheckBox *m_shared;
    QCheckBox *m_allCompanies;
    QCheckBox *m_resolved;
};
