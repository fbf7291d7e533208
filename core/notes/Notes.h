#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

struct Session;

// The notes board of the main window: users' notes from Poznamky (global database) and the notes
// supplied with the program as files of the data folder listed in index.rpo.
namespace notes {

// One entry of the board.
struct Note {
    qint64 id = 0;           // Poznamky.ID; program-supplied note n: -(1000 + n); 0 for a new note
    QString nazev;           // title
    QString detail;          // rich text (or plain text in a note file)
    bool zobrazOst = true;   // shown to other users too
    int vytvorId = 0;        // UzivID of the creator
    bool viditelna = true;   // visible in all companies (Firma empty)
    QString rpoSoubor;       // file name of a program-supplied note, empty for users' notes
    bool vyrizeno = false;   // resolved
    bool programSupplied() const { return !rpoSoubor.isEmpty(); }
};

inline constexpr int kTitleLength = 50;
inline const QString kNewTitle = QStringLiteral("<bez názvu>");

// A note file: #VAL1= the title, #VAL2= the company; the header lines #VAL1=, #VAL2=, ... are
// removed in this order up to the first number without one, the rest is the text. UTF-8, or
// windows-1250 for a file that is not valid UTF-8.
struct NoteFile {
    QString title;
    QString company;
    QString text;
};
NoteFile parseNoteFile(const QByteArray &data);

// Whether a row of Poznamky belongs on the board of this user and company.
bool visible(bool zobrazOst, int vytvorId, const QString &firma, bool vyrizeno, int userId, const QString &company,
             bool showResolved);

// Rebuilds the board: program-supplied notes first (in index.rpo order), then users' notes.
// Empty when the user's Poznamky_AR is 3.
QList<Note> loadBoard(Session &s, bool showResolved);

// "Opravit poznámku": false (with the information) for a program-supplied note or without the
// right; readOnly is set for level 2 after the read-only information.
bool mayEdit(Session &s, const Note &note, bool &readOnly);
// "Přidat poznámku": the right (0 or 1); the refusal otherwise.
bool mayAdd(Session &s);
// A new note as the card opens it.
Note newNote();

// Writes the card's note (insert for id 0, giving it its ID; update otherwise). The error
// "Při ukládání záznamu došlo k chybě: metoda "Execute" selhala." on failure.
bool saveNote(Session &s, Note &note);

// "Vyjmout poznámku": the right (0), the record lock, the confirmation; then the file of a
// program-supplied note or the row of a user's note is deleted. True when deleted.
bool removeNote(Session &s, const Note &note);

} // namespace notes
