/*
 * Builds the notes board from two sources and carries out the board's checks, saves and deletions.
 * loadBoard puts the note files listed in index.rpo first, then the Poznamky rows that pass
 * visible. A program-supplied note gets a negative id and its file name, so programSupplied tells
 * the two kinds apart, and mayEdit, removeNote and the lock handling branch on it. An edit runs
 * mayEdit, then the record lock, then the card, then saveNote, which inserts when the id is 0 or
 * less and updates otherwise.
 */
#include "core/notes/Notes.h"

#include "core/Prompter.h"
#include "core/Session.h"
#include "core/db/Database.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

namespace notes {

namespace {

const QString kProgramNoteText = QStringLiteral(
    "Tato poznámka obsahuje texty vztažené přímo k programu a nelze ji proto editovat. Tip: tlačítkem \"Přidat "
    "poznámku\" si můžete vytvořit svoji vlastní poznámku, kterou můžete libovolně upravovat.");
const QString kRemoveQuestion = QStringLiteral("Vyjmutí poznámky je nevratná operace, opravdu chcete pokračovat?");
const QString kRemoveTip = QStringLiteral(
    "Tip: chcete-li pouze vypnout zobrazování této poznámky, klepněte na NE a zvolte [Opravit poznámku]. Na kartě "
    "následně aktivujte přepínač \"Vyřízeno\" a záznam uložte. Vyřízené poznámky můžete zobrazit kdykoliv později "
    "tlačítkem [Filtr].");
// Note files are small texts; anything larger is not a note.
constexpr qint64 kMaxNoteFile = 4 * 1024 * 1024;

// Walks [RPO] FILE1, FILE2, … in index.rpo until the first missing or blank key. A skipped file
// still uses up its number, so an id always matches its index key. For example, FILE3 always gives
// id -1003, even when FILE2 is missing.
QList<Note> programNotes(const Session &s)
{
    QList<Note> out;
    IniFile index;
    const QString indexPath = Paths::findNoCase(s.dataFolder, QStringLiteral("index.rpo"));
    if (!QFileInfo::exists(indexPath) || !index.load(indexPath))
        return out;
    for (int n = 1;; ++n) {
        const QString name = index.value(QStringLiteral("RPO"), QStringLiteral("FILE") + QString::number(n)).trimmed();
        if (name.isEmpty())
            break;
        // Only files of the data folder itself.
        const QString plain = Paths::fileNamePart(name);
        if (plain.isEmpty())
            continue;
        const QString path = Paths::findNoCase(s.dataFolder, plain);
        QFile f(path);
        // isFile keeps directories out, and the size cap keeps large files from being read into
        // memory.
        if (!QFileInfo(path).isFile() || QFileInfo(path).size() > kMaxNoteFile || !f.open(QIODevice::ReadOnly))
            continue;
        const NoteFile file = parseNoteFile(f.readAll());
        // A file with no #VAL2 company shows in every company; otherwise it shows only in the
        // named one, compared without case.
        if (!file.company.isEmpty() && file.company.compare(s.companyName, Qt::CaseInsensitive) != 0)
            continue;
        Note note;
        // Negative ids cannot collide with Poznamky row ids. mayEdit refuses these notes, so
        // saveNote never treats them as new inserts.
        note.id = -(1000 + n);
        note.nazev = file.title;
        note.detail = file.text;
        note.zobrazOst = true;
        note.viditelna = true;
        note.vytvorId = 0;
        note.vyrizeno = false;
        // Stores the name as found on disk; removeNote resolves it again to delete the file, and a
        // non-empty value is what makes programSupplied true.
        note.rpoSoubor = QFileInfo(path).fileName();
        out.append(note);
    }
    return out;
}

} // namespace

NoteFile parseNoteFile(const QByteArray &data)
{
    // Splitting on \n and dropping a trailing \r reads both LF and CRLF files, and the BOM is
    // stripped so a #VAL1= header on the first line still matches.
    QStringList lines = IniFile::decodeText(data).split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.first().startsWith(QChar(0xFEFF)))
        lines.first().remove(0, 1);
    NoteFile file;
    // Each round searches all remaining lines for "#VALn=" without regard to case and removes the
    // match. Headers after a gap stay in the text: with #VAL1 and #VAL3 but no #VAL2, the loop
    // stops at n = 2 and the #VAL3 line remains. Values from #VAL3 onwards are removed but not
    // kept.
    for (int n = 1;; ++n) {
        const QString head = QStringLiteral("#VAL") + QString::number(n) + QLatin1Char('=');
        int at = -1;
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].startsWith(head, Qt::CaseInsensitive)) {
                at = i;
                break;
            }
        if (at < 0)
            break;
        const QString value = lines[at].mid(head.size()).trimmed();
        if (n == 1)
            file.title = value;
        else if (n == 2)
            file.company = value;
        lines.removeAt(at);
    }
    // Trailing blank lines are dropped so the text ends at its last content line.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    file.text = lines.join(QLatin1Char('\n'));
    return file;
}

// Three filters in turn. A private note (zobrazOst false) shows only to its creator. A non-empty
// firma limits the note to that company, compared without case. A resolved note shows only when
// showResolved is set. Example: firma "ABC" with company "abc", vyrizeno true and showResolved
// false gives false.
bool visible(bool zobrazOst, int vytvorId, const QString &firma, bool vyrizeno, int userId, const QString &company,
             bool showResolved)
{
    if (!zobrazOst && vytvorId != userId)
        return false;
    if (!firma.trimmed().isEmpty() && firma.trimmed().compare(company, Qt::CaseInsensitive) != 0)
        return false;
    return !vyrizeno || showResolved;
}

