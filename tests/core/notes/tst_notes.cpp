/*
 * Tests the notes board, which combines user notes from the Poznamky table of the global database
 * with notes supplied as .rpo files listed in the data folder's index.rpo. It also covers the
 * visibility rule, parsing of note files with #VAL header lines, saving, and edit, add and remove
 * rights taken from the user's graded access level. Removal is checked against another station's
 * record lock. init opens the global database and the DEMO company, makes the current user 3 and
 * empties Poznamky, so each test starts with no user notes and builds its own rows or files before
 * loading the board.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/ini/IniFile.h"
#include "core/locks/RecordLock.h"
#include "core/notes/Notes.h"
#include "core/users/Rights.h"

#include <QtTest>

namespace {

// QVERIFY inside this helper records a failure but only returns from the helper, so the calling
// test keeps running.
void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Confirmation shown before removing a user note; a program note gets only its first sentence.
const QString kRemoveUserNote = QStringLiteral(
    "Vyjmutí poznámky je nevratná operace, opravdu chcete pokračovat?\n\nTip: chcete-li pouze vypnout zobrazování "
    "této poznámky, klepněte na NE a zvolte [Opravit poznámku]. Na kartě následně aktivujte přepínač \"Vyřízeno\" a "
    "záznam uložte. Vyřízené poznámky můžete zobrazit kdykoliv později tlačítkem [Filtr].");

} // namespace

class TestNotes : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void visibility_data();
    void visibility();
    void noteFile_data();
    void noteFile();
    void programNotes_data();
    void programNotes();
    void boardOfUsersNotes();
    void noAccessEmptyBoard();
    void saveNewAndEdited();
    void editRules_data();
    void editRules();
    void removeUserNote();
    void removeProgramNote();
    void removeRefusedWhileLocked();

private:
    void addNote(const QString &nazev, const QString &firma, bool zobrazOst, int vytvorId, bool vyrizeno);
    QStringList titles(bool showResolved);
    std::unique_ptr<TestSession> m_t;
    // Points into m_t and is valid only while m_t lives; init replaces both together.
    Session *m_s = nullptr;
};

void TestNotes::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    m_t = std::make_unique<TestSession>();
    m_s = &m_t->session;
    QVERIFY(m_t->openGlobal());
    QVERIFY(m_t->openCompany("0001.res", "DEMO"));
    // Visibility rows and the creator check in saveNewAndEdited rely on this user id.
    m_s->user.uzivId = 3;
    QVERIFY(m_s->global.exec("DELETE FROM Poznamky"));
}

// Inserts straight into Poznamky without going through saveNote, so rows can be given any creator,
// company and state.
void TestNotes::addNote(const QString &nazev, const QString &firma, bool zobrazOst, int vytvorId, bool vyrizeno)
{
    QVERIFY(m_s->global.exec("INSERT INTO Poznamky (Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno) "
                             "VALUES (:Nazev, '<b>text</b>', :Firma, :ZobrazOst, :VytvorID, :Vyrizeno)",
                             {{"Nazev", nazev}, {"Firma", firma}, {"ZobrazOst", zobrazOst ? 1 : 0},
                              {"VytvorID", vytvorId}, {"Vyrizeno", vyrizeno ? 1 : 0}}));
}

QStringList TestNotes::titles(bool showResolved)
{
    QStringList out;
    for (const notes::Note &n : notes::loadBoard(*m_s, showResolved))
        out << n.nazev;
    return out;
}

void TestNotes::visibility_data()
{
    QTest::addColumn<bool>("zobrazOst");
    QTest::addColumn<int>("vytvorId");
    QTest::addColumn<QString>("firma");
    QTest::addColumn<bool>("vyrizeno");
    QTest::addColumn<bool>("showResolved");
    QTest::addColumn<bool>("expected");
    // The current user is 3, the open company DEMO.
    QTest::newRow("shared, all companies") << true << 4 << "" << false << false << true;
    QTest::newRow("private of another user") << false << 4 << "" << false << false << false;
    QTest::newRow("private of the user") << false << 3 << "" << false << false << true;
    QTest::newRow("limited to this company") << true << 4 << "DEMO" << false << false << true;
    QTest::newRow("company compared without case") << true << 4 << "demo" << false << false << true;
    // A company limit hides a note even from its own creator, as the next row shows.
    QTest::newRow("limited to another company") << true << 4 << "FIRMA1" << false << false << false;
    QTest::newRow("own note of another company") << false << 3 << "FIRMA1" << false << false << false;
    QTest::newRow("resolved, filter off") << true << 4 << "" << true << false << false;
    QTest::newRow("resolved, filter on") << true << 4 << "" << true << true << true;
    // Turning on the resolved filter does not reveal another user's private note.
    QTest::newRow("resolved private of another user, filter on") << false << 4 << "" << true << true << false;
}

void TestNotes::visibility()
{
    QFETCH(bool, zobrazOst);
    QFETCH(int, vytvorId);
    QFETCH(QString, firma);
    QFETCH(bool, vyrizeno);
    QFETCH(bool, showResolved);
    QFETCH(bool, expected);
    QCOMPARE(notes::visible(zobrazOst, vytvorId, firma, vyrizeno, 3, "DEMO", showResolved), expected);
    // The board applies the same rules to the rows of Poznamky.
    addNote("poznámka", firma, zobrazOst, vytvorId, vyrizeno);
    const QList<notes::Note> board = notes::loadBoard(*m_s, showResolved);
    // Only user notes are counted, so program notes from the data folder cannot affect the count;
    // viditelna is expected to mean "not limited to a company".
    int users = 0;
    for (const notes::Note &n : board)
        if (!n.programSupplied()) {
            ++users;
            QCOMPARE(n.viditelna, firma.isEmpty());
        }
    QCOMPARE(users, expected ? 1 : 0);
}

void TestNotes::noteFile_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("company");
    QTest::addColumn<QString>("text");
    // #VAL1 gives the title and #VAL2 the company; both lines are removed and the rest is joined
    // with \n.
    QTest::newRow("title and company") << QByteArray("#VAL1=Vítejte\n#VAL2=DEMO\nPrvní řádek\nDruhý řádek\n")
                                       << "Vítejte" << "DEMO" << "První řádek\nDruhý řádek";
    // After #VAL1 and #VAL2, #VAL3 is also removed, but #VAL4 is missing so #VAL5 stays in the
    // text. CRLF line ends become \n, and the final line end is dropped.
    QTest::newRow("further header lines removed in order")
        << QByteArray("#VAL1=A\r\n#VAL2=\r\n#VAL3=x\r\n#VAL5=zůstane\r\ntext\r\n") << "A" << "" << "#VAL5=zůstane\ntext";
    QTest::newRow("header lines anywhere") << QByteArray("text\n#VAL2=FIRMA1\n#VAL1=Nadpis\n") << "Nadpis" << "FIRMA1" << "text";
    // Without #VAL1, the #VAL2 line is not taken as the company and stays in the text.
    QTest::newRow("no #VAL1: nothing else removed") << QByteArray("#VAL2=DEMO\ntext") << "" << "" << "#VAL2=DEMO\ntext";
    QTest::newRow("windows-1250") << QByteArray("#VAL1=P\xf8\x65hled\n#VAL2=\n\x9elu\x9dou\xe8k\xfd k\xf9\xf2") << "Přehled" << ""
                                  << "žluťoučký kůň";
    // The byte order mark is skipped so the first line is still recognised as #VAL1.
    QTest::newRow("UTF-8 with a byte order mark") << QByteArray("\xef\xbb\xbf#VAL1=Ř\n#VAL2=\nš") << "Ř" << "" << "š";
    QTest::newRow("rich text kept") << QByteArray("#VAL1=R\n#VAL2=\n<html><b>tučně</b></html>") << "R" << ""
                                    << "<html><b>tučně</b></html>";
}

void TestNotes::noteFile()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, title);
    QFETCH(QString, company);
    QFETCH(QString, text);
    const notes::NoteFile f = notes::parseNoteFile(data);
    QCOMPARE(f.title, title);
    QCOMPARE(f.company, company);
    QCOMPARE(f.text, text);
}

void TestNotes::programNotes_data()
{
    QTest::addColumn<QString>("index");
    QTest::addColumn<QStringList>("expected");  // "ID title"
    // Ids are -1000 minus the FILEn number: FILE1, FILE3 and FILE5 give -1001, -1003 and -1005.
    // jina.rpo is limited to FIRMA1, chybi.rpo is never written, and "demo" matches DEMO
    // regardless of case.
    const QString files = "[RPO]\nFILE1=a.rpo\nFILE2=jina.rpo\nFILE3=b.rpo\nFILE4=chybi.rpo\nFILE5=demo.rpo\n";
    QTest::newRow("own company and all companies")
        << files << QStringList{"-1001 Pro všechny", "-1003 Také pro všechny", "-1005 Jen DEMO"};
    QTest::newRow("first empty key ends the list")
        << "[RPO]\nFILE1=a.rpo\nFILE2=\nFILE3=b.rpo\n" << QStringList{"-1001 Pro všechny"};
    // The paths reduce to a.rpo and b.rpo in the data folder, so FILE2 yields b.rpo's title with
    // id -1002.
    QTest::newRow("names reduced to the data folder") << "[RPO]\nFILE1=../a.rpo\nFILE2=/etc/b.rpo\n"
                                                      << QStringList{"-1001 Pro všechny", "-1002 Také pro všechny"};
    QTest::newRow("no index") << QString() << QStringList{};
}

void TestNotes::programNotes()
{
    QFETCH(QString, index);
    QFETCH(QStringList, expected);
    const QString d = m_s->dataFolder;
    // A null index means no index.rpo is written, and the board is then expected to be empty.
    if (!index.isNull())
        writeFile(d + "index.rpo", index.toUtf8());
    writeFile(d + "a.rpo", "#VAL1=Pro všechny\n#VAL2=\ntext");
    writeFile(d + "jina.rpo", "#VAL1=Jiná firma\n#VAL2=FIRMA1\ntext");
    writeFile(d + "b.rpo", "#VAL1=Také pro všechny\ntext");
    writeFile(d + "demo.rpo", "#VAL1=Jen DEMO\n#VAL2=demo\ntext");
    QStringList got;
    for (const notes::Note &n : notes::loadBoard(*m_s, false)) {
        QVERIFY(n.programSupplied());
        // Every program note loads as shared, visible, unresolved and with creator 0.
        QVERIFY(n.zobrazOst && n.viditelna && !n.vyrizeno && n.vytvorId == 0);
        got << QString::number(n.id) + " " + n.nazev;
    }
    QCOMPARE(got, expected);
}

void TestNotes::boardOfUsersNotes()
{
    writeFile(m_s->dataFolder + "index.rpo", "[RPO]\nFILE1=a.rpo\n");
    writeFile(m_s->dataFolder + "a.rpo", "#VAL1=Program\n#VAL2=\n");
    addNote("sdílená", "", true, 4, false);
    addNote("cizí soukromá", "", false, 4, false);
    addNote("vyřízená", "DEMO", true, 3, true);
    // Program notes come before user notes; the other user's private note never appears, and the
    // resolved one appears only with the filter on.
    QCOMPARE(titles(false), (QStringList{"Program", "sdílená"}));
    QCOMPARE(titles(true), (QStringList{"Program", "sdílená", "vyřízená"}));
}

void TestNotes::noAccessEmptyBoard()
{
    writeFile(m_s->dataFolder + "index.rpo", "[RPO]\nFILE1=a.rpo\n");
    writeFile(m_s->dataFolder + "a.rpo", "#VAL1=Program\n");
    addNote("sdílená", "", true, 4, false);
    // Level 3 is no access (see editRules), which empties the board even with program notes
    // present and the filter on.
    m_s->user.graded[size_t(Module::Poznamky)] = 3;
    QVERIFY(notes::loadBoard(*m_s, true).isEmpty());
}

void TestNotes::saveNewAndEdited()
{
    notes::Note n = notes::newNote();
    QCOMPARE(n.nazev, "<bez názvu>");
    QVERIFY(n.zobrazOst && n.viditelna && !n.vyrizeno);
    // Sixty characters are written, and the stored title is expected cut to 50.
    n.nazev = QString(60, QChar(u'ř'));
    n.detail = "<p>obsah</p>";
    n.viditelna = false;
    QVERIFY(notes::saveNote(*m_s, n));
    // Saving a new note assigns its id and takes the creator from the current user.
    QVERIFY(n.id > 0);
    QCOMPARE(n.vytvorId, 3);
    QSqlQuery q = m_s->global.query("SELECT Nazev, Detail, Firma, ZobrazOst, VytvorID, Vyrizeno FROM Poznamky WHERE ID = :ID",
                                    {{"ID", n.id}});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QString(50, QChar(u'ř')));
    QCOMPARE(q.value(1).toString(), "<p>obsah</p>");
    // viditelna false is stored as the open company's name in Firma.
    QCOMPARE(q.value(2).toString(), "DEMO");
    QCOMPARE(q.value(3).toInt(), 1);
    QCOMPARE(q.value(4).toInt(), 3);
    QCOMPARE(q.value(5).toInt(), 0);
    // Finishes the query so the later statements on the global database run without it still
    // active.
    q.finish();

    // Another user edits it: the creator stays, the note becomes visible everywhere and resolved.
    m_s->user.uzivId = 4;
    // Making the note visible everywhere is expected to clear Firma on the next save.
    n.viditelna = true;
    n.vyrizeno = true;
    QVERIFY(notes::saveNote(*m_s, n));
    // The edit updates the existing row; the row count stays at one.
    QCOMPARE(m_s->global.scalar("SELECT count(*) FROM Poznamky").toInt(), 1);
    QCOMPARE(m_s->global.scalar("SELECT Firma FROM Poznamky").toString(), "");
    QCOMPARE(m_s->global.scalar("SELECT VytvorID FROM Poznamky").toInt(), 3);
    QCOMPARE(m_s->global.scalar("SELECT Vyrizeno FROM Poznamky").toInt(), 1);
}

void TestNotes::editRules_data()
{
    // Levels: 0 full access, 1 without delete, 2 read only, 3 no access.
    QTest::addColumn<bool>("program");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("message");
    const QString programText =
        "Tato poznámka obsahuje texty vztažené přímo k programu a nelze ji proto editovat. Tip: tlačítkem \"Přidat "
        "poznámku\" si můžete vytvořit svoji vlastní poznámku, kterou můžete libovolně upravovat.";
    // A program note is refused at any level with its own text, and read-only stays false.
    QTest::newRow("program note") << true << 0 << false << false << programText;
    QTest::newRow("full access") << false << 0 << true << false << "";
    QTest::newRow("without delete") << false << 1 << true << false << "";
    QTest::newRow("read only") << false << 2 << true << true << kReadOnlyText;
    QTest::newRow("no access") << false << 3 << false << false << kRefusalText;
}

void TestNotes::editRules()
{
    QFETCH(bool, program);
    QFETCH(int, level);
    QFETCH(bool, allowed);
    QFETCH(bool, readOnly);
    QFETCH(QString, message);
    m_s->user.graded[size_t(Module::Poznamky)] = level;
    notes::Note n;
    // Set up like a loaded program note, with a negative id and its .rpo file name.
    n.id = program ? -1001 : 5;
    if (program)
        n.rpoSoubor = "a.rpo";
    bool ro = false;
    QCOMPARE(notes::mayEdit(*m_s, n, ro), allowed);
    QCOMPARE(ro, readOnly);
    // last() is empty when no message was shown.
    QCOMPARE(m_t->prompter.last(), message);
    // Adding is allowed only at levels 0 and 1.
    QCOMPARE(notes::mayAdd(*m_s), level <= 1);
}

void TestNotes::removeUserNote()
{
    addNote("smazat", "", true, 3, false);
    notes::Note n = notes::loadBoard(*m_s, false).value(0);
    QVERIFY(!notes::removeNote(*m_s, n));  // answered No
    QCOMPARE(m_t->prompter.last(), kRemoveUserNote);
    // Level 1 lacks delete rights, so removal is refused with the refusal text.
    m_s->user.graded[size_t(Module::Poznamky)] = 1;
    QVERIFY(!notes::removeNote(*m_s, n));
    QCOMPARE(m_t->prompter.last(), kRefusalText);
    m_s->user.graded[size_t(Module::Poznamky)] = 0;
    // Queues a Yes answer for the next confirmation.
    m_t->prompter.answers = {true};
    QVERIFY(notes::removeNote(*m_s, n));
    QCOMPARE(m_s->global.scalar("SELECT count(*) FROM Poznamky").toInt(), 0);
}

void TestNotes::removeProgramNote()
{
    writeFile(m_s->dataFolder + "index.rpo", "[RPO]\nFILE1=a.rpo\n");
    writeFile(m_s->dataFolder + "a.rpo", "#VAL1=Program\n");
    const notes::Note n = notes::loadBoard(*m_s, false).value(0);
    QVERIFY(n.programSupplied());
    m_t->prompter.answers = {true};
    // Removing a program note deletes its .rpo file, so it no longer loads.
    QVERIFY(notes::removeNote(*m_s, n));
    QCOMPARE(m_t->prompter.last(), "Vyjmutí poznámky je nevratná operace, opravdu chcete pokračovat?");
    QVERIFY(!QFileInfo::exists(m_s->dataFolder + "a.rpo"));
    QVERIFY(notes::loadBoard(*m_s, false).isEmpty());
}

void TestNotes::removeRefusedWhileLocked()
{
    addNote("používaná", "", true, 3, false);
    const notes::Note n = notes::loadBoard(*m_s, false).value(0);
    // Notes are locked under the Global name with the note's id, here held by another station.
    LockHeldElsewhere other(m_s->lockFolder + "~Global~Poznamky~" + QString::number(n.id) + ".lck");
    QVERIFY(other.ready());
    m_t->prompter.answers = {true};
    // Even after Yes, removal is refused while the lock is held, and the row stays.
    QVERIFY(!notes::removeNote(*m_s, n));
    QCOMPARE(m_t->prompter.last(), kRecordInUseDeleteText);
    QCOMPARE(m_s->global.scalar("SELECT count(*) FROM Poznamky").toInt(), 1);
}

QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
