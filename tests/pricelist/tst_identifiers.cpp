/*
 * Qt Test cases for identifier texts, where codes sit between underscores: splitting and joining
 * them, adding codes to the editor's list, the 255-character limit, and saving, renaming and
 * deleting identifier records. The record tests use a fixture database and check the scripted
 * prompter's last message. Init skips every test when no server is available.
 */
#include "TestServer.h"
#include "PriceListFixture.h"
#include "pricelist/Identifiers.h"

#include <QtTest>

using namespace pricelist;

// Identifier texts, the editor's list and the identifier card's checks.
class TestIdentifiers : public QObject
{
    Q_OBJECT
private slots:
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void parsing_data();
    void parsing();
    void editorList();
    void textLength_data();
    void textLength();
    void card_data();
    void card();
    void renamingLeavesItems();
};

void TestIdentifiers::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("codes");
    // Parsing starts at the first underscore and ends at an empty code between two underscores or
    // at a code with no closing underscore.
    QTest::newRow("two") << "_A_B_" << QStringList{"A", "B"};
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("no underscore") << "AB" << QStringList{};
    QTest::newRow("text outside the separators") << "x_A_B_y" << QStringList{"A", "B"};
    QTest::newRow("two underscores end the list") << "_A__B_" << QStringList{"A"};
    QTest::newRow("no closing underscore") << "_A_B" << QStringList{"A"};
}

void TestIdentifiers::parsing()
{
    QFETCH(QString, text);
    QFETCH(QStringList, codes);
    QCOMPARE(splitIdentifiers(text), codes);
}

void TestIdentifiers::editorList()
{
    ScriptedPrompter p;
    QStringList codes = splitIdentifiers("_A_B_");
    QVERIFY(addIdentifierCode(p, codes, "C"));
    // The duplicate check ignores case: "a" is refused because "A" is already in the list.
    QVERIFY(!addIdentifierCode(p, codes, "a"));
    QCOMPARE(p.last(), QString("Zkratka \"a\" již v seznamu existuje."));
    // Joining wraps each code in underscores; an empty list gives empty text, not a lone
    // separator.
    QCOMPARE(identifierText(p, codes), QString("_A_B_C_"));
    codes.clear();
    QCOMPARE(identifierText(p, codes), QString(""));
}

void TestIdentifiers::textLength_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("255") << 255 << true;
    QTest::newRow("256") << 256 << false;
}

void TestIdentifiers::textLength()
{
    QFETCH(int, length);
    QFETCH(bool, accepted);
    // Codes of 9 characters take 10 with their separator; the first one more.
    QStringList codes;
    // Worked for 255: the leading underscore makes total 1, and 25 nine-character codes bring it
    // to 251; the last code gets 255 − 251 − 1 = 3 characters plus its underscore, for 255 in all.
    // For 256 it gets 4.
    int total = 1;
    while (total + 10 <= length) {
        // Zero-padded sequence numbers keep every code distinct, so only the length can cause a
        // refusal.
        codes << QString("%1").arg(codes.size(), 9, 10, QChar('0'));
        total += 10;
    }
    codes << QString(length - total - 1, 'X');
    ScriptedPrompter p;
    QCOMPARE(joinIdentifiers(codes).size(), length);
    QCOMPARE(identifierText(p, codes).has_value(), accepted);
    if (!accepted)
        QCOMPARE(p.last(), QString("Maximální délka řetězce (včetně separátorů) může být 255. Vymažte některé položky ze seznamu."));
}

void TestIdentifiers::card_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    // The code is trimmed and upper-cased before the checks, so "  " counts as empty, "vo" clashes
    // with the stored VO and " ak " is saved as AK.
    QTest::newRow("empty") << "  " << "Musíte zadat zkratku.";
    QTest::newRow("underscore") << "A_B" << "Zkratka nesmí obsahovat znak \"_\".";
    QTest::newRow("taken") << "vo" << "Zkratka \"VO\" již v seznamu existuje, zadejte jinou.";
    QTest::newRow("new") << " ak " << "";
}

void TestIdentifiers::card()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    PriceListFixture f;
    QVERIFY(f.opened);
    f.add("SezIdentif", {{"Zkratka", "VO"}, {"Popis", "Velkoobchod"}});
    Identifier i;
    i.Zkratka = code;
    i.Popis = "Akce";
    i.Nepouzivat = true;
    // The third argument is the code the record had before; it is empty for a new identifier.
    QCOMPARE(saveIdentifier(f.session, i, {}) == SaveResult::Saved, message.isEmpty());
    QCOMPARE(f.prompter.last(), message);
    if (message.isEmpty()) {
        const std::optional<Identifier> stored = loadIdentifier(f.session.company, i.ID);
        QVERIFY(stored);
        QCOMPARE(stored->Zkratka, QString("AK"));
        QVERIFY(stored->Nepouzivat);
        // Saving again with the code unchanged is no duplicate.
        QCOMPARE(saveIdentifier(f.session, i, i.Zkratka), SaveResult::Saved);
    }
}

void TestIdentifiers::renamingLeavesItems()
{
    PriceListFixture f;
    // Neither renaming A to B nor deleting B rewrites the item's text, which stays "_A_"; the Yes
    // answer confirms the deletion prompt.
    const qint64 id = f.add("SezIdentif", {{"Zkratka", "A"}});
    f.add("Zasoby", {{"Popis", "x"}, {"Identif", "_A_"}});
    std::optional<Identifier> i = loadIdentifier(f.session.company, id);
    i->Zkratka = "B";
    QCOMPARE(saveIdentifier(f.session, *i, "A"), SaveResult::Saved);
    QCOMPARE(f.value("SELECT Identif FROM Zasoby").toString(), QString("_A_"));
    f.prompter.answers = {true};
    QVERIFY(deleteIdentifier(f.session, id));
    QCOMPARE(f.prompter.last(), QString("Opravdu chcete smazat identifikátor B?"));
    QCOMPARE(f.value("SELECT count(*) FROM SezIdentif").toInt(), 0);
    QCOMPARE(f.value("SELECT Identif FROM Zasoby").toString(), QString("_A_"));
}

QTEST_GUILESS_MAIN(TestIdentifiers)
#include "tst_identifiers.moc"
