/*
 * Tests the offer list functions against a test server: prefilter parsing, which creators a user
 * may see, filter conditions, sorting, deletion and locking. ListFixture rewrites the eight base
 * offers with the states, creators, dates and amounts in the table above it, so each expected ID
 * list can be traced by hand. Its ids helper runs loadOfferIds with a scope and a sort column.
 * Data-driven tests pair a _data function with a fetching test, and each fetching test builds a
 * fresh fixture. The deletion and locking tests take a record lock as if from another station,
 * then read the prompter's messages to check what the user was told.
 */
#include "TestServer.h"
#include "OffersFixture.h"
#include "core/locks/RecordLock.h"
#include "offers/OfferList.h"

#include <QFile>
#include <QtTest>

using namespace offers;

namespace {

// The demonstration offers with fixed dates, amounts and creators:
//  ID state creator          issued      valid until settled     net      gross
//  1  3     3 Jana Nováková  2024-03-01  2024-03-31  2024-03-20  1000     1210
//  2  4     7 Petr Dvořák    2024-03-05  2024-04-05  2024-04-01  2000     2420
//  3  1     3 Jana Nováková  2024-03-10  2024-04-10  -            999.99  1209.99
//  4  0     7 Petr Dvořák    2024-04-01  -           -           2000.01  2420.01
//  5  2     0                2024-04-15  2024-05-15  -           1500     1815
//  6  5     3 Jana Nováková  2024-05-01  2024-05-31  2024-05-20   500      605 (dates with a time)
//  7  6     9 Eva Malá       2024-05-02  2024-06-02  2024-05-03  3000     3630 (Zamek)
//  8  1     7 Petr Dvořák    2024-03-31  2024-04-30  -           3000     3630
struct ListFixture : OffersFixture
{
    ListFixture()
    {
        withoutHistory();
        const QList<QVariantList> rows = {
            {1, 3, 3, "Jana Nováková", "2024-03-01", "2024-03-31", "2024-03-20", 1000, 1210},
            {2, 4, 7, "Petr Dvořák", "2024-03-05", "2024-04-05", "2024-04-01", 2000, 2420},
            {3, 1, 3, "Jana Nováková", "2024-03-10", "2024-04-10", QVariant(), 999.99, 1209.99},
            {4, 0, 7, "Petr Dvořák", "2024-04-01", QVariant(), QVariant(), 2000.01, 2420.01},
            {5, 2, 0, "", "2024-04-15", "2024-05-15", QVariant(), 1500, 1815},
            {6, 5, 3, "Jana Nováková", "2024-05-01 08:30:00", "2024-05-31", "2024-05-20 12:00:00", 500, 605},
            {7, 6, 9, "Eva Malá", "2024-05-02", "2024-06-02", "2024-05-03", 3000, 3630},
            {8, 1, 7, "Petr Dvořák", "2024-03-31", "2024-04-30", QVariant(), 3000, 3630},
        };
        // Each row overwrites one existing offer, matched by ID, with values bound by name. The
        // empty QVariant entries stand for the dashes in the table: no validity or settlement
        // date.
        for (const QVariantList &r : rows)
            session.company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = :S, VytvorID = :U, Vytvoril = :V, "
                                                "DatVystaveni = :D1, DatPlatnosti = :D2, DatVyrizeni = :D3, "
                                                "CelkemBDPH = :N, Celkem = :G WHERE ID = :ID"),
                                 {{"ID", r[0]}, {"S", r[1]}, {"U", r[2]}, {"V", r[3]}, {"D1", r[4]}, {"D2", r[5]},
                                  {"D3", r[6]}, {"N", r[7]}, {"G", r[8]}});
    }

    // Returns the IDs loadOfferIds finds for the scope, ordered by the sort column when one is
    // given. A failed load returns {-1}, an ID no offer has, so a query error fails the comparison
    // instead of passing as an empty result.
    QList<qint64> ids(const ListScope &scope, const QString &sort = {})
    {
        QList<qint64> out;
        if (!loadOfferIds(session.company, scope, sort, out))
            return {-1};
        return out;
    }
};

