/*
 * QtTest suite for the address book's data layer, with a fresh company from AddressBookFixture for
 * every test. init skips each test when a required server is missing. The tests write rows through
 * the fixture or the library and read the outcome back with SQL counts and values. Prompts go to a
 * ScriptedPrompter, which answers from its answers list and records every message for the checks.
 * The stamp-file tests skip themselves when the tests run against a server.
 */
#include "TestServer.h"
#include "AddressBookFixture.h"
#include "addressbook/AddressBook.h"
#include "addressbook/PostCodes.h"
#include "addressbook/TableStamps.h"
#include "core/locks/RecordLock.h"

#include <QtTest>

using namespace addressbook;

// The address book's data: change stamps, deleting and copying companies, contacts, document
// links and post codes.
class TestAddressBook : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function, so every test gets its own folders and databases; a skip
    // here skips that test.
    void init();
    void stampFollowsStatement_data();
    void stampFollowsStatement();
    void stampsAreComparedByDifference();
    void plantedStampLinkIsNotFollowed();
    void suspendedStampingWritesOnlyAroundTheRun();
    void deletingCompanyLeavesNoOrphans();
    void deletingMarkedSkipsTheLockedOne();
    void copyGivesNewIdentitiesAndCopiesSharedDocument();
    void editKeepsIdentitiesAndDropsRemovedRows();
    void rowsWithoutRepIdGetOneWhenSaved();
    void failedSaveLeavesDatabaseAndCardAsTheyWere();
    void saveOfCompanyDeletedElsewhereWritesNothing();
    void documentCopyFailures_data();
    void documentCopyFailures();
    void sharedLinkResolution_data();
    void sharedLinkResolution();
    void linkAcceptance_data();
    void linkAcceptance();
    void onePrimaryContact();
    void mailAndWebAddresses_data();
    void mailAndWebAddresses();
    void postCodesWithoutSpaces();
    void shippedPostCodes_data();
    void shippedPostCodes();
    void listSortAndSearch_data();
    void listSortAndSearch();
    void oneCompanysRow();

private:
    // A company with two contacts, a shared-folder document and a document elsewhere.
    qint64 companyWithContactsAndDocuments(const QString &name);
    // init replaces the fixture, destroying the previous test's one.
    std::unique_ptr<AddressBookFixture> f;
};

void TestAddressBook::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<AddressBookFixture>();
    QVERIFY(f->opened);
}

qint64 TestAddressBook::companyWithContactsAndDocuments(const QString &name)
{
    const qint64 id = f->addCompany(name);
    for (const char *surname : {"Novák", "Dvořák"})
        f->add("Kontakty", {{"CisloAdr", id}, {"Prijmeni", surname}, {"RepID", Database::newGuid()}});
    // The file is written under the company's own shared folder, which the marker link in the next
    // row points to. The second document stores the absolute path that makeFile returns.
    f->makeFile(QStringLiteral("Dokumenty/FIRMA/%1/smlouva.pdf").arg(id));
    f->add("Dokumenty", {{"CisloAdr", id}, {"Popis", "Smlouva"}, {"Soubor", "%SDILENA_SLOZKA%smlouva.pdf"}});
    f->add("Dokumenty", {{"CisloAdr", id}, {"Popis", "Ceník"}, {"Soubor", f->makeFile("jinde/cenik.xls")}});
    return id;
}

void TestAddressBook::stampFollowsStatement_data()
{
    QTest::addColumn<QString>("sql");
    // Indexes the files list of the test: 0 address book, 1 items, 2 groups.
    QTest::addColumn<int>("stamped");  // index of the stamp file written, -1 none
    // Table names are matched regardless of case, in both the table name and the keywords.
    QTest::newRow("update in lower case") << "UPDATE adresar SET Nazev = 'x'" << 0;
    QTest::newRow("contacts are not watched") << "INSERT INTO Kontakty (Prijmeni) VALUES ('x')" << -1;
    QTest::newRow("items") << "insert into ZASOBY (Popis) values ('x')" << 1;
    QTest::newRow("groups") << "DELETE FROM Skupiny WHERE ID = 7" << 2;
    QTest::newRow("name up to the end") << "DELETE FROM Adresar" << 0;
    QTest::newRow("name before a parenthesis") << "INSERT INTO Adresar(Nazev) VALUES ('x')" << 0;
}

