/*
 * Drives the offer item widgets as a user would: the item card, the percent price calculator, the
 * heading and text-item dialog, the items grid with its frozen columns, marks and footer, the VAT
 * rates dialog, and the totals panel inside the items harness. init builds a fresh OffersFixture
 * before every test and keeps it in `f`, so each test starts from the same stored offers. Fields
 * are found through the text of their buddy labels and typed into with key clicks, so the widgets'
 * own edit handling does the recalculating. Modal dialogs are driven through onDialog, which
 * queues its action before the trigger opens the dialog. Messages go to the fixture's prompter and
 * are checked by their last text.
 */
#include "OffersFixture.h"
#include "core/layouts/ui/GridFooter.h"
#include "core/ui/FrozenColumns.h"
#include "offers/ItemCalculation.h"
#include "offers/OfferTotals.h"
#include "offers/ui/NumberEdit.h"
#include "offers/ui/OfferItemCard.h"
#include "offers/ui/OfferItemsHarness.h"
#include "offers/ui/OfferItemsView.h"
#include "offers/ui/OfferTotalsPanel.h"
#include "offers/ui/PriceCalculatorDialog.h"
#include "offers/ui/TextItemDialog.h"
#include "offers/ui/TextLimit.h"
#include "offers/ui/VatRatesDialog.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTableView>
#include <QClipboard>
#include <QScrollBar>
#include <QtTest>

using namespace offers;

namespace {
// Shown amounts group thousands with no-break spaces.
QString plain(QString text) { return text.replace(QChar(0xA0), QLatin1Char(' ')); }
} // namespace

// The item card, the dialogs and the items grid as the user drives them.
class TestOfferItemsUi : public QObject
{
    Q_OBJECT
private slots:
    // Builds a new fixture for every test, replacing the one the previous test used.
    void init();
    void itemCardRecalculatesAndReturnsTheItem();
    void itemCardVatListAndMissingLevel();
    void itemCardRefusesEmptyDescriptionAndHidesPurchasePrices();
    void priceCalculator();
    void headingDialog();
    void textItemNeverCut_data();
    void textItemNeverCut();
    void gridMarkersMarksAndFooter();
    void gridKeepsMarkersAndDescriptionInPlace();
    void gridCommandsKeepPositions();
    void gridSortAsksAboutHeadings();
    void gridSearchAndEmptyOffer();
    void priceListItemAtTheOfferLevel();
    void vatRatesDialogSetsCurrentRates();
    void totalsPanelAndHarnessFollowChanges();

private:
    // Runs `action` on the modal dialog that `trigger` opens.
    template<typename Dialog>
    void onDialog(const std::function<void(Dialog *)> &action, const std::function<void()> &trigger);
    static NumberEdit *numberBeside(QWidget *w, const QString &caption);
    static QComboBox *comboBeside(QWidget *w, const QString &caption);
    static void type(QLineEdit *edit, const QString &text);

    // Held through a pointer so init can rebuild it before each test.
    std::unique_ptr<OffersFixture> f;
};

void TestOfferItemsUi::init()
{
    f = std::make_unique<OffersFixture>();
    QVERIFY(f->opened);
}

template<typename Dialog>
void TestOfferItemsUi::onDialog(const std::function<void(Dialog *)> &action, const std::function<void()> &trigger)
{
    // `ran` proves the queued action was carried out while `trigger` was running.
    bool ran = false;
    // A zero-delay single shot fires on the first pass of an event loop. Here that is the modal
    // loop the dialog starts inside `trigger`, so the dialog is already the active modal widget.
    QTimer::singleShot(0, [&] {
        auto *d = qobject_cast<Dialog *>(QApplication::activeModalWidget());
        // A failed QVERIFY returns only from the lambda; the failure is still recorded, and `ran`
        // stays false.
        QVERIFY(d);
        action(d);
        ran = true;
    });
    trigger();
    QVERIFY(ran);
}

// The field in the same form row as the label `caption`.
NumberEdit *TestOfferItemsUi::numberBeside(QWidget *w, const QString &caption)
{
    // A label's buddy is either the number edit itself or a container holding it. The first label
    // with the caption and a buddy decides the result, which is null if its container holds no
    // number edit.
    for (QLabel *label : w->findChildren<QLabel *>()) {
        if (label->text() != caption || !label->buddy())
            continue;
        if (auto *edit = qobject_cast<NumberEdit *>(label->buddy()))
            return edit;
        return label->buddy()->findChild<NumberEdit *>();
    }
    return nullptr;
}

