/*
 * Exercises saving, renaming, deleting and checking price levels (CenHlad) and price groups
 * (CenSkup, with their rows in CenSkupPol) against a real company database, and skips when no
 * server is reachable. Each test seeds rows directly, then calls the pricelist functions with
 * scripted yes/no answers. It then compares the resulting table contents, the texts the prompter
 * showed and the progress captions. The answer lists follow the order in which a save or delete
 * asks its questions. renameFixture fills m_old, m_g1 and m_g2, which the rename, refusal and
 * delete tests rely on.
 */
#include "TestServer.h"
#include "PriceListFixture.h"
#include "core/fs/FileLock.h"
#include "core/locks/RecordLock.h"
#include "core/users/Rights.h"
#include "pricelist/PriceLevels.h"

#include <QtTest>

using namespace pricelist;

// Price levels and price groups on a real company database: saving with its checks, the rename
// cascades, deletions and the consistency check of the group rows.
class TestPriceLevels : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void levelRenameReachesRowsSlotsAndAddresses_data();
    void levelRenameReachesRowsSlotsAndAddresses();
    void levelSaveWithSameCodePassesParameters();
    void failedCascadeChangesNothing();
    void levelSaveRefusals_data();
    void levelSaveRefusals();
    void deleteLevel_data();
    void deleteLevel();
    void groupFixedLevels_data();
    void groupFixedLevels();
    void groupRowsCheckedAgainstLevels();
    void groupRenameAndRows();
    void groupDuplicateCode();
    void deleteGroupKeepsItemCodes();
    void consistencyCheck_data();
    void consistencyCheck();

private:
    qint64 addLevel(const QString &code, double hodnota, bool prepocitat = true);
    qint64 addRow(qint64 group, const QString &code, bool prevzato, double hodnota, bool prepocitat = true);
    // VIP-like level OLD and the fixed level JINA in groups G1 (both take over) and G2 (OLD with
    // values of its own); items, an address and an offer naming them.
    void renameFixture(const QString &oldCode);

    std::unique_ptr<PriceListFixture> f;
    qint64 m_old = 0, m_g1 = 0, m_g2 = 0;
};

// QtTest runs init before every test function and every data row, so each row starts from a new
// fixture. The tests count rows as if the tables hold only what that row seeded.
void TestPriceLevels::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    f = std::make_unique<PriceListFixture>();
    QVERIFY(f->opened);
}

// Inserts a level with zeroed type, base price, rounding and VAT fields, and returns the new row's
// ID. Levels added with prepocitat false are the ones groupFixedLevels counts as fixed.
qint64 TestPriceLevels::addLevel(const QString &code, double hodnota, bool prepocitat)
{
    return f->add("CenHlad", {{"Zkratka", code}, {"Popis", "Hladina " + code}, {"Hodnota", hodnota}, {"TypHodnoty", 0},
                              {"VychCena", 0}, {"Zaok", 0}, {"Prepocitat", int(prepocitat)}, {"SDPH", 0}});
}

// The group ID is not checked against CenSkup, so consistencyCheck can add rows for a group that
// does not exist. prevzato true marks a row that takes over the level's values.
qint64 TestPriceLevels::addRow(qint64 group, const QString &code, bool prevzato, double hodnota, bool prepocitat)
{
    return f->add("CenSkupPol", {{"IDCenSkup", group}, {"Zkratka", code}, {"Prevzato", int(prevzato)},
                                 {"Hodnota", hodnota}, {"TypHodnoty", 0}, {"VychCena", 0}, {"Zaok", 0},
                                 {"Prepocitat", int(prepocitat)}, {"SDPH", 0}});
}