void TestAddressBook::stampFollowsStatement()
{
    QFETCH(QString, sql);
    QFETCH(int, stamped);
    if (TestServer::requested())
        QSKIP("stamp files of the lock folder; the server's stamp rows are tested in tst_serverstamps");
    QVERIFY(f->session.company.exec(sql));
    const QStringList files = {stamps::kAdresar, stamps::kZasoby, stamps::kSkupiny};
    for (int i = 0; i < files.size(); ++i) {
        const QString path = stamps::stampPath(f->session, files[i]);
        // Exactly the indexed stamp file exists, and it holds 8 bytes.
        QCOMPARE(QFileInfo(path).exists(), i == stamped);
        if (i == stamped)
            QCOMPARE(QFileInfo(path).size(), 8);
    }
    QVERIFY(stamps::stampPath(f->session, "adresar").endsWith("LOCK/01FIRMA.tsf"));
}

// A link planted in the shared lock folder under a stamp's name must not make the next stamp
// replace the file it points to.
void TestAddressBook::plantedStampLinkIsNotFollowed()
{
    if (TestServer::requested())
        QSKIP("stamp files of the lock folder; the server's stamp rows are tested in tst_serverstamps");
    // A file outside the lock folder is made the target of a symbolic link placed at the address
    // book's stamp path.
    const QString target = f->folders.root() + "/elsewhere.txt";
    QFile precious(target);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("cenné");
    precious.close();
    const QString stamp = stamps::stampPath(f->session, stamps::kAdresar);
    QVERIFY(QFile::link(target, stamp));
    // Adding a company writes the stamp. The target must keep its bytes, and the stamp must become
    // a regular 8-byte file.
    QVERIFY(f->addCompany("Firma") > 0);
    QVERIFY(precious.open(QIODevice::ReadOnly));
    QCOMPARE(precious.readAll(), QByteArray("cenné"));
    QVERIFY(!QFileInfo(stamp).isSymLink());
    QCOMPARE(QFileInfo(stamp).size(), 8);
}

void TestAddressBook::stampsAreComparedByDifference()
{
    if (TestServer::requested())
        QSKIP("stamp files of the lock folder; the server's stamp rows are tested in tst_serverstamps");
    const QString path = stamps::stampPath(f->session, stamps::kAdresar);
    stamps::StampWatch watch(f->session, stamps::kAdresar);
    watch.remember();  // a missing file is created holding "now"
    QVERIFY(QFile::exists(path));
    QVERIFY(!watch.changed());

    // Another station whose clock is behind writes an earlier stamp: still a change.
    const double earlier = stamps::read(f->session, stamps::kAdresar) - 1;
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(reinterpret_cast<const char *>(&earlier), 8));  // the build machine is little-endian
    file.close();
    QCOMPARE(stamps::read(f->session, stamps::kAdresar), earlier);
    QVERIFY(watch.changed());
    // A second call reports nothing, so changed() takes up the value it saw and each change is
    // reported once.
    QVERIFY(!watch.changed());

    // The station's own change, then the reload that remembers it.
    QTest::qWait(5);
    f->addCompany("Nová");
    QVERIFY(watch.changed());
    watch.remember();
    QVERIFY(!watch.changed());
}

void TestAddressBook::suspendedStampingWritesOnlyAroundTheRun()
{
    if (TestServer::requested())
        QSKIP("stamp files of the lock folder; the server's stamp rows are tested in tst_serverstamps");
    const QString path = stamps::stampPath(f->session, stamps::kZasoby);
    {
        // The suspension covers the items stamp only; its file is removed here to see whether the
        // update writes it again.
        stamps::SuspendedStamping quiet(f->session, {stamps::kZasoby});
        QVERIFY(QFile::remove(path));  // written before the run
        QVERIFY(f->session.company.exec("UPDATE Zasoby SET Popis = 'x'"));
        QVERIFY(!QFile::exists(path));
    }
    // Leaving the scope writes the stamp once more.
    QVERIFY(QFile::exists(path));  // and after it
    QVERIFY(QFile::remove(path));
    QVERIFY(f->session.company.exec("UPDATE Zasoby SET Popis = 'y'"));
    QVERIFY(QFile::exists(path));  // stamping is back
}