// Takes the list by value and returns it in ascending order, for checks whose expected lists must
// not depend on the query's row order.
QList<qint64> sorted(QList<qint64> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

} // namespace

// Registers OfferFilter with the meta-type system so it can be a column in filterConditions_data
// and be read back with QFETCH.
Q_DECLARE_METATYPE(offers::OfferFilter)

class TestOfferList : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and skips it when no test server is available.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    void prefilter_data();
    void prefilter();
    void visibleOffers_data();
    void visibleOffers();
    void filterConditions_data();
    void filterConditions();
    void filterProblems();
    void czechSort();
    void deletion_data();
    void deletion();
    void deletionTakesEverythingOfTheOffer();
    void locking();
};

// The rows show that blanks around numbers and empty parts between semicolons are dropped, and
// that empty text is readable as an empty list. Text carrying SQL pieces or a stray quote yields
// no value at all.
void TestOfferList::prefilter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QList<int>>("ids");
    QTest::newRow("two users") << "3;7" << true << QList<int>{3, 7};
    QTest::newRow("blanks and empty parts") << " 3 ; ;7;" << true << QList<int>{3, 7};
    QTest::newRow("user without name") << "0" << true << QList<int>{0};
    QTest::newRow("empty") << "" << true << QList<int>{};
    QTest::newRow("injection") << "3) OR 1=1 --" << false << QList<int>{};
    QTest::newRow("quote") << "3;7'" << false << QList<int>{};
}

void TestOfferList::prefilter()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    QFETCH(QList<int>, ids);
    const std::optional<QList<int>> parsed = parsePrefilter(text);
    QCOMPARE(parsed.has_value(), readable);
    // The list is compared only when a value is expected, because dereferencing an empty optional
    // is undefined.
    if (readable)
        QCOMPARE(*parsed, ids);
}

// Expected IDs follow from the creators in the fixture table: user 3 owns offers 1, 3 and 6, user
// 7 owns 2, 4 and 8, and only offer 5 has creator 0. With the all-offers permission, the prefilter
// "3" has no effect.
void TestOfferList::visibleOffers_data()
{
    QTest::addColumn<bool>("allOffers");
    QTest::addColumn<QString>("prefilter");
    QTest::addColumn<QList<qint64>>("expected");
    QTest::newRow("all offers") << true << "3" << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("users 3 and 7") << false << "3;7" << QList<qint64>{1, 2, 3, 4, 6, 8};
    QTest::newRow("offers without users") << false << "0" << QList<qint64>{5};
    // The user is UzivID 7: an empty or unreadable prefilter shows only his own offers.
    QTest::newRow("empty") << false << "" << QList<qint64>{2, 4, 8};
    QTest::newRow("malicious") << false << "3) OR (1=1" << QList<qint64>{2, 4, 8};
}

void TestOfferList::visibleOffers()
{
    QFETCH(bool, allOffers);
    QFETCH(QString, prefilter);
    QFETCH(QList<qint64>, expected);
    ListFixture f;
    QVERIFY(f.opened);
    f.session.user.yesNo[size_t(Permission::VsechnyNabidky)] = allOffers;
    f.session.user.prefiltr = prefilter;
    // The scope holds the visible creators and no extra condition, and the result is compared
    // unsorted, in ID order.
    QCOMPARE(f.ids({visibleCreators(f.session.user), {}}), expected);
}