void TestPriceLevels::renameFixture(const QString &oldCode)
{
    // The level being renamed has value 8, and the taking-over row in G1 copies it.
    m_old = addLevel(oldCode, 8);
    addLevel("JINA", 0, false);
    m_g1 = f->add("CenSkup", {{"Zkratka", "G1"}, {"Vlastni", 1}});
    m_g2 = f->add("CenSkup", {{"Zkratka", "G2"}, {"Vlastni", 1}});
    addRow(m_g1, oldCode, true, 8);
    addRow(m_g1, "JINA", true, 0, false);
    // The G2 row has a value of its own (3), which a rename or a parameter change must leave
    // untouched.
    addRow(m_g2, oldCode, false, 3);
    f->add("Zasoby", {{"Popis", "Položka 1"}, {"CenHlad1", oldCode}, {"CenHlad2", "JINA"}});
    // The second item carries the old code in its description and a lower-case copy in the third
    // slot. The rename test expects the lower-case slot to be renamed too, so slot matching
    // ignores case.
    f->add("Zasoby", {{"Popis", oldCode}, {"CenHlad1", "JINA"}, {"CenHlad2", oldCode}, {"CenHlad3", oldCode.toLower()}});
    f->add("Adresar", {{"Nazev", "Odběratel"}, {"CenHladina", oldCode}});
    f->add("Adresar", {{"Nazev", "Jiný"}, {"CenHladina", "JINA"}});
    // The offer and its row name the old code; levelRenameReachesRowsSlotsAndAddresses checks that
    // they keep it.
    const qint64 offer = f->add("Nabidky", {{"Popis", "Nabídka"}, {"CenHladina", oldCode}});
    f->add("NabPolozky", {{"CisloNab", offer}, {"CenHladina", oldCode}});
}

// Codes equal to column names (ZKRATKA, Popis, CENHLAD1), in any case, check that the rename
// treats codes as values, not as column identifiers. The addresses column is the answer to the
// second question. False leaves Adresar on the old code.
void TestPriceLevels::levelRenameReachesRowsSlotsAndAddresses_data()
{
    QTest::addColumn<QString>("oldCode");
    QTest::addColumn<QString>("newCode");
    QTest::addColumn<bool>("addresses");
    QTest::newRow("plain code") << "VIP" << "VIP2" << true;
    QTest::newRow("old code is a column name") << "ZKRATKA" << "NOVA" << false;
    QTest::newRow("new code is a column name") << "VIP" << "ZKRATKA" << true;
    QTest::newRow("mixed case column name") << "Popis" << "CENHLAD1" << true;
}

void TestPriceLevels::levelRenameReachesRowsSlotsAndAddresses()
{
    QFETCH(QString, oldCode);
    QFETCH(QString, newCode);
    QFETCH(bool, addresses);
    renameFixture(oldCode);
    PriceLevel level = *loadPriceLevel(f->session.company, m_old);
    level.Zkratka = newCode;
    level.Hodnota = 12;
    // The first answer confirms the rename. The second decides whether Adresar follows it.
    f->prompter.answers = {true, addresses};
    // The third argument is the code the record had when loaded. Because it differs from
    // level.Zkratka, the save runs the rename cascade.
    QCOMPARE(savePriceLevel(f->session, level, oldCode), SaveResult::Saved);
    QCOMPARE(f->prompter.texts(),
             QStringList({"Změnu zkratky musí program promítnout i do souvisejících databází (cenové skupiny, ceník, "
                          "...), což může při větším počtu záznamů chvilku trvat. Opravdu chcete změnit zkratku této "
                          "cenové hladiny ?",
                          "Chcete změnit zkratku cenové hladiny i v adesáři firem (doporučeno) ?"}));
    QCOMPARE(f->progress.shown, QStringList{"Prosím čekejte..."});

    // The new value 12 reaches only the taking-over G1 row. The G2 row keeps its own 3.0.
    QCOMPARE(f->rows("SELECT Zkratka, Hodnota FROM CenHlad ORDER BY ID"),
             QStringList({newCode + " 12.0", "JINA 0.0"}));
    // The taking-over row follows the level, the row with values of its own keeps them, JINA
    // stays as it was.
    QCOMPARE(f->rows("SELECT IDCenSkup, Zkratka, Hodnota FROM CenSkupPol ORDER BY ID"),
             QStringList({QString("%1 %2 12.0").arg(m_g1).arg(newCode), QString("%1 JINA 0.0").arg(m_g1),
                          QString("%1 %2 3.0").arg(m_g2).arg(newCode)}));
    // COALESCE is needed because the first item's third slot is NULL, and NULL in a ||
    // concatenation makes the whole result NULL.
    QCOMPARE(f->column("SELECT CenHlad1 || '|' || CenHlad2 || '|' || COALESCE(CenHlad3, '') FROM Zasoby ORDER BY ID"),
             QStringList({newCode + "|JINA|", "JINA|" + newCode + "|" + newCode}));
    QCOMPARE(f->column("SELECT CenHladina FROM Adresar ORDER BY ID"),
             QStringList({addresses ? newCode : oldCode, "JINA"}));
    // Offers keep the level they were priced with.
    QCOMPARE(f->column("SELECT CenHladina FROM Nabidky UNION ALL SELECT CenHladina FROM NabPolozky"),
             QStringList({oldCode, oldCode}));
}