void TestAddressBook::deletingCompanyLeavesNoOrphans()
{
    // Two identical companies show that the delete removes only the rows of the one deleted.
    const qint64 gone = companyWithContactsAndDocuments("Pryč");
    const qint64 kept = companyWithContactsAndDocuments("Zůstává");
    QVERIFY(deleteCompany(f->session, gone));
    const QVariantMap byGone{{"Id", gone}};
    QCOMPARE(f->count("SELECT count(*) FROM Adresar WHERE ID = :Id", byGone), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE CisloAdr = :Id", byGone), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Dokumenty WHERE CisloAdr = :Id", byGone), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE CisloAdr = :Id", {{"Id", kept}}), 2);
    QCOMPARE(f->count("SELECT count(*) FROM Dokumenty WHERE CisloAdr = :Id", {{"Id", kept}}), 2);
    // Files of the shared folder stay.
    QVERIFY(QFile::exists(sharedFolder(f->session, gone) + "smlouva.pdf"));
}

void TestAddressBook::deletingMarkedSkipsTheLockedOne()
{
    const QList<qint64> ids = {f->addCompany("První"), f->addCompany("Druhá"), f->addCompany("Třetí")};
    // The second company's record lock is held as by another station, so deleteCompanies must
    // return only the first and third IDs. It must leave one row and give a single warning whose
    // text ends with the skipped company's name.
    LockHeldElsewhere other(lockPath(f->session, kTable, ids[1]));
    QVERIFY(other.ready());
    QCOMPARE(deleteCompanies(f->session, ids), (QList<qint64>{ids[0], ids[2]}));
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 1);
    QCOMPARE(f->prompter.messages.size(), 1);
    QCOMPARE(f->prompter.messages[0].kind, Prompter::Kind::Warning);
    QCOMPARE(f->prompter.last(), kRecordInUseDeleteText + "\n\nDruhá");
}

void TestAddressBook::copyGivesNewIdentitiesAndCopiesSharedDocument()
{
    const qint64 source = companyWithContactsAndDocuments("Vzor");
    // Copy mode loads the contacts but clears the company ID, so saving inserts a new company.
    std::optional<Card> card = loadCard(f->session, source, CardMode::Copy);
    QVERIFY(card);
    QCOMPARE(card->company.id, 0);
    QCOMPARE(card->contacts.size(), 2);
    card->company.nazev = "Kopie";
    const qint64 copy = saveCard(f->session, *card, CardMode::Copy);
    QVERIFY(copy > source);
    QVERIFY(f->prompter.messages.isEmpty());

    QStringList repIds;
    QSqlQuery q = f->session.company.query("SELECT RepID FROM Adresar UNION ALL SELECT RepID FROM Kontakty");
    while (q.next())
        repIds << q.value(0).toString();
    // Two companies and four contacts make six RepIDs. All must be distinct and in braced
    // upper-case GUID form.
    QCOMPARE(repIds.size(), 6);
    QCOMPARE(QSet<QString>(repIds.begin(), repIds.end()).size(), 6);
    for (const QString &r : repIds)
        QVERIFY(QRegularExpression("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$").match(r).hasMatch());

    QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE CisloAdr = :Id", {{"Id", copy}}), 2);
    // The marker link is stored unchanged and the absolute link keeps its path. Only the shared
    // file is copied into the copy's own folder, with the fixture's default content.
    QCOMPARE(f->value("SELECT Soubor FROM Dokumenty WHERE CisloAdr = :Id AND Popis = 'Smlouva'", {{"Id", copy}}).toString(),
             "%SDILENA_SLOZKA%smlouva.pdf");
    QCOMPARE(f->value("SELECT Soubor FROM Dokumenty WHERE CisloAdr = :Id AND Popis = 'Ceník'", {{"Id", copy}}).toString(),
             f->session.dataFolder + "jinde/cenik.xls");
    QFile copied(sharedFolder(f->session, copy) + "smlouva.pdf");
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("obsah"));
    QCOMPARE(QDir(sharedFolder(f->session, copy)).entryList(QDir::Files), QStringList{"smlouva.pdf"});  // no leftovers
}

