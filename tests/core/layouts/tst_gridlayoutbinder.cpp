/*
 * Tests GridLayoutBinder, which arranges a QTableView over a source model for one Grid kind. It
 * applies the session's stored layout (column order and widths), hides fields outside it, and sets
 * titles, colours and the sort indicator. Most tests fill a QStandardItemModel whose header labels
 * are field names, then read the view's header and the view's model, whose titles and colours
 * m_model lacks. Layout and sort field go back to the session when the binder is destroyed, so
 * tests check storedLayout and storedSortField after it goes out of scope. init builds a fresh
 * session and window for each test.
 */
#include "TestSupport.h"
#include "core/Session.h"
#include "core/layouts/GridLayouts.h"
#include "core/layouts/ui/GridFooter.h"
#include "core/layouts/ui/GridLayoutBinder.h"

#include <QHeaderView>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

// A small list window: a source model named by field, a table view, the binder as a member.
class TestGridLayoutBinder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void restoresStoredLayout();
    void keepsArrangementAcrossReloadAndSaves();
    void sortsBySortableTitlesAndRemembers();
    void rememberedSortField_data();
    void rememberedSortField();
    void purchasePricesBlank();
    void offerItemsKeepMarkersInFrontWithFooter();
    void defaultWidthsFitTitles_data();
    void defaultWidthsFitTitles();

private:
    // Each cell holds its field name plus the row number, e.g. "Zisk0", so tests can tell which
    // source column a shown cell comes from.
    void fill(const QStringList &fields, int rows = 2);
    QStringList shownFields() const;
    int widthOf(const QString &field) const;
    void clickTitle(const QString &field);

    // Held by pointer so init can rebuild them; the session is declared after them and so is
    // destroyed first.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<SilentProgress> m_progress;
    std::unique_ptr<Session> m_session;
    std::unique_ptr<QWidget> m_window;
    // Owned by the window through its layout, so it is destroyed together with m_window.
    QTableView *m_view = nullptr;
    // A member, so it outlives the window and every binder made in a test.
    QStandardItemModel m_model;
};

// The source column order for offer-list tests; indexOf gives a field's logical column.
const QStringList kOfferFields = {"ID",     "Vytvoril", "Zamek", "Zisk",         "Celkem",       "CelkemBDPH",
                                  "Popis", "AdrNazev", "Doklad", "DatVystaveni", "DatPlatnosti"};

void TestGridLayoutBinder::init()
{
    m_prompter = std::make_unique<ScriptedPrompter>();
    m_progress = std::make_unique<SilentProgress>();
    m_session = std::make_unique<Session>(*m_prompter, *m_progress);
    m_window = std::make_unique<QWidget>();
    m_window->resize(1400, 400);
    m_view = new QTableView;
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_view);
    m_model.clear();
}

void TestGridLayoutBinder::cleanup()
{
    // The window, and with it the view, goes before the session.
    m_window.reset();
    m_session.reset();
}

void TestGridLayoutBinder::fill(const QStringList &fields, int rows)
{
    m_model.clear();
    m_model.setHorizontalHeaderLabels(fields);
    for (int r = 0; r < rows; ++r) {
        QList<QStandardItem *> row;
        for (const QString &f : fields)
            row << new QStandardItem(f + QString::number(r));
        m_model.appendRow(row);
    }
}

// Walks visual positions and maps each to its logical column, skipping hidden ones, so the result
// is the field order as seen on screen.
QStringList TestGridLayoutBinder::shownFields() const
{
    const QHeaderView *h = m_view->horizontalHeader();
    QStringList out;
    for (int visual = 0; visual < h->count(); ++visual) {
        const int column = h->logicalIndex(visual);
        if (!h->isSectionHidden(column))
            out << m_model.headerData(column, Qt::Horizontal).toString();
    }
    return out;
}

int TestGridLayoutBinder::widthOf(const QString &field) const
{
    // The logical index is the position in kOfferFields, so this holds only for models filled from
    // that list.
    return m_view->horizontalHeader()->sectionSize(kOfferFields.indexOf(field));
}

void TestGridLayoutBinder::clickTitle(const QString &field)
{
    QHeaderView *h = m_view->horizontalHeader();
    const int column = kOfferFields.indexOf(field);
    // Clicks 4 px inside the section's current left edge, halfway down the header, so moved
    // sections are still hit.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(column) + 4, h->height() / 2));
}