// With the code unchanged, no question is asked. The new value 15 still reaches the taking-over
// VIP row in G1, while the G2 row keeps 3.
void TestPriceLevels::levelSaveWithSameCodePassesParameters()
{
    renameFixture("VIP");
    PriceLevel level = *loadPriceLevel(f->session.company, m_old);
    level.Hodnota = 15;
    level.Popis = "Nový popis";
    QCOMPARE(savePriceLevel(f->session, level, "VIP"), SaveResult::Saved);
    QVERIFY(f->prompter.messages.isEmpty());
    QCOMPARE(f->rows("SELECT Zkratka, Hodnota FROM CenSkupPol ORDER BY ID"),
             QStringList({"VIP 15.0", "JINA 0.0", "VIP 3.0"}));
    QCOMPARE(f->value("SELECT Popis FROM CenHlad WHERE ID = :ID", {{"ID", m_old}}).toString(), "Nový popis");
}

void TestPriceLevels::failedCascadeChangesNothing()
{
    renameFixture("VIP");
    // From here on, updates of Zasoby fail. Neither the level nor the group rows may keep the new
    // code, so the cascade commits all of its changes or none.
    QVERIFY(refuseChanges(f->session.company, "UPDATE", "Zasoby"));
    PriceLevel level = *loadPriceLevel(f->session.company, m_old);
    level.Zkratka = "VIP2";
    f->prompter.answers = {true, true};
    // KeepOpen means the card stays open for correction. The failure text names the table whose
    // update failed.
    QCOMPARE(savePriceLevel(f->session, level, "VIP"), SaveResult::KeepOpen);
    QCOMPARE(f->prompter.last(), "Při ukládání záznamu do \"Zasoby\" došlo k chybě: metoda \"Execute\" selhala.");
    QCOMPARE(f->column("SELECT Zkratka FROM CenHlad ORDER BY ID"), QStringList({"VIP", "JINA"}));
    QCOMPARE(f->column("SELECT Zkratka FROM CenSkupPol ORDER BY ID"), QStringList({"VIP", "JINA", "VIP"}));
}

// New records raise no rename question, so their answer lists are empty. For the refused rename,
// the last text shown is the confirmation question itself.
void TestPriceLevels::levelSaveRefusals_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("message");
    // A code of only spaces counts as blank.
    QTest::newRow("new, blank code") << false << "  " << QList<bool>{} << "Musíte zadat zkratku.";
    QTest::newRow("new, code in use") << false << "JINA" << QList<bool>{}
                                      << "Zkratka \"JINA\" již v seznamu existuje, zadejte jinou.";
    // The confirmation is answered yes, yet the last text is the duplicate refusal, and CenHlad
    // keeps both codes.
    QTest::newRow("rename to a code in use") << true << "JINA" << QList<bool>{true}
                                             << "Zkratka \"JINA\" již v seznamu existuje, zadejte jinou.";
    QTest::newRow("rename not confirmed") << true << "NOVA" << QList<bool>{false}
                                          << "Změnu zkratky musí program promítnout i do souvisejících databází "
                                             "(cenové skupiny, ceník, ...), což může při větším počtu záznamů chvilku "
                                             "trvat. Opravdu chcete změnit zkratku této cenové hladiny ?";
}