void TestAddressBook::editKeepsIdentitiesAndDropsRemovedRows()
{
    const qint64 id = companyWithContactsAndDocuments("Firma");
    const QString repId = f->value("SELECT RepID FROM Adresar WHERE ID = :Id", {{"Id", id}}).toString();
    std::optional<Card> card = loadCard(f->session, id, CardMode::Edit);
    QVERIFY(card);
    // Contacts load in surname order, so the first one is Dvořák. Removing it leaves Novák, who
    // gets the first name. Černý is appended as a new row.
    QCOMPARE(card->contacts[0].prijmeni, "Dvořák");  // ordered by surname
    card->contacts.removeFirst();
    card->contacts[0].jmeno = "Jan";
    Contact added;
    added.prijmeni = "Černý";
    added.repId = Database::newGuid();
    card->contacts << added;
    // Dropping the Ceník link from the card must delete its row, leaving only the shared contract.
    card->documents.removeIf([](const DocumentLink &d) { return d.popis == "Ceník"; });
    QCOMPARE(saveCard(f->session, *card, CardMode::Edit), id);

    // Saving in edit mode keeps the company's RepID.
    QCOMPARE(f->value("SELECT RepID FROM Adresar WHERE ID = :Id", {{"Id", id}}).toString(), repId);
    QSqlQuery q = f->session.company.query("SELECT Prijmeni, Jmeno FROM Kontakty ORDER BY ID");
    QStringList contacts;
    while (q.next())
        contacts << q.value(0).toString() + "/" + q.value(1).toString();
    QCOMPARE(contacts, (QStringList{"Novák/Jan", "Černý/"}));
    QCOMPARE(f->count("SELECT count(*) FROM Dokumenty"), 1);
}

void TestAddressBook::rowsWithoutRepIdGetOneWhenSaved()
{
    // The rows are inserted without a RepID. COUNT(DISTINCT) ignores NULLs, so a count of 2 per
    // table proves both saves gave each row its own RepID.
    for (const char *name : {"Stará 1", "Stará 2"}) {
        const qint64 id = f->add("Adresar", {{"Nazev", name}});
        f->add("Kontakty", {{"CisloAdr", id}, {"Prijmeni", "Bez RepID"}});
        Card card = *loadCard(f->session, id, CardMode::Edit);
        QCOMPARE(saveCard(f->session, card, CardMode::Edit), id);
    }
    QVERIFY(f->prompter.messages.isEmpty());
    QCOMPARE(f->count("SELECT count(DISTINCT RepID) FROM Adresar"), 2);
    QCOMPARE(f->count("SELECT count(DISTINCT RepID) FROM Kontakty"), 2);
}

void TestAddressBook::failedSaveLeavesDatabaseAndCardAsTheyWere()
{
    const qint64 source = companyWithContactsAndDocuments("Vzor");
    std::optional<Card> card = loadCard(f->session, source, CardMode::Copy);
    // Two contacts with the same RepID make the second insert fail, and the test checks that
    // nothing is half-written.
    card->contacts[1].repId = card->contacts[0].repId;  // the unique index refuses the second contact
    const Card before = *card;
    QCOMPARE(saveCard(f->session, *card, CardMode::Copy), 0);
    QCOMPARE(f->prompter.last(), "Při ukládání záznamu do \"Kontakty\" došlo k chybě: metoda \"Execute\" selhala.");
    // Only the source company remains, so the copy's company insert is not kept either.
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 1);
    QCOMPARE(f->count("SELECT count(*) FROM Dokumenty"), 2);
    // The card stays as it was before the save. Its ID is 0, and the second document still points
    // to the source file with its copy flag set, so a retry copies it again.
    QCOMPARE(card->company.id, 0);
    QCOMPARE(card->documents[1].file, before.documents[1].file);  // still the path to copy from
    QVERIFY(card->documents[1].copyFile);
    // source + 1 is the ID the copy would have got; no shared file may appear there.
    QVERIFY(!QFile::exists(sharedFolder(f->session, source + 1) + "smlouva.pdf"));
}