QComboBox *TestOfferItemsUi::comboBeside(QWidget *w, const QString &caption)
{
    // Works the same way as numberBeside, but for a combo box.
    for (QLabel *label : w->findChildren<QLabel *>())
        if (label->text() == caption && label->buddy())
            return qobject_cast<QComboBox *>(label->buddy()) ? qobject_cast<QComboBox *>(label->buddy())
                                                             : label->buddy()->findChild<QComboBox *>();
    return nullptr;
}

void TestOfferItemsUi::type(QLineEdit *edit, const QString &text)
{
    QVERIFY(edit);
    // Focus and select-all first, so the key clicks replace the old value rather than append to
    // it, and each key goes through the edit's own handlers.
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

void TestOfferItemsUi::itemCardRecalculatesAndReturnsTheItem()
{
    const Offer offer = *loadOffer(f->session.company, 1);
    OfferItem item = offer.items[1];  // 4 x Umyvadlo at VO, 2 297 with VAT, na koruny
    OfferItemCard card(f->session, offer.header, item);
    card.show();
    QCOMPARE(card.windowTitle(), QStringLiteral("Položka nabídky z ceníku"));
    // At 4 units the profit is 1 672, which is 418 per unit.
    QCOMPARE(numberBeside(&card, "Zisk za položku")->value(), 1672.0);

    // Quantity 10: the item prices follow at once.
    type(numberBeside(&card, "Počet m.j. *"), "10");
    // At quantity 10: 1 898 net per unit gives 18 980, 2 297 gross per unit gives 22 970, and 418
    // profit per unit gives 4 180.
    QCOMPARE(card.item().PCBDPHPOL, 18980.0);
    QCOMPARE(card.item().PCSDPHPOL, 22970.0);
    QCOMPARE(numberBeside(&card, "Zisk za položku")->value(), 4180.0);

    // Margin 50: the price follows from the purchase price, upwards to the gross price.
    type(numberBeside(&card, "Marže %"), "50");
    QCOMPARE(card.item().ProdCena, 2686.0);  // 1 480 x 1,5 = 2 220 net, 2 686,20 gross
    QCOMPARE(numberBeside(&card, "Prodejní cena")->text(), QStringLiteral("2686,0000"));
    // The discount-from-price column is profit over net price: (2 220 − 1 480) / 2 220 = 33.33 %.
    QCOMPARE(numberBeside(&card, "Rabat %")->value(), 33.33);

    // Discount: its label turns white on blue.
    type(numberBeside(&card, "Sleva v %"), "10");
    // A 10 % discount on 2 686 gives 2 417.4, stored as 2 417 because this item is rounded to
    // whole crowns.
    QCOMPARE(card.item().ProdCenaPo, 2417.0);
    bool discountShown = false;
    for (QLabel *l : card.findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Sleva v %"))
            discountShown = l->styleSheet().contains(QStringLiteral("blue"));
    QVERIFY(discountShown);

    // The first line edit on the card is its description field.
    card.findChildren<QLineEdit *>().first()->setText(QStringLiteral("Umyvadlo 60 cm, bílé"));
    card.accept();
    QCOMPARE(card.result(), int(QDialog::Accepted));
    const OfferItem out = card.item();
    QCOMPARE(out.Popis, QStringLiteral("Umyvadlo 60 cm, bílé"));
    QCOMPARE(out.PocetMJ, 10.0);
    QCOMPARE(out.Sleva, 10.0);
    QCOMPARE(out.CenHladina, QStringLiteral("VO"));
    QCOMPARE(out.NakCenaPol, 14800.0);
    // The card returns a changed copy of the item, keeping its LockID and the level VO; the
    // purchase total 14 800 is 1 480 × 10.
    QCOMPARE(out.LockID, item.LockID);
}

void TestOfferItemsUi::itemCardVatListAndMissingLevel()
{
    Offer offer = *loadOffer(f->session.company, 3);
    f->session.settings.snizenaSazbaDph = 10;  // the settings changed since the offer was written
    OfferItem item = offer.items[2];           // Termostatická sprchová baterie, SANITA group
    item.SazbaDPH = 15;
    item.CenHladina = QStringLiteral("MONT");  // not a level of the item's group
    OfferItemCard card(f->session, offer.header, item);
    card.show();

    QComboBox *rates = comboBeside(&card, "DPH %");
    QStringList texts;
    for (int i = 0; i < rates->count(); ++i)
        texts << rates->itemText(i);
    // The rate list holds 0, 21, 12 (the reduced rate stored with the offer), 10 (the current
    // setting) and the item's own 15, which stays selected.
    QCOMPARE(texts, (QStringList{"0", "21", "12", "10", "15"}));
    QCOMPARE(rates->currentText(), QStringLiteral("15"));

    QComboBox *levels = comboBeside(&card, "Cenová hladina");
    QVERIFY(levels->isEnabled());
    texts.clear();
    for (int i = 0; i < levels->count(); ++i)
        texts << levels->itemText(i);
    // MONT is listed after the group's levels although the group lacks it, and the "[neexistuje]"
    // label marks it as missing.
    QCOMPARE(texts, (QStringList{"<základní prodejní>", "VO", "AKCE", "MONT"}));
    QCOMPARE(levels->currentText(), QStringLiteral("MONT"));
    QLabel *missing = nullptr;
    for (QLabel *l : card.findChildren<QLabel *>())
        if (l->text() == QStringLiteral("[neexistuje]"))
            missing = l;
    QVERIFY(missing && missing->isVisible());

    // Choosing the basic price applies it: price, price type and rounding follow the level.
    levels->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is emitted by hand to stand for
    // the user's choice, which is what applies the level.
    emit levels->activated(0);
    QVERIFY(!missing->isVisible());
    // The basic price is 4 868 with VAT, and the missing-level label disappears.
    QCOMPARE(card.item().ProdCena, 4868.0);
    QVERIFY(card.item().SDPH);
    card.findChildren<QLineEdit *>().first()->setFocus();
    card.accept();
    // The basic level is stored as an empty string; the item's own rate 15 survives the change of
    // level.
    QVERIFY(card.item().CenHladina.isEmpty());
    QCOMPARE(card.item().SazbaDPH, 15.0);
}

void TestOfferItemsUi::itemCardRefusesEmptyDescriptionAndHidesPurchasePrices()
{
    // With purchase prices hidden, the margin and profit fields are hidden too. A free item (no
    // price-list card) cannot choose a level.
    f->session.showPurchasePrices = false;
    OfferHeader header;
    header.SazDPHZakl = 21;
    header.SazDPHSniz = 12;
    OfferItem item;
    item.PocetMJ = 1;
    item.SazbaDPH = 21;
    OfferItemCard card(f->session, header, item);
    card.show();
    QCOMPARE(card.windowTitle(), QStringLiteral("Položka nabídky"));
    QVERIFY(!numberBeside(&card, "Marže %")->isVisible());
    QVERIFY(!numberBeside(&card, "Zisk za m.j.")->isVisible());
    QVERIFY(numberBeside(&card, "Prodejní cena")->isVisible());
    QVERIFY(!comboBeside(&card, "Cenová hladina")->isEnabled());

    card.accept();
    QCOMPARE(f->prompter.last(), QStringLiteral("Musíte vyplnit popis položky."));
    // An empty description refuses the save with a message, and the card stays open.
    QVERIFY(card.isVisible());

    // A quantity below the least one is raised to it.
    type(numberBeside(&card, "Počet m.j. *"), "0");
    card.findChildren<QLineEdit *>().first()->setText(QStringLiteral("Montáž"));
    card.accept();
    // A typed quantity of 0 is raised to the least quantity, 0.0001.
    QCOMPARE(card.item().PocetMJ, 0.0001);
}

void TestOfferItemsUi::priceCalculator()
{
    // A zero price is refused before any dialog opens: the call returns false and shows the
    // message.
    QVERIFY(!runPriceCalculator(f->prompter, true, 0, nullptr));
    QCOMPARE(f->prompter.last(),
             QStringLiteral("Chcete-li upravit cenu pomocí % kalkulačky, cena nesmí být nulová."));

    PriceCalculatorDialog dialog(false, 1234.56, nullptr);
    dialog.show();
    QList<NumberEdit *> edits = dialog.findChildren<NumberEdit *>();
    // The edits are taken in the order they were created: index 1 is the percentage and index 2 is
    // the new price.
    NumberEdit *percent = edits[1];
    NumberEdit *price = edits[2];
    type(percent, "10");
    // 1 234.56 less 10 % is 1 111.104, which newPrice gives as 1 111.1.
    QCOMPARE(dialog.newPrice(), 1111.1);
    type(price, "1358,02");
    // Typing 1 358.02 works the percentage out backwards: 1 234.56 × 1.1 = 1 358.016, so −10, and
    // the surcharge caption turns bold.
    QCOMPARE(percent->value(), -10.0);
    bool surcharge = false;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        surcharge |= l->text() == QStringLiteral("Přirážka") && l->font().bold();
    QVERIFY(surcharge);
}

void TestOfferItemsUi::headingDialog()
{
    OfferItem item;
    item.Nadpisova = true;
    item.Poradi = 4;
    TextItemDialog dialog(f->prompter, item);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Nadpis položek"));
    // With an empty heading the dialog refuses to close and asks for the text.
    dialog.accept();
    QCOMPARE(f->prompter.last(), QStringLiteral("Zadejte text do kolonky \"Nadpis\"."));
    dialog.findChild<QLineEdit *>()->setText(QStringLiteral("Materiál"));
    dialog.accept();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.item().Popis, QStringLiteral("Materiál"));
    QCOMPARE(dialog.item().Poradi, 4);
    // The dialog keeps the item's position (4) and its kind: a heading, not a text item.
    QVERIFY(dialog.item().Nadpisova && !dialog.item().Textova);

    // Editing a text item also clears its numbers and its lock.
    OfferItem text;
    text.Textova = true;
    text.Popis = QStringLiteral("Poznámka");
    text.IgnorHr = true;
    text.ProdCena = 12;
    TextItemDialog textDialog(f->prompter, text);
    QCOMPARE(textDialog.windowTitle(), QStringLiteral("Textová položka"));
    textDialog.accept();
    // The lock flag and the price are cleared when the dialog is accepted, so a text item carries
    // no numbers.
    QVERIFY(!textDialog.item().IgnorHr);
    QCOMPARE(textDialog.item().ProdCena, 0.0);
}

void TestOfferItemsUi::textItemNeverCut_data()
{
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("counter");
    QTest::addColumn<bool>("accepted");
    // 50 is the description column width (kPopisWidth). Typing 55 characters keeps 50; "likvidace"
    // has 9, leaving 41; 40 plus a 10-character paste fills the field exactly.
    const QString a50(50, QLatin1Char('a')), b40(40, QLatin1Char('b')), c60(60, QLatin1Char('c'));
    QTest::newRow("typing stops at the width") << "" << QString(55, QLatin1Char('a')) << "" << a50
                                               << "nevejde se: nejvýše 50 znaků" << true;
    QTest::newRow("typed to the width") << "" << a50 << "" << a50 << "zbývá znaků: 0" << true;
    QTest::newRow("room left") << "" << "likvidace" << "" << "likvidace" << "zbývá znaků: 41" << true;
    QTest::newRow("paste that fits") << b40 << "" << "0123456789" << b40 + "0123456789" << "zbývá znaků: 0"
                                     << true;
    // A 12-character paste onto 40 characters would overflow, so it is refused whole and the text
    // is left unchanged, not cut.
    QTest::newRow("paste that does not fit is refused whole")
        << b40 << "" << "0123456789AB" << b40 << "nevejde se: nejvýše 50 znaků" << true;
    // A 60-character text stored earlier is shown whole, with its excess of 10 counted; accept is
    // refused until the text is shortened.
    QTest::newRow("older longer text shown whole, refused")
        << c60 << "" << "" << c60 << "o 10 znaků delší, než se uloží" << false;
}

// A text item's text never loses characters unseen: input stops at the column's width with the
// remaining count beside it, and a longer text must be shortened before it is kept.
void TestOfferItemsUi::textItemNeverCut()
{
    QFETCH(QString, initial);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, text);
    QFETCH(QString, counter);
    QFETCH(bool, accepted);
    // Every row runs for both a text item and a heading, which share the same width limit.
    for (const bool heading : {false, true}) {
        OfferItem item;
        item.Textova = !heading;
        item.Nadpisova = heading;
        item.Popis = initial;
        TextItemDialog dialog(f->prompter, item);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("Popis"));
        edit->setFocus();
        // Moves the cursor to the end without selecting, so typing and pasting append to the
        // initial text.
        edit->end(false);
        QTest::keyClicks(edit, typed);
        if (!pasted.isEmpty()) {
            QApplication::clipboard()->setText(pasted);
            // Ctrl+V pastes through the edit's own paste handling, where the width check applies.
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(edit->text(), text);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("PopisCounter"))->text(), counter);
        dialog.accept();
        QCOMPARE(dialog.result() == QDialog::Accepted, accepted);
        if (accepted)
            QCOMPARE(dialog.item().Popis, text);
        else
            QCOMPARE(f->prompter.last(),
                     TextLimit::tooLongText(heading ? QStringLiteral("Nadpis") : QStringLiteral("Popis položky"),
                                            kPopisWidth));
    }
}