void TestPriceLevels::levelSaveRefusals()
{
    QFETCH(bool, existing);
    QFETCH(QString, code);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, message);
    renameFixture("VIP");
    // A new level starts from a default-constructed record. The old code passed below is still
    // "VIP".
    PriceLevel level = existing ? *loadPriceLevel(f->session.company, m_old) : PriceLevel{};
    level.Zkratka = code;
    f->prompter.answers = answers;
    QCOMPARE(savePriceLevel(f->session, level, "VIP"), SaveResult::KeepOpen);
    QCOMPARE(f->prompter.last(), message);
    QCOMPARE(f->column("SELECT Zkratka FROM CenHlad ORDER BY ID"), QStringList({"VIP", "JINA"}));
}

void TestPriceLevels::deleteLevel_data()
{
    // right is the grade stored for the price-list module: 1 refuses deletion with kRefusalText, 0
    // allows it.
    QTest::addColumn<int>("right");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("deleted");
    const QString question =
        "Opravdu chcete smazat cenovou hladinu VIP? Cenová hladina bude vymazána také ze všech cenových skupin!";
    QTest::newRow("without the right to delete") << 1 << false << true << kRefusalText << false;
    QTest::newRow("card open elsewhere") << 0 << true << true << kRecordInUseDeleteText << false;
    QTest::newRow("not confirmed") << 0 << false << false << question << false;
    QTest::newRow("confirmed") << 0 << false << true << question << true;
}

void TestPriceLevels::deleteLevel()
{
    QFETCH(int, right);
    QFETCH(bool, locked);
    QFETCH(bool, answer);
    QFETCH(QString, message);
    QFETCH(bool, deleted);
    renameFixture("VIP");
    f->session.user.graded[size_t(Module::Cenik)] = right;
    // The lock holder lives until the end of the function, so the lock stays taken for the whole
    // delete call.
    std::unique_ptr<LockHeldElsewhere> elsewhere;
    if (locked) {
        elsewhere = std::make_unique<LockHeldElsewhere>(lockPath(f->session, "CenHlad", m_old));
        QVERIFY(elsewhere->ready());
    }
    f->prompter.answers = {answer};
    QCOMPARE(deletePriceLevel(f->session, m_old), deleted);
    QCOMPARE(f->prompter.last(), message);
    // A confirmed delete removes the level and every group row naming it, here both VIP rows in G1
    // and G2.
    QCOMPARE(f->column("SELECT Zkratka FROM CenHlad ORDER BY ID"),
             deleted ? QStringList{"JINA"} : QStringList({"VIP", "JINA"}));
    QCOMPARE(f->column("SELECT Zkratka FROM CenSkupPol ORDER BY ID"),
             deleted ? QStringList{"JINA"} : QStringList({"VIP", "JINA", "VIP"}));
    // Slots and customers keep the code until the next recalculation or edit.
    QCOMPARE(f->value("SELECT count(*) FROM Zasoby WHERE CenHlad1 = 'VIP' OR CenHlad2 = 'VIP'").toInt(), 2);
    QCOMPARE(f->value("SELECT count(*) FROM Adresar WHERE CenHladina = 'VIP'").toInt(), 1);
}

// A group may hold at most three fixed levels. With four, the save refuses and writes nothing.
void TestPriceLevels::groupFixedLevels_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<bool>("saved");
    QTest::newRow("three fixed levels") << 3 << true;
    QTest::newRow("four fixed levels") << 4 << false;
}