// Another station deleted the company after this one read it: the save fails with the "deleted"
// message and writes neither the company nor its new contacts and links.
void TestAddressBook::saveOfCompanyDeletedElsewhereWritesNothing()
{
    const qint64 id = companyWithContactsAndDocuments("Firma");
    std::optional<Card> card = loadCard(f->session, id, CardMode::Edit);
    QVERIFY(card);
    // A second session on the same company deletes it while this card is open.
    SecondStation b(f->session);
    QVERIFY(b.opened);
    QVERIFY(deleteCompany(b.session, id));

    card->company.nazev = "Změněná";
    Contact added;
    added.prijmeni = "Černý";
    added.repId = Database::newGuid();
    card->contacts << added;
    DocumentLink link;
    link.popis = "Nový odkaz";
    link.file = "/tmp/odkaz.pdf";
    card->documents << link;
    // All three tables end empty. The save neither re-creates the company nor adds the new contact
    // and link, and only the "deleted" message appears.
    QCOMPARE(saveCard(f->session, *card, CardMode::Edit), 0);
    QCOMPARE(f->prompter.last(), kRowDeletedText);
    QCOMPARE(f->count("SELECT count(*) FROM Adresar"), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty"), 0);
    QCOMPARE(f->count("SELECT count(*) FROM Dokumenty"), 0);
}

void TestAddressBook::documentCopyFailures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");   // Soubor afterwards ("path": the link as it was)
    QTest::addColumn<QByteArray>("target"); // content of the target afterwards

    // The shared folder of company 1, the ID the test asserts below.
    const QString folder = "DATA/Dokumenty/FIRMA/1/";
    QTest::newRow("missing source") << "chybi.pdf" << false << false
                                    << "Odkaz na dokument DATA/chybi.pdf již není platný (soubor fyzicky neexistuje) - "
                                       "nelze ho proto zkopírovat do sdílené složky."
                                    << "path" << QByteArray();
    QTest::newRow("overwrite refused") << "nova.pdf" << true << false
                                       << "Soubor " + folder + "nova.pdf již existuje, opravdu ho chcete přepsat ?"
                                       << "path" << QByteArray("stará");
    QTest::newRow("overwrite accepted") << "nova.pdf" << true << true
                                        << "Soubor " + folder + "nova.pdf již existuje, opravdu ho chcete přepsat ?"
                                        << "%SDILENA_SLOZKA%nova.pdf" << QByteArray("nová");
    // The source path lies inside the company's shared folder itself, so it is also the target.
    QTest::newRow("source is the target") << "Dokumenty/FIRMA/1/nova.pdf" << true << false
                                          << "Zdrojový odkaz dokumentu je stejný jako cílový - nelze kopírovat soubor "
                                             "sám na sebe."
                                          << "path" << QByteArray("stará");
}

void TestAddressBook::documentCopyFailures()
{
    QFETCH(QString, file);
    QFETCH(bool, targetExists);
    QFETCH(bool, overwrite);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    QFETCH(QByteArray, target);
    const qint64 id = f->addCompany("Firma");
    QCOMPARE(id, 1);
    // The target is pre-filled with "stará". The source "nová" is made only for links outside the
    // shared folder, and the missing-source row uses a name never created.
    if (targetExists)
        f->makeFile("Dokumenty/FIRMA/1/nova.pdf", "stará");
    if (!file.startsWith("Dokumenty"))
        f->makeFile("nova.pdf", "nová");
    const QString path = f->session.dataFolder + file;
    // The single answer replies to the overwrite question; rows that never ask leave it unused.
    f->prompter.answers = {overwrite};

    Card card = *loadCard(f->session, id, CardMode::Edit);
    card.documents << DocumentLink{-1, "Smlouva", path, true};
    // The save succeeds in every row; a refused or impossible copy only keeps the link's original
    // path.
    QCOMPARE(saveCard(f->session, card, CardMode::Edit), id);
    // All prompt texts are joined with | and the temporary data folder is replaced by DATA/, so
    // the expected texts do not depend on where the test runs.
    QCOMPARE(f->prompter.texts().join("|").replace(f->session.dataFolder, "DATA/"), message);
    QCOMPARE(f->value("SELECT Soubor FROM Dokumenty").toString(), stored == "path" ? path : stored);
    QFile t(sharedFolder(f->session, id) + "nova.pdf");
    // A target that cannot be opened counts as empty bytes, which is what the missing-source row
    // expects.
    QCOMPARE(t.open(QIODevice::ReadOnly) ? t.readAll() : QByteArray(), target);
}