// Scrolled to the right, the grid still shows the markers and the description at its left edge,
// and its last column can be reached.
void TestOfferItemsUi::gridKeepsMarkersAndDescriptionInPlace()
{
    Offer offer = *loadOffer(f->session.company, 1);
    OfferItemsView view(f->session, offer);
    view.resize(640, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    QTableView *grid = view.grid();
    // The frozen view is a second table laid over the grid's left edge that shows only the kept
    // leading columns.
    QTableView *frozen = view.frozenColumns()->frozenView();
    QVERIFY(frozen->isVisible());
    const QHeaderView *header = grid->horizontalHeader();
    const QAbstractItemModel *model = grid->model();
    QStringList kept;
    int width = 0;
    // Collects the columns the frozen view keeps and adds up their widths from the main grid's
    // header; the frozen view must be exactly that wide.
    for (int column = 0; column < model->columnCount(); ++column)
        if (!frozen->horizontalHeader()->isSectionHidden(column)) {
            kept << model->headerData(column, Qt::Horizontal).toString();
            width += header->sectionSize(column);
        }
    QCOMPARE(kept, (QStringList{"C", "N", "I", "Popis"}));
    QCOMPARE(frozen->width(), width);

    grid->horizontalScrollBar()->setValue(grid->horizontalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(grid->horizontalScrollBar()->maximum() > 0);
    // The description of the second row still under the left edge, on the frozen view.
    const int popis = model->headerData(3, Qt::Horizontal).toString() == "Popis" ? 3 : header->logicalIndex(3);
    // Probes 10 px left of the frozen view's right edge and 2 px into the second row, a point
    // inside the description column.
    const QModelIndex shown = frozen->indexAt(QPoint(width - 10, frozen->rowViewportPosition(1) + 2));
    QCOMPARE(shown.column(), popis);
    QCOMPARE(shown.data().toString(), offer.items[1].Popis);
    // The last column is whole in view.
    int last = -1;
    // Walks visual positions from the right until it finds the last column that is not hidden, and
    // takes its logical index.
    for (int visual = header->count() - 1; visual >= 0 && last < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            last = header->logicalIndex(visual);
    QVERIFY(grid->columnViewportPosition(last) + header->sectionSize(last) <= grid->viewport()->width());
    // Scrolled fully right, the last column ends inside the viewport and starts to the right of
    // the frozen columns, so it is not covered.
    QVERIFY(grid->columnViewportPosition(last) >= width);

    // Rows follow the grid when it scrolls down.
    grid->verticalScrollBar()->setValue(5);
    QCoreApplication::processEvents();
    // Vertical scrolling is mirrored: the frozen view's scroll bar follows the grid's value.
    QCOMPARE(frozen->verticalScrollBar()->value(), 5);
}

void TestOfferItemsUi::gridMarkersMarksAndFooter()
{
    // The footer is hidden while this setting is off; ticking the check box turns the setting on
    // and shows the footer.
    f->session.userSettings.soucetOznRozpis = false;
    Offer offer = *loadOffer(f->session.company, 3);
    OfferItemsView view(f->session, offer);
    view.resize(1300, 500);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QHeaderView *header = view.grid()->horizontalHeader();
    QStringList first;
    for (int v = 0; v < 4; ++v)
        first << view.grid()->model()->headerData(header->logicalIndex(v), Qt::Horizontal).toString();
    QCOMPARE(first, (QStringList{"C", "N", "I", "Popis"}));

    // Marking through the grid menu; the footer shows the marked sums while "součet ozn." is ticked.
    GridFooter *footer = view.footer();
    QVERIFY(!footer->isVisible());
    view.findChild<QCheckBox *>()->click();
    QVERIFY(f->session.userSettings.soucetOznRozpis);
    QVERIFY(footer->isVisible());
    QCOMPARE(footer->text("PCSDPHPOL"), QStringLiteral("0,00 "));
    view.setCurrentIndex(2);
    QTest::keyClick(view.grid(), Qt::Key_Insert);  // marks and moves on
    QTest::keyClick(view.grid(), Qt::Key_Insert);
    QVERIFY(offer.items[2].marked && offer.items[3].marked);
    QCOMPARE(view.currentIndex(), 4);
    // The footer shows the gross total of items 2 and 3 only, the marked ones.
    QCOMPARE(plain(footer->text("PCSDPHPOL")), QStringLiteral("48 048,00 "));
    QLabel *marked = nullptr;
    for (QLabel *l : view.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral(" Označeno")))
            marked = l;
    QVERIFY(marked && marked->isVisible());
    // Shows 2 marked out of all 10 items; UnmarkAll hides the label and sets the sum back to zero.
    QCOMPARE(marked->text(), QStringLiteral(" Označeno 2 z 10 "));
    view.action(OfferItemsView::Command::UnmarkAll)->trigger();
    QVERIFY(!marked->isVisible());
    QCOMPARE(footer->text("PCSDPHPOL"), QStringLiteral("0,00 "));

    // Locks: the current item when none is marked; heading items never.
    QSignalSpy changed(&view, &OfferItemsView::changed);
    view.setCurrentIndex(1);
    view.action(OfferItemsView::Command::Lock)->trigger();
    // Item 1 is a heading, so Lock leaves it unlocked; item 2 is locked, and item 3 stays as it
    // was.
    QVERIFY(!offer.items[1].IgnorHr);
    view.setCurrentIndex(2);
    view.action(OfferItemsView::Command::Lock)->trigger();
    QVERIFY(offer.items[2].IgnorHr);
    QVERIFY(!offer.items[3].IgnorHr);
    view.action(OfferItemsView::Command::LockAll)->trigger();
    // After LockAll each item is locked exactly when isOrdinary holds for it.
    for (const OfferItem &item : offer.items)
        QCOMPARE(item.IgnorHr, item.isOrdinary());
    QVERIFY(changed.count() >= 3);
    const QModelIndex lockCell = view.grid()->model()->index(2, 2);
    // The lock column (column 2) shows an icon for the locked row 2.
    QVERIFY(!view.grid()->model()->data(lockCell, Qt::DecorationRole).isNull());
}

void TestOfferItemsUi::gridCommandsKeepPositions()
{
    Offer offer = *loadOffer(f->session.company, 3);
    OfferItemsView view(f->session, offer);
    view.show();
    QSignalSpy changed(&view, &OfferItemsView::changed);
    const QString first = offer.items[0].Popis;

    // Moving the first item up does nothing; moving down exchanges positions.
    view.setCurrentIndex(0);
    view.action(OfferItemsView::Command::MoveUp)->trigger();
    // Moving the first item up changes nothing and emits no change signal.
    QCOMPARE(changed.count(), 0);
    view.action(OfferItemsView::Command::MoveDown)->trigger();
    QCOMPARE(offer.items[1].Popis, first);
    // Moving down swaps positions: the first item now has order 2, and the current row follows it.
    QCOMPARE(offer.items[1].Poradi, 2);
    QCOMPARE(view.currentIndex(), 1);
    view.setCurrentIndex(int(offer.items.size()) - 1);
    view.action(OfferItemsView::Command::MoveDown)->trigger();
    // The last item cannot move down, so the change count stays 1.
    QCOMPARE(changed.count(), 1);

    // Delete leaves a gap; the next card closing renumbers.
    view.setCurrentIndex(3);
    view.action(OfferItemsView::Command::Delete)->trigger();
    QCOMPARE(offer.items.size(), 9);
    // Delete leaves 9 items and does not renumber, so the item now at index 3 still has order 5.
    QCOMPARE(offer.items[3].Poradi, 5);
    onDialog<TextItemDialog>([](TextItemDialog *d) {
        d->findChild<QLineEdit *>()->setText(QStringLiteral("Vložený text"));
        d->accept();
    }, [&] { view.action(OfferItemsView::Command::AddText)->trigger(); });
    // The text item is inserted after current row 3, becomes current, and closing its dialog
    // renumbers every item to 1..n.
    QCOMPARE(offer.items[4].Popis, QStringLiteral("Vložený text"));  // after the current item
    QCOMPARE(view.currentIndex(), 4);
    for (int i = 0; i < offer.items.size(); ++i)
        QCOMPARE(offer.items[i].Poradi, i + 1);

    // A copy is edited on the card and added after the current item; OK resets the total rounding.
    offer.header.NabZaok = false;
    f->session.settings.zaokrouhlitCelkem = true;
    view.setCurrentIndex(2);
    onDialog<OfferItemCard>([](OfferItemCard *d) { d->accept(); },
                            [&] { view.action(OfferItemsView::Command::Copy)->trigger(); });
    // The copy is inserted after row 2 (11 items now), carries the same description and gets
    // LockID −1. Accepting the card switches total rounding back on because the settings ask for
    // it.
    QCOMPARE(offer.items.size(), 11);
    QCOMPARE(offer.items[3].Popis, offer.items[2].Popis);
    QCOMPARE(offer.items[3].LockID, -1);
    QVERIFY(offer.header.NabZaok);

    // A new free item: the offer's base rate, quantity 1.
    onDialog<OfferItemCard>([](OfferItemCard *d) {
        d->findChildren<QLineEdit *>().first()->setText(QStringLiteral("Doprava"));
        d->accept();
    }, [&] { view.action(OfferItemsView::Command::Add)->trigger(); });
    const OfferItem &added = offer.items[view.currentIndex()];
    QCOMPARE(added.Popis, QStringLiteral("Doprava"));
    // A new free item takes the offer's base rate (21) and quantity 1, and has no price-list card.
    QCOMPARE(added.SazbaDPH, 21.0);
    QCOMPARE(added.PocetMJ, 1.0);
    QVERIFY(!added.isPriceListItem());
}

void TestOfferItemsUi::gridSortAsksAboutHeadings()
{
    Offer offer = *loadOffer(f->session.company, 3);
    OfferItemsView view(f->session, offer);
    view.resize(1300, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QStringList before = [&] {
        QStringList out;
        for (const OfferItem &i : offer.items)
            out << i.Popis;
        return out;
    }();
    QHeaderView *header = view.grid()->horizontalHeader();
    int popis = -1;
    for (int c = 0; c < header->count(); ++c)
        if (view.grid()->model()->headerData(c, Qt::Horizontal).toString() == QStringLiteral("Popis"))
            popis = c;
    // The click point lies 5 px into the description header section, at half the header's height.
    const QPoint title(header->sectionViewportPosition(popis) + 5, header->height() / 2);

    f->prompter.answers = {false};
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    // The offer has heading items, so sorting asks first; with No the order is left alone.
    QVERIFY(f->prompter.last().startsWith(QStringLiteral("Doklad obsahuje tzv. nadpisové položky")));
    QCOMPARE(offer.items[0].Popis, before[0]);

    f->prompter.answers = {true};
    view.setCurrentIndex(4);
    const QString current = offer.items[4].Popis;
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title);
    QCOMPARE(offer.items[0].Popis, QStringLiteral("Instalatérské práce, hodinová sazba"));
    // With Yes the items are sorted by description, the same item stays current, and the order
    // numbers are rewritten as 1..n.
    QCOMPARE(offer.items[view.currentIndex()].Popis, current);
    for (int i = 0; i < offer.items.size(); ++i)
        QCOMPARE(offer.items[i].Poradi, i + 1);
}

void TestOfferItemsUi::gridSearchAndEmptyOffer()
{
    Offer offer = *loadOffer(f->session.company, 1);
    OfferItemsView view(f->session, offer);
    view.show();
    view.setCurrentIndex(0);
    view.grid()->setFocus();
    // Typing a letter while the grid has focus opens the search field with that letter; "anov"
    // then extends the search to "Vanov", which moves to the matching item.
    QTest::keyClick(view.grid(), Qt::Key_V, Qt::NoModifier);  // typing opens the search field
    auto *search = view.findChild<QLineEdit *>();
    QVERIFY(search->isVisible());
    QTest::keyClicks(search, "anov");
    QCOMPARE(offer.items[view.currentIndex()].Popis, QStringLiteral("Vanový sifon s napouštěním"));
    QTest::keyClick(search, Qt::Key_Tab);
    // Tab closes the search field.
    QVERIFY(!search->isVisible());

    Offer empty;
    OfferItemsView emptyView(f->session, empty);
    emptyView.show();
    // An empty offer shows the second page of the stack; with no current item, Edit and Delete are
    // disabled, while Add stays available.
    QCOMPARE(emptyView.findChild<QStackedWidget *>()->currentIndex(), 1);
    QVERIFY(!emptyView.action(OfferItemsView::Command::Edit)->isEnabled());
    QVERIFY(!emptyView.action(OfferItemsView::Command::Delete)->isEnabled());
    QVERIFY(emptyView.action(OfferItemsView::Command::Add)->isEnabled());
}

// A price-list item added without its card takes the price of the offer level, found without
// regard to case: the demonstration offer's first item is exactly that.
void TestOfferItemsUi::priceListItemAtTheOfferLevel()
{
    const OfferItem stored = loadOffer(f->session.company, 1)->items[1];
    Offer offer;
    offer.header.SazDPHZakl = 21;
    OfferItemsView view(f->session, offer);
    // The level is given in lower case; it matches the VO level without regard to case and is
    // stored on the item exactly as given.
    view.setPriceLevel(QStringLiteral("vo"));
    QVERIFY(view.addPriceListItem(70, false));
    // An unknown card number returns false and adds nothing, so only one item is added.
    QVERIFY(!view.addPriceListItem(99999, false));
    QCOMPARE(offer.items.size(), 1);
    const OfferItem &item = offer.items[0];
    QCOMPARE(item.CisloKarty, qint64(70));
    QCOMPARE(item.ProdCena, stored.ProdCena);
    QCOMPARE(item.SDPH, stored.SDPH);
    QCOMPARE(item.Zaok, stored.Zaok);
    QCOMPARE(item.PCBDPHMJ, stored.PCBDPHMJ);
    QCOMPARE(item.Marze, stored.Marze);
    QCOMPARE(item.CenHladina, QStringLiteral("vo"));
    QCOMPARE(item.PocetMJ, 1.0);
    // The added item matches the stored demonstration item's prices, with quantity 1 and order 1.
    QCOMPARE(item.Poradi, 1);
}

void TestOfferItemsUi::vatRatesDialogSetsCurrentRates()
{
    Offer offer = *loadOffer(f->session.company, 3);
    f->session.settings.snizenaSazbaDph = 10;
    const double gross = offer.items[8].PCSDPHPOL;  // a work item at the reduced rate 12
    VatRatesDialog dialog(f->session, offer);
    QLabel *note = nullptr;
    for (QLabel *l : dialog.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("Upozornění")))
            note = l;
    // The warning shows because the offer's reduced rate (12) differs from the current setting
    // (10).
    QVERIFY(note && !note->isHidden());
    QPushButton *setCurrent = nullptr;
    for (QPushButton *b : dialog.findChildren<QPushButton *>())
        if (b->text() == QStringLiteral("Nastavit aktuální"))
            setCurrent = b;
    QVERIFY(setCurrent->isDefault());
    setCurrent->click();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(offer.header.SazDPHSniz, 10.0);
    QCOMPARE(offer.items[8].SazbaDPH, 10.0);
    QCOMPARE(offer.items[8].PCBDPHPOL, 7200.0);  // the net price is kept
    // The net price of 7 200 is kept and the gross is recomputed at the new rate: 7 200 × 1.10 = 7
    // 920, lower than before at 12 %.
    QCOMPARE(offer.items[8].PCSDPHPOL, 7920.0);
    QVERIFY(offer.items[8].PCSDPHPOL < gross);

    // Once the rates match the settings, a new dialog hides the warning.
    VatRatesDialog same(f->session, offer);
    for (QLabel *l : same.findChildren<QLabel *>())
        if (l->text().startsWith(QStringLiteral("Upozornění")))
            QVERIFY(l->isHidden());
}

void TestOfferItemsUi::totalsPanelAndHarnessFollowChanges()
{
    OfferItemsHarness harness(f->session, 3);
    harness.show();
    OfferTotalsPanel *panel = harness.totals();
    QCOMPARE(plain(panel->valueText("Celkem s DPH po zaokrouhlení")), QStringLiteral("90 012,00 Kč"));
    QCOMPARE(plain(panel->valueText("Celkem bez DPH")), QStringLiteral("75 158,00 Kč"));
    QPushButton *discount = nullptr;
    for (QPushButton *b : harness.findChildren<QPushButton *>())
        if (b->text().startsWith(QStringLiteral("Sleva")))
            discount = b;
    // "Sleva !" marks that the offer contains discounted items.
    QCOMPARE(discount->text(), QStringLiteral("Sleva !"));
    QVERIFY(panel->findChild<QTableWidget *>()->isVisible());

    // Deleting every discounted item hides the discount panel; the totals follow every change.
    Offer &offer = harness.offer();
    // Deletes from the end, so the indices of the items not yet visited stay valid.
    for (int i = int(offer.items.size()) - 1; i >= 0; --i) {
        if (offer.items[i].Sleva != 0) {
            harness.items()->setCurrentIndex(i);
            harness.items()->action(OfferItemsView::Command::Delete)->trigger();
        }
    }
    QVERIFY(harness.isModified());
    QCOMPARE(discount->text(), QStringLiteral("Sleva"));
    // Only the undiscounted items remain, with a net total of 17 718, and the discount caption
    // loses its mark.
    QCOMPARE(plain(panel->valueText("Celkem bez DPH")), QStringLiteral("17 718,00 Kč"));
    bool discountPanelShown = false;
    for (QLabel *l : panel->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Před slevou"))
            discountPanelShown = l->isVisible();
    QVERIFY(!discountPanelShown);

    QVERIFY(harness.save());
    QCOMPARE(f->value("SELECT CelkemBDPH FROM Nabidky WHERE ID = 3").toDouble(), 17718.0);
    // The save stores the new total and the 6 remaining items.
    QCOMPARE(f->value("SELECT count(*) FROM NabPolozky WHERE CisloNab = 3").toInt(), 6);

    // Purchase total and profit only while purchase prices are shown.
    f->session.showPurchasePrices = false;
    // Recomputes the totals with purchase prices hidden; the profit label must no longer be
    // visible.
    panel->setTotals(computeTotals(offer.items, true, true), QStringLiteral("Kč"), false);
    for (QLabel *l : panel->findChildren<QLabel *>())
        if (l->text() == QStringLiteral("Celkový zisk"))
            QVERIFY(!l->isVisible());
}

QTEST_MAIN(TestOfferItemsUi)
#include "tst_offeritemsui.moc"