void TestGridLayoutBinder::restoresStoredLayout()
{
    // Stored fields come first, in stored order and at their widths; the other shown fields follow
    // in default order, and ID is hidden.
    storeLayout(*m_session, Grid::OfferList, {{"Celkem", 120}, {"Doklad", 80}});
    fill(kOfferFields);
    GridLayoutBinder binder(*m_session, m_view, Grid::OfferList, &m_model);

    QCOMPARE(shownFields(), (QStringList{"Celkem", "Doklad", "AdrNazev", "Popis", "DatVystaveni", "DatPlatnosti",
                                         "CelkemBDPH", "Zisk", "Zamek", "Vytvoril"}));
    QCOMPARE(widthOf("Celkem"), 120);
    // Zamek keeps its default width, which is at least 16 px.
    QVERIFY(widthOf("Zamek") >= 16);  // default width, at least its title
    QCOMPARE(widthOf("AdrNazev"), 190);
    const QAbstractItemModel *shown = m_view->model();
    const int celkem = kOfferFields.indexOf("Celkem");
    QCOMPARE(shown->headerData(celkem, Qt::Horizontal).toString(), QString("Celkem s DPH"));
    // Celkem cells get a background colour; the ID column gets none.
    QCOMPARE(shown->index(0, celkem).data(Qt::BackgroundRole).value<QColor>(), QColor(221, 236, 236));
    QVERIFY(!shown->index(0, 0).data(Qt::BackgroundRole).isValid());
    // Default sort field of the offer list.
    QCOMPARE(binder.sortField(), QString("DOKLAD"));
    QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), int(kOfferFields.indexOf("Doklad")));
}

// The offer list as the program reads it: a query model over a real company file, bound before
// the first query runs.
void TestGridLayoutBinder::keepsArrangementAcrossReloadAndSaves()
{
    TestFolders folders;
    QVERIFY(m_session->company.open(folders.installTemplate("0001.res", "FIRMA.MDB")));
    storeLayout(*m_session, Grid::OfferList, {{"Celkem", 120}, {"Doklad", 80}});
    QSqlQueryModel offers;
    Layout arranged;
    {
        // Bound before setQuery, so the binder must arrange the columns once the model gets them.
        GridLayoutBinder binder(*m_session, m_view, Grid::OfferList, &offers);
        offers.setQuery("SELECT * FROM Nabidky", m_session->company.handle());
        QHeaderView *h = m_view->horizontalHeader();
        // Columns at their default width are as wide as their titles need.
        const auto shown = [&](const char *field) { return h->sectionSize(offers.record().indexOf(field)); };
        // Expected result: Popis moved to the front at 250, the two stored fields, AdrNazev and
        // Vytvoril at their default widths, and the rest at the title-fitting widths read from the
        // header.
        arranged = {{"Popis", 250},
                    {"Celkem", 120},
                    {"Doklad", 80},
                    {"AdrNazev", 190},
                    {"DatVystaveni", shown("DatVystaveni")},
                    {"DatPlatnosti", shown("DatPlatnosti")},
                    {"CelkemBDPH", shown("CelkemBDPH")},
                    {"Zisk", shown("Zisk")},
                    {"Zamek", shown("Zamek")},
                    {"Vytvoril", 150}};
        // Only the ten layout fields are visible; every other Nabidky column is hidden.
        QCOMPARE(h->count() - h->hiddenSectionCount(), 10);
        QCOMPARE(h->logicalIndex(0), offers.record().indexOf("Celkem"));
        const int popis = offers.record().indexOf("Popis");
        h->moveSection(h->visualIndex(popis), 0);
        h->resizeSection(popis, 250);
        // Running the query again must keep the user's move and resize instead of restoring the
        // stored layout.
        offers.setQuery("SELECT * FROM Nabidky", m_session->company.handle());  // "Obnovit"
        QCOMPARE(binder.layout(), arranged);
    }  // kept on destruction
    QCOMPARE(storedLayout(*m_session, Grid::OfferList), arranged);

    // With the user memo cleared no layout is stored, so the default order, starting with Doklad,
    // applies.
    m_session->userSettings.memo.clear();  // another user
    GridLayoutBinder other(*m_session, m_view, Grid::OfferList, &offers);
    QCOMPARE(other.layout().first().field, QString("Doklad"));
}