void TestAddressBook::sharedLinkResolution_data()
{
    QTest::addColumn<QString>("soubor");
    QTest::addColumn<QString>("resolved");  // DATA/ stands for the data folder
    QTest::newRow("marker") << "%SDILENA_SLOZKA%nabidka.pdf" << "DATA/Dokumenty/FIRMA/5/nabidka.pdf";
    QTest::newRow("marker in lower case") << "%sdilena_slozka%nabidka.pdf" << "DATA/Dokumenty/FIRMA/5/nabidka.pdf";
    // Parent steps are dropped and only the file name is kept, so "../../../etc/passwd" resolves
    // to DATA/Dokumenty/FIRMA/5/passwd.
    QTest::newRow("cannot leave the folder") << "%Sdilena_Slozka%../../../etc/passwd" << "DATA/Dokumenty/FIRMA/5/passwd";
    QTest::newRow("a path") << "/home/jan/nabidka.pdf" << "/home/jan/nabidka.pdf";
}

void TestAddressBook::sharedLinkResolution()
{
    QFETCH(QString, soubor);
    QFETCH(QString, resolved);
    QCOMPARE(resolveLink(f->session, 5, soubor), resolved.replace("DATA/", f->session.dataFolder));
}

void TestAddressBook::linkAcceptance_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("message");
    // The columns are: whether the link is to be copied into the shared folder, the answer to a
    // confirmation, the expected result and the last message. The shared file exists because the
    // test makes it in company 3's folder.
    QTest::newRow("shared file that exists") << "%SDILENA_SLOZKA%ano.pdf" << false << false << true << "";
    // A blank link is refused without asking anything.
    QTest::newRow("empty") << "  " << false << false << false << "Není zadán odkaz na soubor.";
    // A missing file meant for copying is refused even though the answer is yes. Without copying,
    // the same link is asked about and accepted on yes.
    QTest::newRow("missing, to copy") << "/nikde/ne.pdf" << true << true << false
                                      << "Zadaný odkaz na soubor /nikde/ne.pdf není platný (soubor fyzicky neexistuje), "
                                         "není možné ho proto zkopírovat.";
    QTest::newRow("missing, confirmed") << "/nikde/ne.pdf" << false << true << true
                                        << "Zadaný odkaz na soubor /nikde/ne.pdf není platný (soubor fyzicky neexistuje), "
                                           "opravdu chcete uložit záznam ?";
}

void TestAddressBook::linkAcceptance()
{
    QFETCH(QString, link);
    QFETCH(bool, copy);
    QFETCH(bool, answer);
    QFETCH(bool, accepted);
    QFETCH(QString, message);
    f->makeFile("Dokumenty/FIRMA/3/ano.pdf");
    f->prompter.answers = {answer};
    QCOMPARE(acceptLink(f->session, 3, link, copy), accepted);
    QCOMPARE(f->prompter.last(), message);
}