void TestPriceLevels::groupFixedLevels()
{
    QFETCH(int, fixed);
    QFETCH(bool, saved);
    PriceGroupRecord group;
    // The surrounding spaces are trimmed on save, as the saved case expects "NOVA".
    group.Zkratka = " NOVA ";
    for (int i = 0; i < fixed; ++i) {
        addLevel(QString("F%1").arg(i), 0, false);
        // addLevelRow appends a row built from the current level to the in-memory rows. Adding the
        // same level again is refused with a message and returns false.
        QVERIFY(addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, QString("F%1").arg(i))));
    }
    addLevel("VO", 5);
    QVERIFY(addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, "VO")));
    QVERIFY(!addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, "VO")));
    QCOMPARE(f->prompter.last(), "Tato cenová hladina již v seznamu existuje.");

    // An empty old code marks a group not yet stored.
    QCOMPARE(savePriceGroup(f->session, group, QString()), saved ? SaveResult::Saved : SaveResult::KeepOpen);
    if (saved) {
        QCOMPARE(group.Zkratka, "NOVA");
        QVERIFY(group.ID > 0);
        // 4 rows: the three fixed levels plus VO.
        QCOMPARE(f->value("SELECT count(*) FROM CenSkupPol WHERE IDCenSkup = :ID", {{"ID", group.ID}}).toInt(), 4);
        // Inserted rows get their new IDs written back into group.rows.
        QCOMPARE(group.rows.last().ID, f->value("SELECT max(ID) FROM CenSkupPol").toLongLong());
    } else {
        QCOMPARE(f->prompter.last(), "Skupina může obsahovat maximálně 3 fixní hladiny.");
        QCOMPARE(f->value("SELECT count(*) FROM CenSkup").toInt(), 0);
    }
}

// On save, rows are checked against the current level table. The first save refuses and repairs
// the in-memory rows; the second save then stores them.
void TestPriceLevels::groupRowsCheckedAgainstLevels()
{
    const qint64 gone = addLevel("PRYC", 1);
    const qint64 changed = addLevel("VO", 5);
    addLevel("OWN", 7);
    PriceGroupRecord group;
    group.Zkratka = "G";
    for (const char *code : {"PRYC", "VO", "OWN"})
        QVERIFY(addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, code)));
    group.rows[2].Prevzato = false;
    group.rows[2].Hodnota = 9;
    // Meanwhile another station deletes one level and changes two.
    QVERIFY(f->session.company.exec("DELETE FROM CenHlad WHERE ID = :ID", {{"ID", gone}}));
    QVERIFY(f->session.company.exec("UPDATE CenHlad SET Hodnota = 6 WHERE ID = :ID", {{"ID", changed}}));
    QVERIFY(f->session.company.exec("UPDATE CenHlad SET Hodnota = 8 WHERE Zkratka = 'OWN'"));

    // PRYC is gone, so its row is dropped. VO takes over and is refreshed from 5 to 6. OWN has its
    // own value 9, which stays although its level changed to 8.
    QCOMPARE(savePriceGroup(f->session, group, QString()), SaveResult::KeepOpen);
    QVERIFY(f->prompter.last().startsWith("Upozornění: u některých cenových hladin došlo mezitím ke změně zkratky"));
    // 3 rows minus the row of the deleted level.
    QCOMPARE(group.rows.size(), 2);
    QCOMPARE(group.rows[0].Zkratka, "VO");
    QCOMPARE(group.rows[0].Hodnota, 6.0);
    QCOMPARE(group.rows[1].Hodnota, 9.0);  // values of its own stay
    QCOMPARE(f->value("SELECT count(*) FROM CenSkup").toInt(), 0);

    QCOMPARE(savePriceGroup(f->session, group, QString()), SaveResult::Saved);
    QCOMPARE(f->rows("SELECT Zkratka, Prevzato, Hodnota FROM CenSkupPol ORDER BY ID"),
             QStringList({"VO 1 6.0", "OWN 0 9.0"}));
}

