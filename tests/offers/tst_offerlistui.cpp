/*
 * Exercises the offer list window, its table model and the sum dialog against the fixture's eight
 * offers. Each test builds an OffersFixture, checks that it opened and clears history with
 * withoutHistory. It then changes session settings or table rows, and only after that constructs
 * and loads OfferListWindow, because load reads those settings. Results are read back through the
 * model (ids, rows, marks, roles, prefix search), through child widgets found at run time, and
 * through session.userSettings, which hold what the window stored once it is gone.
 */
#include "OffersFixture.h"
#include "offers/ui/OfferListModel.h"
#include "offers/ui/OfferListWindow.h"
#include "offers/ui/OfferSumDialog.h"

#include <QFont>
#include <QPushButton>
#include <QTableView>
#include <QHeaderView>
#include <QtTest>

using namespace offers;

namespace {
// Swaps each no-break space (U+00A0) for an ordinary space, so formatted amounts such as "242
// 438,00 Kč" can be compared with literals typed with plain spaces.
QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }
} // namespace

class TestOfferListUi : public QObject
{
    Q_OBJECT

private slots:
    void remembersOfferAndSort();
    void typeToSearch_data();
    void typeToSearch();
    void searchMatchesTheShownText_data();
    void searchMatchesTheShownText();
    void filterAndMarks();
    void rowAppearance();
    void sums();
};

void TestOfferListUi::remembersOfferAndSort()
{
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    f.session.userSettings.nabidkyId = 5;
    f.session.userSettings.nabidkySort = QStringLiteral("ADRNAZEV");
    {
        // The inner block ends the window's life before the settings are read, so whatever it
        // stores on closing is in place for the checks after the block.
        OfferListWindow list(f.session);
        QVERIFY(list.load());
        // The stored nabidkyId picks the current row at load, and ADRNAZEV gives the name order
        // listed below, one id per row.
        QCOMPARE(list.currentId(), 5);
        // Developerská, Hotel, Jaroslav, Pekárna, Penzion, Stavby, Topení, Zahradnictví.
        QCOMPARE(list.model()->ids(), (QList<qint64>{7, 3, 8, 4, 2, 1, 5, 6}));
        list.setCurrentId(4);
        OfferFilter filter;
        filter.active = filter.byState = true;
        list.setFilter(filter);
        // Closing stores the current id 4 and keeps the sort, but not the filter set just before:
        // the second window shows all 8 rows.
        list.reject();
    }
    QCOMPARE(f.session.userSettings.nabidkyId, 4);
    QCOMPARE(f.session.userSettings.nabidkySort, QStringLiteral("ADRNAZEV"));
    // The next opening starts without a filter.
    OfferListWindow again(f.session);
    QVERIFY(again.load());
    QCOMPARE(again.model()->rowCount(), 8);
    QCOMPARE(again.currentId(), 4);
}

void TestOfferListUi::typeToSearch_data()
{
    QTest::addColumn<QString>("sort");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("found");
    // Matching ignores case: in the name order 7, 3, 8, 4 the first name starting with "pe" is
    // Pekárna, id 4, ahead of Penzion, id 2.
    QTest::newRow("name, any case") << "ADRNAZEV" << "pe" << qint64(4);
    QTest::newRow("name, Czech letters") << "ADRNAZEV" << "TOPENÍ" << qint64(5);
    // An empty sort still leaves a column to search, and the number typed in lower case finds
    // offer 6.
    QTest::newRow("number without a sort") << "" << "nb00006" << qint64(6);
    // A plain space typed between digits matches the amount text shown in the CELKEM column; offer
    // 8 is the first row whose amount starts that way.
    QTest::newRow("amount as shown") << "CELKEM" << "4 3" << qint64(8);
    // With no match findPrefix gives -1, and idAt of that row is expected to give 0.
    QTest::newRow("nothing") << "ADRNAZEV" << "xyz" << qint64(0);
}

void TestOfferListUi::typeToSearch()
{
    QFETCH(QString, sort);
    QFETCH(QString, text);
    QFETCH(qint64, found);
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    f.session.userSettings.nabidkySort = sort;
    OfferListWindow list(f.session);
    QVERIFY(list.load());
    // findPrefix returns a row in the loaded order, or -1; idAt turns it into an id, so the data
    // rows name offers rather than positions.
    const int row = list.model()->findPrefix(text);
    QCOMPARE(list.model()->idAt(row), found);
}