void TestAddressBook::onePrimaryContact()
{
    QList<Contact> contacts(3);
    // Marking a contact primary clears the others, so after two calls only the third contact is
    // primary.
    setPrimary(contacts, 1);
    setPrimary(contacts, 2);
    QCOMPARE(std::count_if(contacts.begin(), contacts.end(), [](const Contact &c) { return c.zobrazit; }), 1);
    QVERIFY(contacts[2].zobrazit);

    // Stored: never more than one; the primary contact gives the offer's contact line.
    Card card = newCard();
    card.company.nazev = "Firma";
    // Both contacts arrive marked primary; the save keeps exactly one, and the contact line shows
    // Malý's title, surname and first name.
    for (const char *surname : {"Malý", "Velký"}) {
        Contact c;
        c.prijmeni = surname;
        c.zobrazit = true;
        c.titulPred = "Ing.";
        c.jmeno = "Jan";
        c.repId = Database::newGuid();
        card.contacts << c;
    }
    const qint64 id = saveCard(f->session, card, CardMode::New);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE Zobrazit <> 0"), 1);
    QCOMPARE(primaryContactLine(f->session, id), "Ing. Malý Jan");

    // Removing the primary contact leaves none.
    card = *loadCard(f->session, id, CardMode::Edit);
    // Removing the primary contact does not promote another, so the contact line becomes empty.
    card.contacts.removeIf([](const Contact &c) { return c.zobrazit; });
    QCOMPARE(saveCard(f->session, card, CardMode::Edit), id);
    QCOMPARE(f->count("SELECT count(*) FROM Kontakty WHERE Zobrazit <> 0"), 0);
    QCOMPARE(primaryContactLine(f->session, id), "");
}

void TestAddressBook::mailAndWebAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("mail");
    QTest::addColumn<QString>("web");  // "" when nothing opens
    QTest::newRow("plain") << "info@firma.cz" << "mailto:info@firma.cz" << "http://info@firma.cz";
    // The mail address percent-encodes the question mark, so text after it stays part of the
    // address instead of starting mailto headers.
    QTest::newRow("headers stay in the address")
        << "a@b.cz?attach=/etc/passwd" << "mailto:a@b.cz%3Fattach=/etc/passwd" << "http://a@b.cz?attach=/etc/passwd";
    QTest::newRow("web without scheme") << "www.firma.cz" << "mailto:www.firma.cz" << "http://www.firma.cz";
    QTest::newRow("https kept") << " https://firma.cz/kontakt " << "mailto:https://firma.cz/kontakt" << "https://firma.cz/kontakt";
    QTest::newRow("other scheme refused") << "file:///etc/passwd" << "mailto:file:///etc/passwd" << "";
    QTest::newRow("script refused") << "javascript:alert(1)" << "mailto:javascript:alert(1)" << "";
}

void TestAddressBook::mailAndWebAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, mail);
    QFETCH(QString, web);
    QCOMPARE(QString::fromLatin1(mailUrl(text).toEncoded()), mail);
    const std::optional<QUrl> url = webUrl(text);
    QCOMPARE(url ? url->toString() : QString(), web);
}

void TestAddressBook::postCodesWithoutSpaces()
{
    // Empties the shipped post codes so that only the rows added below count.
    QVERIFY(f->session.global.exec("DELETE FROM Mista"));  // a small list of our own
    // Spaces are stripped on add, update and lookup, so " 110 00 " is stored as 11000. A second
    // row with the same code is allowed, and townFor returns the town of the first row.
    const qint64 id = postcodes::add(f->session, " 110 00 ", "Praga");
    QVERIFY(id > 0);
    QVERIFY(postcodes::update(f->session, id, "110 00", "Praha 1"));
    postcodes::add(f->session, "11000", "Praha");
    QCOMPARE(f->session.global.scalar("SELECT PSC FROM Mista WHERE ID = :Id", {{"Id", id}}).toString(), "11000");
    QCOMPARE(postcodes::townFor(f->session, "110 00"), "Praha 1");  // the first of two rows
    QCOMPARE(postcodes::townFor(f->session, "999 99"), "");

    QList<postcodes::Entry> entries;
    // Loading sorted by town puts "Praha" before "Praha 1".
    QVERIFY(postcodes::load(f->session, "misto", entries));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].misto, "Praha");
    QVERIFY(postcodes::remove(f->session, id));
    QVERIFY(!postcodes::exists(f->session, id));
}

// Every new data folder has the Czech post codes of the list kept with the database templates.
void TestAddressBook::shippedPostCodes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("town");
    QTest::newRow("town") << "602 00" << "Brno";
    QTest::newRow("village") << "78811" << "Loučná nad Desnou";
    QTest::newRow("Prague district") << " 110 00 " << "Praha 1";
    QTest::newRow("no such code") << "999 99" << "";
}