// The group rename cascades to items' CenSkupina case-insensitively ("san" becomes KOUP). It
// matches only whole codes, so "SANITA" stays.
void TestPriceLevels::groupRenameAndRows()
{
    addLevel("VO", 5);
    addLevel("MO", 10);
    addLevel("AKCE", 0, false);
    const qint64 g = f->add("CenSkup", {{"Zkratka", "SAN"}, {"Vlastni", 1}});
    const qint64 vo = addRow(g, "VO", true, 5);
    addRow(g, "MO", true, 10);
    f->add("Zasoby", {{"Popis", "a"}, {"CenSkupina", "SAN"}});
    f->add("Zasoby", {{"Popis", "b"}, {"CenSkupina", "san"}});
    f->add("Zasoby", {{"Popis", "c"}, {"CenSkupina", "SANITA"}});

    PriceGroupRecord group = *loadPriceGroup(f->session.company, g);
    group.Zkratka = "KOUP";
    group.Marze = 35;
    group.rows.removeAt(1);                  // MO goes
    group.rows[0].Prevzato = false;          // VO gets a value of its own
    group.rows[0].Hodnota = 4;
    QVERIFY(addLevelRow(f->prompter, group.rows, *findPriceLevel(f->session.company, "AKCE")));
    // One question is answered; the last text shown is the notice about values tied to the base
    // selling price.
    f->prompter.answers = {true};
    QCOMPARE(savePriceGroup(f->session, group, "SAN"), SaveResult::Saved);
    QVERIFY(f->prompter.last().startsWith("Pokud byly změněny údaje vztažené k základní prodejní ceně"));

    QCOMPARE(f->rows("SELECT Zkratka, Marze FROM CenSkup"), QStringList{"KOUP 35.0"});
    // The VO row keeps its ID, so existing rows are updated in place. The MO row is deleted, and
    // the new AKCE row's ID is read back from group.rows[1].
    QCOMPARE(f->rows("SELECT ID, Zkratka, Prevzato, Hodnota FROM CenSkupPol ORDER BY ID"),
             QStringList({QString("%1 VO 0 4.0").arg(vo), QString("%1 AKCE 1 0.0").arg(group.rows[1].ID)}));
    QCOMPARE(f->column("SELECT CenSkupina FROM Zasoby ORDER BY ID"), QStringList({"KOUP", "KOUP", "SANITA"}));
}

void TestPriceLevels::groupDuplicateCode()
{
    f->add("CenSkup", {{"Zkratka", "SAN"}});
    const qint64 other = f->add("CenSkup", {{"Zkratka", "MAT"}});
    PriceGroupRecord group = *loadPriceGroup(f->session.company, other);
    group.Zkratka = "SAN";
    f->prompter.answers = {true};
    // Renaming MAT to the code SAN already uses is refused, and the card stays open.
    QCOMPARE(savePriceGroup(f->session, group, "MAT"), SaveResult::KeepOpen);
    QCOMPARE(f->prompter.last(), "Zkratka \"SAN\" již v seznamu existuje, zadejte jinou.");
}