void TestGridLayoutBinder::sortsBySortableTitlesAndRemembers()
{
    fill(kOfferFields);
    // The window must be shown and exposed for real mouse clicks on the header.
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    auto binder = std::make_unique<GridLayoutBinder>(*m_session, m_view, Grid::OfferList, &m_model);
    QSignalSpy requested(binder.get(), &GridLayoutBinder::sortRequested);

    clickTitle("AdrNazev");
    QCOMPARE(requested.count(), 1);
    QCOMPARE(requested.first().first().toString(), QString("AdrNazev"));
    // The request carries the field as titled, while sortField keeps it in upper case.
    QCOMPARE(binder->sortField(), QString("ADRNAZEV"));
    const QHeaderView *h = m_view->horizontalHeader();
    QCOMPARE(h->sortIndicatorSection(), int(kOfferFields.indexOf("AdrNazev")));

    // These two clicks add one request; the sort stays on AdrNazev ascending, since clicking it
    // again doesn't flip the order and Popis can't take the sort.
    clickTitle("AdrNazev");  // again: stays ascending
    clickTitle("Popis");     // not sortable
    QCOMPARE(requested.count(), 2);
    QCOMPARE(h->sortIndicatorSection(), int(kOfferFields.indexOf("AdrNazev")));
    QCOMPARE(h->sortIndicatorOrder(), Qt::AscendingOrder);

    // The window may go before the binder: what the user did is still kept.
    m_view->horizontalHeader()->resizeSection(kOfferFields.indexOf("Vytvoril"), 99);
    m_window.reset();
    binder.reset();
    QCOMPARE(storedSortField(*m_session, Grid::OfferList), QString("ADRNAZEV"));
    QCOMPARE(storedLayout(*m_session, Grid::OfferList).last(), (LayoutEntry{"Vytvoril", 99}));
}

void TestGridLayoutBinder::rememberedSortField_data()
{
    // A remembered field matches a column regardless of case and is kept in upper case; one naming
    // an absent or unsortable column is cleared.
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<QString>("kept");
    QTest::newRow("lower case marks its column") << "ico" << "ICO";
    QTest::newRow("no such column is cleared") << "DOKLAD" << "";
    QTest::newRow("unsortable column is cleared") << "STAT" << "";
}

void TestGridLayoutBinder::rememberedSortField()
{
    QFETCH(QString, remembered);
    QFETCH(QString, kept);
    const QStringList fields = {"ID", "Nazev", "Stat", "ICO"};
    fill(fields);
    m_session->userSettings.adresarSort = remembered;
    {
        GridLayoutBinder binder(*m_session, m_view, Grid::AddressBook, &m_model);
        QCOMPARE(binder.sortField(), kept);
        // A cleared sort field leaves no sort indicator (-1).
        QCOMPARE(m_view->horizontalHeader()->sortIndicatorSection(), kept.isEmpty() ? -1 : int(fields.indexOf("ICO")));
    }
    // The normalised or cleared value is written back when the binder goes.
    QCOMPARE(m_session->userSettings.adresarSort, kept);
}

// Without purchase prices the Zisk column stays visible but its cells and title are blank; other
// columns are untouched.
void TestGridLayoutBinder::purchasePricesBlank()
{
    fill(kOfferFields);
    m_session->showPurchasePrices = false;
    GridLayoutBinder binder(*m_session, m_view, Grid::OfferList, &m_model);
    const QAbstractItemModel *shown = m_view->model();
    const int zisk = kOfferFields.indexOf("Zisk");
    QVERIFY(!m_view->horizontalHeader()->isSectionHidden(zisk));
    QCOMPARE(shown->index(0, zisk).data().toString(), QString());
    QCOMPARE(shown->headerData(zisk, Qt::Horizontal).toString(), QString());
    QCOMPARE(shown->index(0, 1).data().toString(), QString("Vytvoril0"));

    QSignalSpy changed(shown, &QAbstractItemModel::dataChanged);
    m_session->showPurchasePrices = true;
    // After the flag changes, this call emits exactly one dataChanged and Zisk shows its values
    // and title again.
    binder.purchasePricesChanged();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(shown->index(0, zisk).data().toString(), QString("Zisk0"));
    QCOMPARE(shown->headerData(zisk, Qt::Horizontal).toString(), QString("Zisk"));
}