void TestOfferList::filterConditions_data()
{
    QTest::addColumn<OfferFilter>("filter");
    QTest::addColumn<QList<qint64>>("expected");
    // make returns an active filter changed by the given lambda. The inactive row is built by hand
    // to show that condition flags count for nothing while active is false.
    const auto make = [](auto set) {
        OfferFilter f;
        f.active = true;
        set(f);
        return f;
    };
    QTest::newRow("inactive") << [] {
        OfferFilter f;
        f.byState = true;
        return f;
    }() << QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8};
    QTest::newRow("sent and unsettled") << make([](OfferFilter &f) {
        f.byState = f.unsettled = true;
        f.state = 1;
    }) << QList<qint64>{3, 8};
    QTest::newRow("company from the address book") << make([](OfferFilter &f) {
        f.byCompany = true;
        f.companyId = 6;
    }) << QList<qint64>{3};
    QTest::newRow("company text, Czech case") << make([](OfferFilter &f) {
        f.byCompanyText = true;
        f.companyText = QStringLiteral("HRUBEŠ");
    }) << QList<qint64>{1};
    QTest::newRow("wildcards are literal") << make([](OfferFilter &f) {
        f.byCompanyText = true;
        f.companyText = QStringLiteral("%");
    }) << QList<qint64>{};
    // Offers 1 and 8 fall exactly on the bounds, so both ends of the range are included.
    QTest::newRow("issued in March, both days included") << make([](OfferFilter &f) {
        f.byIssued = true;
        f.issuedFrom = QDate(2024, 3, 1);
        f.issuedTo = QDate(2024, 3, 31);
    }) << QList<qint64>{1, 2, 3, 8};
    // Offer 3 (04-10) and offer 5 (05-15) sit on the bounds. Offer 2 (04-05) and offer 6 (05-31)
    // fall outside, and offer 4, with no date, does not match.
    QTest::newRow("valid until") << make([](OfferFilter &f) {
        f.byValid = true;
        f.validFrom = QDate(2024, 4, 10);
        f.validTo = QDate(2024, 5, 15);
    }) << QList<qint64>{3, 5, 8};
    // Offer 6 was settled at 12:00 on that day, so a one-day range must reach past midnight to
    // find it.
    QTest::newRow("settled on a day, stored with a time") << make([](OfferFilter &f) {
        f.bySettled = true;
        f.settledFrom = f.settledTo = QDate(2024, 5, 20);
    }) << QList<qint64>{6};
    QTest::newRow("description") << make([](OfferFilter &f) {
        f.byDescription = true;
        f.description = QStringLiteral("koupel");
    }) << QList<qint64>{1, 2, 7};
    // Offer 3 (999.99) and offer 4 (2000.01) fall just outside 1000–2000, so both bounds are
    // inclusive and compared to the cent.
    QTest::newRow("net amount, both bounds") << make([](OfferFilter &f) {
        f.byAmount = true;
        f.amountWithVat = false;
        f.amountFrom = 1000;
        f.amountTo = 2000;
    }) << QList<qint64>{1, 2, 5};
    // amountWithVat keeps its default here, and the result shows the gross column is used. By
    // gross, offers 1 (1210) and 5 (1815) match; by net, only offer 5 (1500) would.
    QTest::newRow("gross amount") << make([](OfferFilter &f) {
        f.byAmount = true;
        f.amountFrom = 1210;
        f.amountTo = 1815;
    }) << QList<qint64>{1, 5};
    // Matches "Jana Nováková" regardless of case, giving offers 1, 3 and 6.
    QTest::newRow("issuer, part of the name") << make([](OfferFilter &f) {
        f.byIssuer = true;
        f.issuer = QStringLiteral("nová");
    }) << QList<qint64>{1, 3, 6};
    // Conditions are joined with AND. Dvořák's offers 2, 4 and 8 all have gross amounts in range
    // (2420, 2420.01, 3630), while Eva Malá's 3630 is dropped by the issuer condition.
    QTest::newRow("conditions joined") << make([](OfferFilter &f) {
        f.byIssuer = true;
        f.issuer = QStringLiteral("Dvořák");
        f.byAmount = true;
        f.amountFrom = 2420;
        f.amountTo = 5000;
    }) << QList<qint64>{2, 4, 8};
}

