/*
 * Tests how stored column layouts and sort fields are applied to grids and kept per user and per
 * company. Stored text goes through parseLayout and then arrangeColumns, which merges it with the
 * grid's own column catalogue. The fields and widths helpers reduce the result to two lists for
 * comparison. sortColumnIndex then looks up a sort field among the arranged columns. The last test
 * runs the session's load and save of user settings across two users and two companies.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/layouts/GridLayouts.h"
#include "core/settings/Settings.h"

#include <QtTest>

// Lets QTest::addColumn and QFETCH carry the Grid enum in data rows.
Q_DECLARE_METATYPE(Grid)

namespace {
// Reduces the arranged columns to their field names, so a whole order is checked in one QCOMPARE
// that prints both lists on mismatch.
QStringList fields(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.field;
    return out;
}

// Same walk as fields, giving widths in the same order so both lists compare position by position.
QList<int> widths(const QList<GridColumn> &columns)
{
    QList<int> out;
    for (const GridColumn &c : columns)
        out << c.width;
    return out;
}
} // namespace

class TestGridLayouts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void arrange_data();
    void arrange();
    void sortIndicator_data();
    void sortIndicator();
    void storedPerUserAndCompany();

private:
    std::unique_ptr<TestFolders> m_folders;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<SilentProgress> m_progress;
    std::unique_ptr<Session> m_session;
};

void TestGridLayouts::init()
{
    KVINDAL_SKIP_WITHOUT_SERVER();
    // The old Session is destroyed first because it was built with references to the prompter and
    // progress objects that are replaced just below.
    m_session.reset();
    m_folders = std::make_unique<TestFolders>();
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_progress = std::make_unique<SilentProgress>();
    m_session = std::make_unique<Session>(*m_prompter, *m_progress);
    TestServer::use(*m_session);
    QVERIFY(m_session->company.open(m_folders->installTemplate("0001.res", "FIRMA.MDB")));
}

void TestGridLayouts::arrange_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<QList<int>>("sizes");

    // The OfferList catalogue in its default order, with widths at matching positions; rows whose
    // stored text is rejected expect exactly this.
    const QStringList offers = {"Doklad", "AdrNazev", "Popis", "DatVystaveni", "DatPlatnosti",
                                "CelkemBDPH", "Celkem", "Zisk", "Zamek", "Vytvoril"};
    const QList<int> offerWidths = {77, 190, 190, 77, 77, 116, 116, 116, 16, 150};
    QTest::newRow("nothing stored") << Grid::OfferList << "" << offers << offerWidths;
    // The stored fields move to the front in stored order with their stored widths, and the rest
    // keep catalogue order and widths: Celkem goes from 116 to 120 and Doklad from 77 to 80.
    QTest::newRow("Celkem and Doklad first")
        << Grid::OfferList << "Celkem;120\nDoklad;80\n"
        << QStringList{"Celkem", "Doklad", "AdrNazev", "Popis", "DatVystaveni", "DatPlatnosti", "CelkemBDPH", "Zisk",
                       "Zamek", "Vytvoril"}
        << QList<int>{120, 80, 190, 190, 77, 77, 116, 116, 16, 150};
    // "kod" matches the column Kod regardless of case and gets width 30; NEZNAMY is dropped; Nazev
    // keeps its default 120.
    QTest::newRow("any case, unknown field ignored")
        << Grid::PriceGroups << "NEZNAMY;50\nkod;30\n" << QStringList{"Kod", "Nazev"} << QList<int>{30, 120};
    // Doklad belongs to the offer list, not the address book, so it is dropped; the last line is
    // parsed without a trailing newline.
    QTest::newRow("field of another grid ignored")
        << Grid::AddressBook << "Doklad;50\nEANKod;60"
        << QStringList{"EANKod", "Nazev", "Ulice", "Misto", "Psc", "Stat", "ICO", "Telefon", "Fax", "Email", "WWW"}
        << QList<int>{60, 205, 170, 140, 70, 119, 128, 114, 114, 134, 98};
    // One bad width discards the whole stored text, so the valid Celkem;120 line is not applied
    // either.
    QTest::newRow("garbled width") << Grid::OfferList << "Celkem;120\nDoklad;abc\n" << offers << offerWidths;
    // A zero width also makes the whole layout count as invalid.
    QTest::newRow("zero width") << Grid::OfferList << "Celkem;0" << offers << offerWidths;
    QTest::newRow("not a layout") << Grid::OfferList << "<grid><col/></grid>" << offers << offerWidths;
}

void TestGridLayouts::arrange()
{
    QFETCH(Grid, grid);
    QFETCH(QString, stored);
    QFETCH(QStringList, order);
    QFETCH(QList<int>, sizes);
    const QList<GridColumn> columns = arrangeColumns(grid, parseLayout(stored));
    QCOMPARE(fields(columns), order);
    QCOMPARE(widths(columns), sizes);
}

void TestGridLayouts::sortIndicator_data()
{
    QTest::addColumn<Grid>("grid");
    QTest::addColumn<QString>("sortField");
    QTest::addColumn<QString>("marked");  // empty: the field is cleared

    QTest::newRow("default of the offer list") << Grid::OfferList << "DOKLAD" << "Doklad";
    QTest::newRow("lower case") << Grid::AddressBook << "nazev" << "Nazev";
    QTest::newRow("no such column") << Grid::AddressBook << "DOKLAD" << "";
    QTest::newRow("column not sortable") << Grid::OfferList << "POPIS" << "";
    QTest::newRow("empty") << Grid::PriceItems << "" << "";
}

void TestGridLayouts::sortIndicator()
{
    QFETCH(Grid, grid);
    QFETCH(QString, sortField);
    QFETCH(QString, marked);
    // A fixed stored layout moves Zamek and Vytvoril to the front, so the index returned must
    // refer to the arranged order, not the catalogue order.
    const QList<GridColumn> columns = arrangeColumns(grid, parseLayout("Zamek;16\nVytvoril;100"));
    const int index = sortColumnIndex(columns, sortField);
    // A negative index means there is no sort column, which the data rows express as an empty
    // field.
    QCOMPARE(index < 0 ? QString() : columns[index].field, marked);
}

// Layouts travel with the user's company-level values: read at company opening, written at exit.
void TestGridLayouts::storedPerUserAndCompany()
{
    Session &s = *m_session;
    // Resetting userSettings before loading keeps the previous user's values from leaking into the
    // next one; konfigurace selects whose stored values are read.
    const auto openAs = [&](const QString &konfigurace) {
        s.userSettings = UserSettings();
        s.user.konfigurace = konfigurace;
        loadUserSettings(s);
    };
    const Layout anna = {{"Celkem", 120}, {"Doklad", 80}};
    const Layout petr = {{"Zisk", 60}};

    openAs("ANNA");
    QCOMPARE(storedLayout(s, Grid::OfferList), Layout());
    // With nothing stored, the layout is empty and the sort field falls back to DOKLAD.
    QCOMPARE(storedSortField(s, Grid::OfferList), QString("DOKLAD"));
    storeLayout(s, Grid::OfferList, anna);
    // Stored in lower case, this is read back later as CELKEM.
    storeSortField(s, Grid::OfferList, "celkem");
    QVERIFY(saveUserSettings(s));

    openAs("PETR");
    QCOMPARE(storedLayout(s, Grid::OfferList), Layout());
    QCOMPARE(storedSortField(s, Grid::OfferList), QString("DOKLAD"));
    storeLayout(s, Grid::OfferList, petr);
    storeSortField(s, Grid::OfferList, "");  // cleared: natural order
    QVERIFY(saveUserSettings(s));
    // A second save must not add rows; the count check below expects two rows, one for each of the
    // two users.
    QVERIFY(saveUserSettings(s));

    openAs("PETR");
    QCOMPARE(storedLayout(s, Grid::OfferList), petr);
    // A cleared sort field reads back as a null string, not the DOKLAD default, so "stored empty"
    // differs from "nothing stored".
    QCOMPARE(storedSortField(s, Grid::OfferList), QString());
    openAs("ANNA");
    QCOMPARE(storedLayout(s, Grid::OfferList), anna);
    QCOMPARE(storedSortField(s, Grid::OfferList), QString("CELKEM"));
    // Storing a layout for the offer list leaves the address book's layout empty.
    QCOMPARE(storedLayout(s, Grid::AddressBook), Layout());
    QCOMPARE(s.company.scalar("SELECT count(*) FROM UzivMemo WHERE IDHodnoty = 1").toInt(), 2);

    // Another company of the same user starts from the catalogue.
    QVERIFY(s.company.open(m_folders->installTemplate("0001.res", "FIRMA2.MDB")));
    openAs("ANNA");
    QCOMPARE(storedLayout(s, Grid::OfferList), Layout());
    // None of the loads or saves in this test may have shown a message.
    QVERIFY(m_prompter->messages.isEmpty());
}

QTEST_GUILESS_MAIN(TestGridLayouts)
#include "tst_gridlayouts.moc"