void TestGridLayoutBinder::offerItemsKeepMarkersInFrontWithFooter()
{
    fill({"Popis", "PCSDPHPOL", "Poradi", "Empty1", "Empty2", "Empty3", "ID"});
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    GridLayoutBinder binder(*m_session, m_view, Grid::OfferItems, &m_model);
    // In offer items the three marker columns come first and ID is hidden.
    QCOMPARE(shownFields(), (QStringList{"Empty1", "Empty2", "Empty3", "Popis", "PCSDPHPOL", "Poradi"}));
    const QAbstractItemModel *shown = m_view->model();
    // Logical column 3 is Empty1, titled "C", centred and 16 px wide.
    QCOMPARE(shown->headerData(3, Qt::Horizontal).toString(), QString("C"));
    QCOMPARE(shown->headerData(3, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QCOMPARE(m_view->horizontalHeader()->sectionSize(3), 16);

    // A marker column dragged elsewhere goes back; the other moves stay.
    QHeaderView *h = m_view->horizontalHeader();
    // Poradi moves to visual 0, but the markers are pushed back in front, so it lands right after
    // them.
    h->moveSection(h->visualIndex(2), 0);  // Poradi in front
    QCOMPARE(shownFields(), (QStringList{"Empty1", "Empty2", "Empty3", "Poradi", "Popis", "PCSDPHPOL"}));
    // Moving a marker elsewhere is undone, so the order stays as before.
    h->moveSection(h->visualIndex(3), 5);  // Empty1 after Popis
    QCOMPARE(shownFields(), (QStringList{"Empty1", "Empty2", "Empty3", "Poradi", "Popis", "PCSDPHPOL"}));
    // The layout leaves out the markers and starts with Poradi.
    QCOMPARE(binder.layout().first().field, QString("Poradi"));

    // The footer cell lies under its column and shows its text.
    GridFooter *footer = binder.footer();
    m_window->layout()->addWidget(footer);
    footer->setText("PCSDPHPOL", "1 210,00 ");
    // QTRY waits for the footer to be laid out; its cell then matches the PCSDPHPOL section width.
    QTRY_COMPARE(footer->cellRect("PCSDPHPOL").width(), h->sectionSize(1));
    // The header section's left edge is mapped into footer coordinates so both x positions are
    // compared in one frame.
    const QPoint header = footer->mapFromGlobal(h->viewport()->mapToGlobal(QPoint(h->sectionViewportPosition(1), 0)));
    QCOMPARE(footer->cellRect("PCSDPHPOL").x(), header.x());
    // Popis has no footer cell, so its rect is null.
    QVERIFY(footer->cellRect("Popis").isNull());
    // The footer looks fields up regardless of case.
    QCOMPARE(footer->text("pcsdphpol"), QString("1 210,00 "));
}

void TestGridLayoutBinder::defaultWidthsFitTitles_data()
{
    QTest::addColumn<int>("grid");
    QTest::newRow("offer list") << int(Grid::OfferList);
    QTest::newRow("address book") << int(Grid::AddressBook);
    QTest::newRow("offer items") << int(Grid::OfferItems);
    QTest::newRow("price groups") << int(Grid::PriceGroups);
    QTest::newRow("price items") << int(Grid::PriceItems);
}

// A column at its default width shows its whole title ("Měrná jedn.", "% DPH"); a width the
// user has set stays as it is, and a window may ask for more room for its content.
void TestGridLayoutBinder::defaultWidthsFitTitles()
{
    QFETCH(int, grid);
    const Grid g = Grid(grid);
    const GridCatalogue &catalogue = gridCatalogue(g);
    QStringList fields;
    // Fields go in catalogue order, fixed ones first, so the catalogue index is also the logical
    // column.
    for (const QList<GridColumn> *list : {&catalogue.fixed, &catalogue.columns})
        for (const GridColumn &c : *list)
            fields << c.field;
    fill(fields);
    const QString narrowed = catalogue.columns.last().field;
    // One more than the catalogue width, so the test can tell a stored user width from the
    // default.
    const int userWidth = catalogue.columns.last().width + 1;
    storeLayout(*m_session, g, {{narrowed, userWidth}});
    GridLayoutBinder binder(*m_session, m_view, g, &m_model);
    const QHeaderView *h = m_view->horizontalHeader();
    const int margin = h->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
    for (const GridColumn &c : catalogue.columns) {
        const int column = int(fields.indexOf(c.field));
        if (c.field == narrowed || h->isSectionHidden(column))
            continue;
        // A title fits when the section is at least its text advance plus the header margin on
        // both sides.
        const int needed = h->fontMetrics().horizontalAdvance(c.title) + 2 * margin;
        QVERIFY2(h->sectionSize(column) >= needed,
                 qPrintable(QStringLiteral("%1: %2 < %3").arg(c.title).arg(h->sectionSize(column)).arg(needed)));
    }
    // A width the user set is kept exactly, even where the title might need more.
    QCOMPARE(h->sectionSize(int(fields.indexOf(narrowed))), userWidth);

    const GridColumn &first = catalogue.columns.first();
    // Raises the default width of the first column; it then becomes exactly the asked 40 px more
    // than the catalogue width.
    binder.setMinimumDefaultWidth(first.field, first.width + 40);
    QCOMPARE(h->sectionSize(int(fields.indexOf(first.field))), first.width + 40);
}

QTEST_MAIN(TestGridLayoutBinder)
#include "tst_gridlayoutbinder.moc"