void TestAddressBook::shippedPostCodes()
{
    QFETCH(QString, typed);
    QFETCH(QString, town);
    QFile list(KVINDAL_SOURCE_DIR "/core/db/schema/psc-cz.csv");
    QVERIFY(list.open(QIODevice::ReadOnly));
    // After trimming, a header plus N data rows contains N newlines; for example, "h\na\nb" has 2.
    const int rows = int(list.readAll().trimmed().count('\n'));  // without the header
    QVERIFY(rows > 7000);
    QCOMPARE(f->session.global.scalar("SELECT count(*) FROM Mista").toInt(), rows);
    // No shipped code may contain a space and no town may be empty.
    QCOMPARE(f->session.global.scalar("SELECT count(*) FROM Mista WHERE PSC LIKE '% %' OR Misto = ''").toInt(), 0);
    QCOMPARE(postcodes::townFor(f->session, typed), town);
}

void TestAddressBook::listSortAndSearch_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("found");
    QTest::newRow("Czech letter, any case") << "NAZEV" << "čá" << "Čáp";
    QTest::newRow("upper case") << "NAZEV" << "ŽÁ" << "Žába";
    QTest::newRow("ch after h") << "NAZEV" << "ch" << "Chmel";
    QTest::newRow("c before č") << "NAZEV" << "c" << "Cabal";
    // Accents weigh less than letters: "cábr" lies between "Cabal" and "Cacao".
    QTest::newRow("accent among plain") << "NAZEV" << "cá" << "cábr";
    QTest::newRow("upper case among lower") << "nazev" << "CÁD" << "CÁDR";
    QTest::newRow("nothing") << "NAZEV" << "x" << "";
    // With no sort, the rows keep insertion order and the expected match for "c" is Chmel, the
    // first row.
    QTest::newRow("natural order") << "" << "c" << "Chmel";
    QTest::newRow("other column") << "MISTO" << "b" << "hrad";
}

void TestAddressBook::listSortAndSearch()
{
    QFETCH(QString, sort);
    QFETCH(QString, text);
    QFETCH(QString, found);
    // Inserted in this order, so the unsorted list keeps this order. Only the Nazev column is
    // filled, apart from the Misto update below.
    const QStringList names = {"Chmel", "hrad", "Čáp", "cukr", "Žába", "Zima", "CÁDR", "Cacao", "cábr", "Cabal"};
    for (const QString &name : names)
        f->addCompany(name);
    // Only hrad gets a town, so a search for "b" in the town order lands on hrad's row.
    f->session.company.exec("UPDATE Adresar SET Misto = 'Brno' WHERE Nazev = 'hrad'");
    ListOrder order;
    QVERIFY(loadListOrder(f->session, sort, order));
    QCOMPARE(order.ids.size(), names.size());
    const QHash<qint64, ListRow> rows = readListRows(f->session, order.ids);
    QStringList shown;
    for (qint64 id : order.ids)
        shown << rows.value(id).values[0];
    if (sort.compare("NAZEV", Qt::CaseInsensitive) == 0)
        QCOMPARE(shown, (QStringList{"Cabal", "cábr", "Cacao", "CÁDR", "cukr", "Čáp", "hrad", "Chmel", "Zima", "Žába"}));
    else if (sort.isEmpty())
        QCOMPARE(shown, names);
    // findPrefix returns a row index into the order, or a negative value when nothing matches.
    const int row = findPrefix(order, text);
    QCOMPARE(row < 0 ? QString() : shown[row], found);
}

void TestAddressBook::oneCompanysRow()
{
    const qint64 id = f->addCompany("Firma");
    QCOMPARE(readListRows(f->session, {id}).value(id).values[0], "Firma");
    // An ID without a row gives an empty hash rather than an empty row.
    QVERIFY(readListRows(f->session, {id + 1}).isEmpty());
}

// Runs the suite under QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestAddressBook)
#include "tst_addressbook.moc"