// Deleting a group removes its own rows only. MAT's row survives, and items still name "SAN".
void TestPriceLevels::deleteGroupKeepsItemCodes()
{
    addLevel("VO", 5);
    const qint64 g = f->add("CenSkup", {{"Zkratka", "SAN"}});
    const qint64 kept = f->add("CenSkup", {{"Zkratka", "MAT"}});
    addRow(g, "VO", true, 5);
    addRow(kept, "VO", true, 5);
    f->add("Zasoby", {{"Popis", "a"}, {"CenSkupina", "SAN"}});
    f->prompter.answers = {true};
    QVERIFY(deletePriceGroup(f->session, g));
    QCOMPARE(f->prompter.texts(), QStringList{"Opravdu chcete smazat cenovou skupinu SAN?"});
    QCOMPARE(f->column("SELECT Zkratka FROM CenSkup"), QStringList{"MAT"});
    QCOMPARE(f->column("SELECT IDCenSkup FROM CenSkupPol"), QStringList{QString::number(kept)});
    QCOMPARE(f->column("SELECT CenSkupina FROM Zasoby"), QStringList{"SAN"});

    // A second delete of the same ID finds no record and reports kVanishedText.
    QVERIFY(!deletePriceGroup(f->session, g));
    QCOMPARE(f->prompter.last(), kVanishedText);
}

void TestPriceLevels::consistencyCheck_data()
{
    QTest::addColumn<QStringList>("rows");  // group code, level code, Prevzato, Hodnota
    QTest::addColumn<QStringList>("report");
    const QString missing = "• cenová hladina \"%1\" neexistuje v seznamu cenových hladin";
    const QString differs =
        "• cenová hladina \"%1\" - přebírá hodnoty z původní cen. hladiny, ale některý parametr neodpovídá";
    // The report is a group header followed by one fault. Only the first faulty row is reported,
    // as the "first fault only" row shows: MAT's missing XX goes unmentioned.
    QTest::newRow("no rows") << QStringList{} << QStringList{};
    QTest::newRow("consistent") << QStringList{"SAN VO 1 5", "SAN MO 0 3"} << QStringList{};
    QTest::newRow("missing level") << QStringList{"SAN VO 1 5", "MAT XX 0 0"}
                                   << QStringList{"Cenová skupina \"MAT\"", missing.arg("XX")};
    // Level codes are compared case-sensitively, so "vo" counts as missing even though VO exists.
    QTest::newRow("code differs in case") << QStringList{"SAN vo 1 5"}
                                          << QStringList{"Cenová skupina \"SAN\"", missing.arg("vo")};
    QTest::newRow("taken-over value differs, first fault only")
        << QStringList{"SAN VO 1 6", "MAT XX 0 0"} << QStringList{"Cenová skupina \"SAN\"", differs.arg("VO")};
    // Rows whose group does not exist are ignored.
    QTest::newRow("row of a deleted group") << QStringList{"GONE XX 1 0"} << QStringList{};
}

void TestPriceLevels::consistencyCheck()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, report);
    addLevel("VO", 5);
    addLevel("MO", 10);
    // 999 is an ID the test never creates, standing for a deleted group.
    const QHash<QString, qint64> groups = {{"SAN", f->add("CenSkup", {{"Zkratka", "SAN"}})},
                                           {"MAT", f->add("CenSkup", {{"Zkratka", "MAT"}})},
                                           {"GONE", 999}};
    for (const QString &r : rows) {
        const QStringList p = r.split(' ');
        // Each encoded row is split on spaces: group code, level code, "1" for taking over, then
        // the value. "SAN VO 1 5" adds a taking-over VO row with value 5 to SAN.
        addRow(groups[p[0]], p[1], p[2] == "1", p[3].toDouble());
    }
    // The check returns true when nothing is inconsistent. The progress caption is shown in every
    // case.
    QCOMPARE(checkPriceGroupRows(f->session), report.isEmpty());
    QCOMPARE(f->progress.shown, QStringList{"Kontrola cenových hladin, prosím čekejte..."});
    if (report.isEmpty()) {
        QVERIFY(f->prompter.messages.isEmpty());
        return;
    }
    // All faults arrive in one message, between a fixed header and a fixed closing line.
    QCOMPARE(f->prompter.texts(),
             QStringList{"Zjištěna nekonzistence v databázi:\n" + report.join('\n')
                         + "\n\nNelze pokračovat, nejprve opravte cenovou skupinu!"});
}

// Defines main without a GUI application. The .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPriceLevels)
#include "tst_pricelevels.moc"