QList<Note> loadBoard(Session &s, bool showResolved)
{
    QList<Note> board;
    // Level 3 or above hides the program-supplied notes as well, not just the rows.
    if (s.user.level(Module::Poznamky) >= 3)
        return board;
    board = programNotes(s);
    QSqlQuery q = s.global.query(
        QStringLiteral("SELECT ID, Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno FROM Poznamky ORDER BY ID"));
    while (q.next()) {
        const QString firma = q.value(3).toString();
        const bool zobrazOst = q.value(4).toInt() != 0;
        const int vytvorId = q.value(5).toInt();
        const bool vyrizeno = q.value(6).toInt() != 0;
        if (!visible(zobrazOst, vytvorId, firma, vyrizeno, s.user.uzivId, s.companyName, showResolved))
            continue;
        Note n;
        n.id = q.value(0).toLongLong();
        n.nazev = q.value(1).toString();
        n.detail = q.value(2).toString();
        n.zobrazOst = zobrazOst;
        n.vytvorId = vytvorId;
        // A row is shown in all companies exactly when its Firma is blank; saveNote writes Firma
        // back from this flag.
        n.viditelna = firma.trimmed().isEmpty();
        n.vyrizeno = vyrizeno;
        board.append(n);
    }
    return board;
}

bool mayEdit(Session &s, const Note &note, bool &readOnly)
{
    if (note.programSupplied()) {
        s.prompter.information(kProgramNoteText);
        return false;
    }
    // The program-note test comes before the right check, so a program note is refused even for a
    // user who has the right.
    if (!checkRight(s, Module::Poznamky, Access::Open))
        return false;
    // readOnly is only ever set here, never cleared, so the caller must start it as false.
    if (s.user.readOnly(Module::Poznamky)) {
        s.prompter.information(kReadOnlyText);
        readOnly = true;
    }
    return true;
}

bool mayAdd(Session &s) { return checkRight(s, Module::Poznamky, Access::Add); }

Note newNote()
{
    Note n;
    n.nazev = kNewTitle;
    n.zobrazOst = true;
    n.viditelna = true;
    n.vyrizeno = false;
    return n;
}

bool saveNote(Session &s, Note &note)
{
    const bool insert = note.id <= 0;
    // Only an insert records the current user as creator; an update writes back the creator that
    // was loaded.
    if (insert)
        note.vytvorId = s.user.uzivId;
    // The title is cut to kTitleLength (50). Firma is empty for "all companies", otherwise the
    // current company in upper case; visible compares without case, so the note still shows in
    // that company.
    const QVariantMap params{
        {QStringLiteral("Nazev"), note.nazev.left(kTitleLength)},
        {QStringLiteral("Detail"), note.detail},
        {QStringLiteral("Firma"), note.viditelna ? QString() : s.companyName.toUpper()},
        {QStringLiteral("ZobrazOst"), note.zobrazOst ? 1 : 0},
        {QStringLiteral("VytvorID"), note.vytvorId},
        {QStringLiteral("Vyrizeno"), note.vyrizeno ? 1 : 0},
    };
    if (insert) {
        if (!s.global.exec(QStringLiteral("INSERT INTO Poznamky (Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno) "
                                          "VALUES (:Nazev, :Detail, :Firma, :ZobrazOst, :VytvorID, :Vyrizeno)"),
                           params))
            return false;
        note.id = s.global.lastInsertId();
        // An insert whose new ID cannot be read back counts as a failure, even though the row may
        // already be written.
        if (note.id <= 0) {
            s.prompter.error(QStringLiteral("Chyba: nelze nalézt nově vložený záznam!"));
            return false;
        }
        return true;
    }
    QVariantMap update = params;
    update.insert(QStringLiteral("ID"), note.id);
    return s.global.exec(QStringLiteral("UPDATE Poznamky SET Nazev = :Nazev, Detail = :Detail, Firma = :Firma, "
                                        "ZobrazOst = :ZobrazOst, VytvorID = :VytvorID, Vyrizeno = :Vyrizeno WHERE ID = :ID"),
                         update);
}

bool removeNote(Session &s, const Note &note)
{
    if (!checkRight(s, Module::Poznamky, Access::Delete))
        return false;
    // Only user notes are tested for a record lock; a program note has no row to lock.
    if (!note.programSupplied() && lockedForDelete(s, QStringLiteral("Poznamky"), note.id))
        return false;
    // The tip about marking a note resolved instead is shown only for user notes, because program
    // notes cannot be edited.
    if (!s.prompter.question(note.programSupplied() ? kRemoveQuestion
                                                    : kRemoveQuestion + QStringLiteral("\n\n") + kRemoveTip))
        return false;
    if (note.programSupplied()) {
        const QString path = Paths::findNoCase(s.dataFolder, Paths::fileNamePart(note.rpoSoubor));
        // A file that is already gone counts as removed; programNotes skips missing files on the
        // next load.
        if (QFileInfo::exists(path) && !QFile::remove(path)) {
            s.prompter.error(QStringLiteral("Soubor ") + path + QStringLiteral(" se nepodařilo smazat."));
            return false;
        }
        return true;
    }
    return s.global.exec(QStringLiteral("DELETE FROM Poznamky WHERE ID = :ID"), {{QStringLiteral("ID"), note.id}});
}

} // namespace notes