void TestOfferListUi::searchMatchesTheShownText_data()
{
    QTest::addColumn<QString>("sort");
    QTest::newRow("company name, Czech order") << "ADRNAZEV";
    QTest::newRow("number, code order") << "DOKLAD";
    QTest::newRow("number without a sort") << "";
    QTest::newRow("issue date") << "DATVYSTAVENI";
    QTest::newRow("valid-until date, one empty") << "DATPLATNOSTI";
    QTest::newRow("amount with VAT") << "CELKEM";
    QTest::newRow("amount without VAT") << "CELKEMBDPH";
}

// Every prefix of every shown value, typed in upper case and growing as typing does, finds the
// first row that shows a value beginning with it, as a plain walk down the list would.
void TestOfferListUi::searchMatchesTheShownText()
{
    QFETCH(QString, sort);
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    // Names whose order tests the seek: accents weigh less than letters (Rádio between Rada and
    // Radka), lower case first, "ch" after "h" with no other name beginning with "c".
    const QStringList names = {"Rada s.r.o.", "Rádio Haná", "Radka Nová", "Chmel a syn",
                               "čáp",         "Čapek",      "pekárna",    "Pekárna"};
    const QStringList numbers = {"NB00001", "NB00002", "NB00003", "NB00004", "NB00005", "NB00006", "Nb00010", "nb00009"};
    const QStringList dates = {"2024-03-15", "2024-01-10", "2023-11-02", "2024-01-01",
                               "2023-10-20", "2024-12-31", "2021-01-31", "2024-01-10"};
    // Offer i+1 gets names[i], numbers[i] and dates[i] as its issue date, and the issue date three
    // places on as its valid-until date (offer 1 takes dates[3], 2024-01-01); offer 7 gets a null
    // valid-until date, so one shown value is empty.
    for (int i = 0; i < 8; ++i)
        QVERIFY(f.session.company.exec("UPDATE Nabidky SET AdrNazev = :N, Doklad = :D, DatVystaveni = :V, DatPlatnosti = :P "
                                       "WHERE ID = :ID",
                                       {{"N", names[i]}, {"D", numbers[i]}, {"V", dates[i]},
                                        {"P", i == 6 ? QVariant() : QVariant(dates[(i + 3) % 8])}, {"ID", i + 1}}));
    f.session.userSettings.nabidkySort = sort;
    OfferListWindow list(f.session);
    QVERIFY(list.load());
    OfferListModel *m = list.model();
    // searchField maps the sort key, the empty one included, to the field the prefix search runs
    // on; its index in fields() is the model column read below.
    const int column = int(OfferListModel::fields().indexOf(searchField(sort)));
    QVERIFY(column >= 0);
    // The reference match folds case and treats a no-break space as a plain one, the same
    // equivalence findPrefix must keep.
    const auto fold = [](QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')).toCaseFolded(); };
    QStringList shown;
    for (int row = 0; row < m->rowCount(); ++row)
        shown << m->index(row, column).data().toString();
    // An empty shown value has no prefixes, so the inner loop does not run for it.
    for (const QString &value : std::as_const(shown)) {
        for (qsizetype length = 1; length <= value.size(); ++length) {
            // Upper-casing what is typed checks that case is ignored: "čáp" is tried as "Č", "ČÁ"
            // and "ČÁP".
            const QString typed = value.left(length).toUpper();
            int expected = -1;
            // The reference result is a scan from the top that stops at the first row whose folded
            // text starts with the folded prefix, and stays -1 if none does.
            for (int row = 0; row < shown.size() && expected < 0; ++row)
                if (fold(shown[row]).startsWith(fold(typed)))
                    expected = row;
            // The typed text is the failure message, so the first prefix that disagrees is named.
            QVERIFY2(m->findPrefix(typed) == expected, qPrintable(typed));
        }
    }
    // No shown value contains "§", so this text, one character longer than the last value, matches
    // nothing and must give -1.
    QCOMPARE(m->findPrefix(shown.last() + "§"), -1);
}

void TestOfferListUi::filterAndMarks()
{
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    OfferListWindow list(f.session);
    QVERIFY(list.load());
    // Row 0 is marked before filtering to show that setFilter drops every mark.
    list.model()->toggleMark(0);
    OfferFilter filter;
    // With active, byState and unsettled on and state 1, only offer 3 passes in the fixture data.
    filter.active = filter.byState = filter.unsettled = true;
    filter.state = 1;
    list.setFilter(filter);
    QCOMPARE(list.model()->ids(), (QList<qint64>{3}));
    QCOMPARE(list.model()->markedCount(), 0);
    QPushButton *button = nullptr;
    // The button is found by its tooltip; if several matched, the last one found would be used.
    for (QPushButton *b : list.findChildren<QPushButton *>())
        if (b->toolTip() == QStringLiteral("Filtr seznamu"))
            button = b;
    QVERIFY(button);
    // While a filter is active the button reads "Filtr !" in bold; turning active off brings back
    // all 8 rows and the plain label.
    QCOMPARE(button->text(), QStringLiteral("Filtr !"));
    QVERIFY(button->font().bold());
    filter.active = false;
    list.setFilter(filter);
    QCOMPARE(list.model()->rowCount(), 8);
    QCOMPARE(button->text(), QStringLiteral("Filtr"));

    // Marks in list order; the marked set is what delete, lock and the sums take.
    list.model()->toggleMark(5);
    // Row 5 is marked before row 1, yet the ids come back as 2 and 6, in row order rather than in
    // the order the marks were set.
    list.model()->toggleMark(1);
    QCOMPARE(list.model()->markedIds(), (QList<qint64>{2, 6}));
}

void TestOfferListUi::rowAppearance()
{
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // Offers 3 and 1 get yesterday's date as DatPlatnosti, so both are past their date on whatever
    // day the test runs.
    f.session.company.exec(QStringLiteral("UPDATE Nabidky SET DatPlatnosti = :D WHERE ID IN (3, 1)"), {{"D", yesterday}});
    OfferListWindow list(f.session);
    QVERIFY(list.load());
    OfferListModel *m = list.model();
    // Reads one role of column 0 in the row that holds the given id.
    const auto cell = [&](qint64 id, int role) { return m->data(m->index(m->rowOf(id), 0), role); };
    // An open offer past its date is bold; a closed one (offer 1, state 3) is not.
    QVERIFY(cell(3, Qt::FontRole).value<QFont>().bold());
    // Offer 1 returns no font at all, so the view's default font applies to it.
    QVERIFY(!cell(1, Qt::FontRole).isValid());
    QVERIFY(cell(7, Qt::FontRole).value<QFont>().strikeOut());
    QCOMPARE(cell(4, Qt::ForegroundRole).value<QColor>(), QColor(Qt::blue));
    QCOMPARE(cell(5, OfferListModel::SelectedTextRole).value<QColor>(), QColor(0x80, 0x00, 0x80));
    // Column 8 of offer 7, the row drawn with strike-out, shows "×".
    QCOMPARE(m->data(m->index(m->rowOf(7), 8)).toString(), QStringLiteral("×"));
    // Once the row of offer 4 is marked, its foreground switches from blue to white.
    m->toggleMark(m->rowOf(4));
    QCOMPARE(cell(4, Qt::ForegroundRole).value<QColor>(), QColor(Qt::white));

    // The dates of an expired offer fit whole in bold.
    const QFontMetrics bold(cell(3, Qt::FontRole).value<QFont>());
    // Columns are found by header title through the view's own model, and the date is read there
    // too, so the width check uses the text the view shows.
    const QHeaderView *header = list.view()->horizontalHeader();
    for (const char *title : {"Vystaveno", "Platnost do"}) {
        int column = -1;
        for (int c = 0; c < list.view()->model()->columnCount(); ++c)
            if (list.view()->model()->headerData(c, Qt::Horizontal).toString() == QLatin1String(title))
                column = c;
        QVERIFY(column >= 0);
        const QString date = list.view()->model()->index(m->rowOf(3), column).data().toString();
        QVERIFY(!date.isEmpty());
        // Each section must be at least the bold date's width plus 8 pixels; the column title is
        // the failure message.
        QVERIFY2(header->sectionSize(column) >= bold.horizontalAdvance(date) + 8, title);
    }
}

void TestOfferListUi::sums()
{
    OffersFixture f;
    QVERIFY(f.opened);
    f.withoutHistory();
    // Sums offers 1, 3 and 8 with "Kč" as the currency text; at first the dialog counts all three.
    OfferSumDialog dialog(sumOffers(f.session, {1, 3, 8}), QStringLiteral("Kč"), true);
    QCOMPARE(dialog.valueText(QStringLiteral("Počet")), QStringLiteral("3"));
    QCOMPARE(plain(dialog.valueText(QStringLiteral("Celkem bez DPH"))), QStringLiteral("242 438,00 Kč"));
    dialog.showLine(2);  // "odeslaná": offer 3
    // After showLine(2) the count and the gross total cover offer 3 alone.
    QCOMPARE(dialog.valueText(QStringLiteral("Počet")), QStringLiteral("1"));
    QCOMPARE(plain(dialog.valueText(QStringLiteral("Celkem s DPH"))), QStringLiteral("90 012,00 Kč"));
}

QTEST_MAIN(TestOfferListUi)
#include "tst_offerlistui.moc"