void TestOfferList::filterConditions()
{
    QFETCH(OfferFilter, filter);
    QFETCH(QList<qint64>, expected);
    ListFixture f;
    QVERIFY(f.opened);
    // No creator scope is set, so only the filter condition narrows the list.
    QCOMPARE(sorted(f.ids({std::nullopt, filterCondition(filter)})), expected);
}

// Only an active filter is checked: a blank description is reported while the filter is active and
// ignored once it is switched off.
void TestOfferList::filterProblems()
{
    OfferFilter f;
    f.active = true;
    QCOMPARE(filterProblem(f), QString());
    f.byDescription = true;
    f.description = QStringLiteral("  ");
    QCOMPARE(filterProblem(f),
             QStringLiteral("Vyplňte políčko \"s popisem obsahující text\" nebo tuto položku vypněte."));
    f.active = false;
    QCOMPARE(filterProblem(f), QString());
}

void TestOfferList::czechSort()
{
    ListFixture f;
    QVERIFY(f.opened);
    // "Ch" follows "H" in Czech order; binary order would put it before "D".
    f.session.company.exec(QStringLiteral("UPDATE Nabidky SET AdrNazev = 'Chata Pod Lesem' WHERE ID = 2"));
    QCOMPARE(f.ids({}, QStringLiteral("ADRNAZEV")), (QList<qint64>{7, 3, 2, 8, 4, 1, 5, 6}));
    // Gross amounts ascending: 605, 1209.99, 1210, 1815, 2420, 2420.01, then offers 7 and 8, tied
    // at 3630, in ID order.
    QCOMPARE(f.ids({}, QStringLiteral("Celkem")), (QList<qint64>{6, 3, 1, 5, 2, 4, 7, 8}));
    // Not sortable: the order of ID.
    QCOMPARE(f.ids({}, QStringLiteral("Popis")), (QList<qint64>{1, 2, 3, 4, 5, 6, 7, 8}));
}

// Each row gives the IDs passed, whether they form a marked set, the module right, the IDs
// expected to be deleted and the last message shown. A marked set is deleted in order and stops at
// the first offer that cannot go. Offer 7 is locked and offer 4 is held by the lock taken in
// deletion, so offers 8 and 5 survive.
void TestOfferList::deletion_data()
{
    QTest::addColumn<QList<qint64>>("ids");
    QTest::addColumn<bool>("marked");
    QTest::addColumn<int>("right");
    QTest::addColumn<QList<qint64>>("deleted");
    QTest::addColumn<QString>("message");
    QTest::newRow("one offer") << QList<qint64>{3} << false << 0 << QList<qint64>{3}
                               << "Vyjmutí dokladu je nevratná operace. Opravdu chcete pokračovat ?";
    QTest::newRow("marked set stops at the locked offer")
        << QList<qint64>{2, 7, 8} << true << 0 << QList<qint64>{2} << "Uzamčený doklad není možné smazat.";
    QTest::newRow("marked set stops at the offer in use")
        << QList<qint64>{1, 4, 5} << true << 0 << QList<qint64>{1} << kRecordInUseDeleteText;
    QTest::newRow("locked single offer") << QList<qint64>{7} << false << 0 << QList<qint64>{}
                                         << "Uzamčený doklad není možné smazat.";
    // No offer with ID 99 exists in the fixture.
    QTest::newRow("vanished offer") << QList<qint64>{99} << false << 0 << QList<qint64>{} << kLostRecordText;
    QTest::newRow("right 1 may not delete") << QList<qint64>{3} << false << 1 << QList<qint64>{} << kRefusalText;
}

void TestOfferList::deletion()
{
    QFETCH(QList<qint64>, ids);
    QFETCH(bool, marked);
    QFETCH(int, right);
    QFETCH(QList<qint64>, deleted);
    QFETCH(QString, message);
    ListFixture f;
    QVERIFY(f.opened);
    // Sets the offer module right from the row: right 1 is refused, while 0 lets deletion proceed.
    f.session.user.graded[size_t(Module::Nabidky)] = right;
    // Offer 4 is open on another station.
    LockHeldElsewhere other(lockPath(f.session, kOfferTable, 4));
    QVERIFY(other.ready());
    // Answers yes to the first question, such as the confirmation in the one-offer row.
    f.prompter.answers = {true};
    QCOMPARE(deleteOffers(f.session, ids, marked), deleted);
    QCOMPARE(f.prompter.last(), message);
    // Every passed ID other than 99 must still exist exactly when it was not expected to be
    // deleted.
    for (qint64 id : ids)
        QCOMPARE(offerExists(f.session.company, id), id != 99 && !deleted.contains(id));
}

void TestOfferList::deletionTakesEverythingOfTheOffer()
{
    ListFixture f;
    QVERIFY(f.opened);
    QVERIFY(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 1").toInt() > 0);
    f.session.company.exec(QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (1, 'Plán', '/tmp/plan.pdf')"));
    // The two Akce rows differ only in ObjectType, so exactly one of them survives the delete.
    // Offer 2's items are checked at the end to show the delete stays within offer 1.
    f.session.company.exec(QStringLiteral("INSERT INTO Akce (ObjectType, ObjectID, ActionType) VALUES (0, 1, 0)"));
    f.session.company.exec(QStringLiteral("INSERT INTO Akce (ObjectType, ObjectID, ActionType) VALUES (1, 1, 0)"));
    QVERIFY(deleteOffer(f.session, 1));
    QCOMPARE(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 1").toInt(), 0);
    QCOMPARE(f.value("SELECT count(*) FROM DokumentyNab WHERE CisloNab = 1").toInt(), 0);
    // Only the offer's own history goes.
    QCOMPARE(f.value("SELECT count(*) FROM Akce WHERE ObjectID = 1").toInt(), 1);
    QVERIFY(f.value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 2").toInt() > 0);
}

void TestOfferList::locking()
{
    ListFixture f;
    QVERIFY(f.opened);
    LockHeldElsewhere other(lockPath(f.session, kOfferTable, 3));
    QVERIFY(other.ready());
    // With offer 3 held elsewhere, locking offers 1 and 3 still locks offer 1 but reports failure
    // and names NB00003 as in use.
    QVERIFY(!setOffersLocked(f.session, {1, 3}, true));
    QCOMPARE(f.value("SELECT Zamek FROM Nabidky WHERE ID = 1").toInt(), 1);
    QCOMPARE(f.value("SELECT Zamek FROM Nabidky WHERE ID = 3").toInt(), 0);
    QVERIFY(f.prompter.last().contains(QStringLiteral("• NB00003 - doklad je právě používán jiným uživatelem")));

    QVERIFY(setOffersLocked(f.session, {7}, false));
    QCOMPARE(f.value("SELECT Zamek FROM Nabidky WHERE ID = 7").toInt(), 0);

    // Without Zamky_AR, or with a right to read only: refused.
    f.prompter.messages.clear();
    f.session.user.yesNo[size_t(Permission::Zamky)] = false;
    QVERIFY(!setOffersLocked(f.session, {2}, true));
    f.session.user.yesNo[size_t(Permission::Zamky)] = true;
    f.session.user.graded[size_t(Module::Nabidky)] = 2;
    QVERIFY(!setOffersLocked(f.session, {2}, true));
    // The messages were cleared before these calls, so exactly the two refusals remain, and offer
    // 2 stays unlocked.
    QCOMPARE(f.prompter.texts(), (QStringList{kRefusalText, kRefusalText}));
    QCOMPARE(f.value("SELECT Zamek FROM Nabidky WHERE ID = 2").toInt(), 0);
}

// Runs the tests with a non-GUI application object.
QTEST_GUILESS_MAIN(TestOfferList)
#include "tst_offerlist.moc"
