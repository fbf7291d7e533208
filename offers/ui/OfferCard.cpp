/*
 * The modal offer card. The constructor builds every widget once around a fresh newOffer, and
 * prepare() must be called before exec() to check rights, lock and load the offer, copy it, or
 * fill a new one from the default template. The editable state lives in m_offer: loadFields copies
 * it into the widgets and collectFields copies it back, while m_loading keeps fills done by the
 * code from setting m_modified. Item changes come from OfferItemsView and end in itemsChanged,
 * which recomputes the totals panel. accept() commits the dates and then checks and stores the
 * offer; done() releases the record lock and saves the window geometry.
 */
#include "offers/ui/OfferCard.h"

#include "addressbook/ui/AddressBookWindows.h"
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/history/ui/HistoryViewer.h"
#include "core/settings/Settings.h"
#include "core/settings/ui/WindowGeometry.h"
#include "core/users/Users.h"
#include "import/ui/ItemsFileDialog.h"
#include "offers/BulkOperations.h"
#include "offers/ItemList.h"
#include "offers/KeyFileItems.h"
#include "offers/OfferList.h"
#include "offers/OfferTotals.h"
#include "offers/PriceListSource.h"
#include "offers/Templates.h"
#include "offers/ui/Calculator.h"
#include "offers/ui/DateField.h"
#include "offers/ui/IdentifierBreakdownDialog.h"
#include "offers/ui/OfferItemsView.h"
#include "offers/ui/OfferLinkDialog.h"
#include "offers/ui/OfferTotalsPanel.h"
#include "offers/ui/RichTextEdit.h"
#include "offers/ui/TemplateList.h"
#include "offers/ui/VatRatesDialog.h"
#include "offers/ui/WantedTotalDialog.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/IdentifierEditor.h"
#include "pricelist/ui/PriceLevelList.h"
#include "pricelist/ui/PriceListWindow.h"

#include <QAction>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QScreen>
#include <QVBoxLayout>

using namespace offers;

namespace {

// The maximum length is the width of the matching header column.
QLineEdit *lineEdit(int width, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setMaxLength(width);
    return e;
}

// An editable combo with NoInsert keeps typed text as the value without adding it to the list. The
// length is capped at kMethodWidth, and collectFields truncates to the same width again.
QComboBox *methodCombo(const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    c->lineEdit()->setMaxLength(kMethodWidth);
    return c;
}

// Side buttons take no focus, so Tab moves only between the data fields.
QToolButton *sideButton(const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Turns a packed RGB value into the "#rrggbb" form used in the style sheets below.
QString colourName(unsigned rgb) { return QColor(QRgb(rgb)).name(); }

} // namespace

OfferCard::OfferCard(Session &s, QWidget *parent) : QDialog(parent), m_s(s)
{
    setObjectName(QStringLiteral("TfrmNabidkaKart"));
    setWindowTitle(QStringLiteral("Karta nabídky"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // A fresh offer exists before build() hands m_offer to OfferItemsView; prepare() later
    // replaces it.
    m_offer = newOffer(s);
    build();
    const QRect screenArea = screen()->availableGeometry();  // fits a 1366×768 laptop screen too
    // 1200×860, capped to the available screen area minus a margin. A saved geometry, when there
    // is one, is applied over it.
    resize(qMin(1200, screenArea.width() - 16), qMin(860, screenArea.height() - 40));
    applyWindowGeometry(this, s.windowGeometry[size_t(AppWindow::OfferCard)]);
}

OfferCard::~OfferCard() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void OfferCard::build()
{
    // Tool bar.
    auto *tools = new QHBoxLayout;
    // Each tool button may get a shortcut that clicks it. No focus and no auto-default keep Enter
    // from triggering any of them.
    const auto toolButton = [&](const QString &text, const QString &tip, const QKeySequence &key, auto action) {
        auto *b = new QPushButton(text, this);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        if (!key.isEmpty())
            connect(new QShortcut(key, this), &QShortcut::activated, b, &QPushButton::click);
        connect(b, &QPushButton::clicked, this, action);
        tools->addWidget(b);
        return b;
    };
    // OK and Storno go through the overridden accept() and reject(), so the checks and the leave
    // question apply.
    m_ok = toolButton(QStringLiteral("OK"), QStringLiteral("Uložit nabídku (Shift+F12)"), QKeySequence(Qt::SHIFT | Qt::Key_F12),
                      [this] { accept(); });
    toolButton(QStringLiteral("Storno"), QStringLiteral("Zavřít bez uložení (Esc)"), {}, [this] { reject(); });
    toolButton(QStringLiteral("Šablony"), QStringLiteral("Šablony textů (Alt+S)"), QKeySequence(Qt::ALT | Qt::Key_S),
               [this] { chooseTemplate(); });
    toolButton(QStringLiteral("Kalkulačka"), QString(), {}, [this] { startCalculator(m_s.prompter); });
    toolButton(QStringLiteral("Rozpis identifikátorů"), QStringLiteral("Cenový rozpis identifikátorů (F3)"),
               QKeySequence(Qt::Key_F3), [this] { showBreakdown(); });
    toolButton(QStringLiteral("DPH"), QStringLiteral("Sazby DPH"), {}, [this] { editVatRates(); });
    toolButton(QStringLiteral("Historie akcí"), QString(), {}, [this] { showHistory(); });
    tools->addStretch();

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildHeaderPage(), QStringLiteral("Hlavička dokladu"));
    m_textPred = new RichTextEdit(this);
    m_textZa = new RichTextEdit(this);
    m_tabs->addTab(m_textPred, QStringLiteral("Text před položkami"));
    m_tabs->addTab(m_textZa, QStringLiteral("Text za položkami"));
    m_poznamka = new QPlainTextEdit(this);
    m_tabs->addTab(m_poznamka, QStringLiteral("Poznámka"));
    m_tabs->addTab(buildLinksPage(), QStringLiteral("Dokumenty"));
    // The tabs are held to their size-hint height, so the splitter with the items gets all the
    // remaining height.
    m_tabs->setMaximumHeight(m_tabs->sizeHint().height());
    for (RichTextEdit *t : {m_textPred, m_textZa})
        connect(t, &RichTextEdit::changed, this, &OfferCard::modified);
    connect(m_poznamka, &QPlainTextEdit::textChanged, this, &OfferCard::modified);

    // Items and their commands.
    m_items = new OfferItemsView(m_s, m_offer, this);
    // editIdentifiers gives nullopt on cancel. identif is overwritten, and true returned, only
    // when an edited value comes back.
    m_items->setIdentifierEditor([this](QString &identif, QWidget *parent) {
        const std::optional<QString> edited = editIdentifiers(m_s, identif, parent);
        if (edited)
            identif = *edited;
        return edited.has_value();
    });
    connect(m_items, &OfferItemsView::changed, this, &OfferCard::itemsChanged);
    connect(m_items, &OfferItemsView::priceListPickRequested, this, &OfferCard::pickFromPriceList);
    auto *itemBar = new QHBoxLayout;
    using C = OfferItemsView::Command;
    // The buttons share the view's own actions, so their enabled state and shortcuts follow
    // OfferItemsView.
    for (C c : {C::Add, C::AddFromPriceList, C::Edit, C::Delete, C::AddHeading, C::AddText, C::Copy}) {
        auto *b = new QToolButton(this);
        b->setDefaultAction(m_items->action(c));
        b->setFocusPolicy(Qt::NoFocus);
        itemBar->addWidget(b);
    }
    itemBar->addStretch();
    m_totals = new OfferTotalsPanel(this);

    // The items get the room: the heading sums and totals below start as tall as the totals and
    // grow only when the user drags the splitter; the totals never leave the window.
    auto *itemsArea = new QWidget(this);
    auto *itemsLayout = new QVBoxLayout(itemsArea);
    itemsLayout->setContentsMargins(0, 0, 0, 0);
    itemsLayout->setSpacing(2);
    itemsLayout->addWidget(m_items, 1);
    itemsLayout->addLayout(itemBar);
    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(itemsArea);
    m_splitter->addWidget(m_totals);
    // Only the items area grows when the window is resized; the totals keep their height.
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    tools->setSpacing(4);
    layout->addLayout(tools);
    layout->addWidget(m_tabs);
    layout->addWidget(buildLevelStrip());
    layout->addWidget(m_splitter, 1);

    // The same Ctrl+Q toggle as in the breakdown dialog. It re-shows the items and totals only
    // when the toggle reports a change.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q), this), &QShortcut::activated, this, [this] {
        if (togglePurchasePrices(m_s))
            applyPurchasePrices();
    });
}

QWidget *OfferCard::buildHeaderPage()
{
    auto *page = new QWidget(this);
    m_doklad = lineEdit(kDokladWidth, page);
    m_clearNumber = sideButton(QStringLiteral("x"), QStringLiteral("Zrušení čísla dokladu"), page);
    connect(m_clearNumber, &QToolButton::clicked, this, &OfferCard::clearNumber);
    m_popis = lineEdit(kPopisWidth, page);
    m_platba = methodCombo(paymentMethods(), page);
    m_doprava = methodCombo(deliveryMethods(), page);
    m_stav = new QComboBox(page);
    // The combo index is the state number; loadFields clamps IDStav into this range.
    for (int i = 0; i < kStateCount; ++i) {
        m_stav->addItem(stateText(i));
        m_stav->setItemData(i, QColor(QRgb(stateListColour(i))), Qt::ForegroundRole);
    }
    m_stavMarker = new QLabel(page);
    m_stavMarker->setFixedSize(16, 16);
    m_nadpis = lineEdit(kPopisWidth, page);

    // Named by their columns, for tests.
    m_doklad->setObjectName(QStringLiteral("Doklad"));
    m_popis->setObjectName(QStringLiteral("Popis"));
    m_stav->setObjectName(QStringLiteral("IDStav"));
    m_nadpis->setObjectName(QStringLiteral("Nadpis"));

    auto *numberRow = new QHBoxLayout;
    numberRow->addWidget(m_doklad);
    numberRow->addWidget(m_clearNumber);
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(m_stav, 1);
    stateRow->addWidget(m_stavMarker);
    // Long state texts and pick lists must not widen the header beyond a small screen.
    for (QComboBox *c : {m_stav, m_platba, m_doprava}) {
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        c->setMinimumContentsLength(14);
    }
    auto *main = new QFormLayout;
    main->setVerticalSpacing(3);
    main->addRow(QStringLiteral("Číslo dokladu"), numberRow);
    main->addRow(QStringLiteral("Interní popis"), m_popis);
    main->addRow(QStringLiteral("Způsob platby"), m_platba);
    main->addRow(QStringLiteral("Doprava"), m_doprava);
    main->addRow(QStringLiteral("Stav nabídky"), stateRow);
    main->addRow(QStringLiteral("Nadpis dokladu"), m_nadpis);

    auto *dates = new QGroupBox(QStringLiteral("Datum"), page);
    m_vystaveni = new DateField(m_s.prompter, dates);
    m_platnost = new DateField(m_s.prompter, dates);
    m_vyrizeni = new DateField(m_s.prompter, dates);
    m_platnost->setObjectName(QStringLiteral("DatPlatnosti"));
    m_vyrizeni->setObjectName(QStringLiteral("DatVyrizeni"));
    auto *dateForm = new QFormLayout(dates);
    dateForm->setVerticalSpacing(3);
    dateForm->setContentsMargins(6, 4, 6, 4);
    dateForm->addRow(QStringLiteral("Vystavení"), m_vystaveni);
    dateForm->addRow(QStringLiteral("Platnost do"), m_platnost);
    dateForm->addRow(QStringLiteral("Vyřízení (zamítnutí)"), m_vyrizeni);

    auto *customer = new QGroupBox(QStringLiteral("Odběratel"), page);
    m_adrNazev = lineEdit(kPopisWidth, customer);
    m_adrUlice = lineEdit(30, customer);
    m_adrPsc = lineEdit(10, customer);
    m_adrPsc->setMaximumWidth(80);
    m_adrMisto = lineEdit(40, customer);
    m_adrKontakt = lineEdit(85, customer);
    m_adrICO = lineEdit(10, customer);
    m_adrDIC = lineEdit(20, customer);
    m_adrNazev->setObjectName(QStringLiteral("AdrNazev"));
    m_adrICO->setObjectName(QStringLiteral("AdrICO"));
    m_customerButton = sideButton(QStringLiteral("..."), QStringLiteral("Výběr firmy z adresáře (Alt+A)"), customer);
    m_customerShow = sideButton(QStringLiteral("#"), QStringLiteral("Zobrazit firmu z adresáře"), customer);
    connect(m_customerButton, &QToolButton::clicked, this, &OfferCard::chooseCustomer);
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_A), this), &QShortcut::activated, this,
            &OfferCard::chooseCustomer);
    // AdrCislo is read at click time, so the button always shows the currently linked company.
    connect(m_customerShow, &QToolButton::clicked, this,
            [this] { showCompanyDetail(m_s, m_offer.header.AdrCislo, this); });
    // The customer stays readable on a small screen: the name and the numbers keep their width.
    const QFontMetrics metrics(m_adrNazev->font());
    // All four minimum widths are measured with the name field's font; each is a sample text plus
    // a few pixels for the frame.
    m_adrNazev->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("Stavby Hrubeš & Kolář s.r.o.")) + 12);
    m_adrICO->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("00000000")) + 14);
    m_adrDIC->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("CZ0000000000")) + 14);
    m_adrPsc->setMinimumWidth(metrics.horizontalAdvance(QStringLiteral("000 00")) + 14);
    auto *customerGrid = new QGridLayout(customer);
    customerGrid->setVerticalSpacing(3);
    customerGrid->setContentsMargins(6, 4, 6, 4);
    customerGrid->addWidget(new QLabel(QStringLiteral("Název firmy"), customer), 0, 0);
    customerGrid->addWidget(m_adrNazev, 0, 1, 1, 3);
    customerGrid->addWidget(m_customerButton, 0, 4);
    customerGrid->addWidget(m_customerShow, 0, 5);
    customerGrid->addWidget(new QLabel(QStringLiteral("Ulice"), customer), 1, 0);
    customerGrid->addWidget(m_adrUlice, 1, 1, 1, 3);
    customerGrid->addWidget(new QLabel(QStringLiteral("PSČ, místo"), customer), 2, 0);
    customerGrid->addWidget(m_adrPsc, 2, 1);
    customerGrid->addWidget(m_adrMisto, 2, 2, 1, 2);
    customerGrid->addWidget(new QLabel(QStringLiteral("Kontaktní osoba"), customer), 3, 0);
    customerGrid->addWidget(m_adrKontakt, 3, 1, 1, 3);
    customerGrid->addWidget(new QLabel(QStringLiteral("IČ"), customer), 4, 0);
    customerGrid->addWidget(m_adrICO, 4, 1);
    customerGrid->addWidget(new QLabel(QStringLiteral("DIČ"), customer), 4, 2, Qt::AlignRight);
    customerGrid->addWidget(m_adrDIC, 4, 3);

    auto *layout = new QHBoxLayout(page);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addLayout(main, 3);
    layout->addWidget(dates, 0, Qt::AlignTop);
    layout->addWidget(customer, 4);

    // textEdited and activated fire only on user input, not on setText, so the code's own fills
    // never mark the card modified through them.
    for (QLineEdit *e : {m_doklad, m_popis, m_nadpis, m_adrNazev, m_adrUlice, m_adrPsc, m_adrMisto, m_adrKontakt,
                         m_adrICO, m_adrDIC, m_platba->lineEdit(), m_doprava->lineEdit()})
        connect(e, &QLineEdit::textEdited, this, &OfferCard::modified);
    for (QComboBox *c : {m_platba, m_doprava})
        connect(c, &QComboBox::activated, this, &OfferCard::modified);
    // dateChanged also fires on setValue, so these signals rely on the m_loading guard inside
    // modified().
    for (DateField *d : {m_vystaveni, m_platnost, m_vyrizeni})
        connect(d, &DateField::dateChanged, this, &OfferCard::modified);
    // currentIndexChanged also fires from loadFields. The state colours are redrawn every time,
    // and modified() ignores the call while loading.
    connect(m_stav, &QComboBox::currentIndexChanged, this, [this] {
        showState();
        modified();
    });
    return page;
}

QWidget *OfferCard::buildLinksPage()
{
    auto *page = new QWidget(this);
    m_links = new QTableWidget(0, 2, page);
    m_links->setHorizontalHeaderLabels({QStringLiteral("Popis"), QStringLiteral("Soubor")});
    m_links->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_links->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_links->setSelectionMode(QAbstractItemView::SingleSelection);
    m_links->verticalHeader()->hide();
    m_links->horizontalHeader()->setStretchLastSection(true);
    m_links->setColumnWidth(0, 260);
    // A double-click or Enter on a row opens the document.
    connect(m_links, &QTableWidget::activated, this, &OfferCard::openLink);
    auto *buttons = new QVBoxLayout;
    const auto button = [&](const QString &text, auto action) {
        auto *b = new QPushButton(text, page);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    // m_linkNeedsRows collects the buttons that need a link row; showLinks enables them only when
    // links exist. Přidat odkaz is always enabled.
    m_linkNeedsRows << button(QStringLiteral("Otevřít dokument"), &OfferCard::openLink);
    button(QStringLiteral("Přidat odkaz"), &OfferCard::addLink);
    m_linkNeedsRows << button(QStringLiteral("Opravit odkaz"), &OfferCard::editLink)
                    << button(QStringLiteral("Vyjmout odkaz"), &OfferCard::removeLink);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(m_links, 1);
    layout->addLayout(buttons);
    return page;
}

QWidget *OfferCard::buildLevelStrip()
{
    auto *strip = new QWidget(this);
    m_level = new QLineEdit(strip);
    // The level is shown only and changes only through the buttons next to it.
    m_level->setReadOnly(true);
    m_level->setFocusPolicy(Qt::NoFocus);
    m_level->setMaximumWidth(110);
    m_fromAddress = new QCheckBox(QStringLiteral("z adresy"), strip);
    m_levelChoose = sideButton(QStringLiteral("..."), QStringLiteral("Výběr cenové hladiny"), strip);
    m_levelClear = sideButton(QStringLiteral("x"), QStringLiteral("Zrušení cenové hladiny"), strip);
    // clicked rather than toggled, so the setChecked in showLevel does not call setFromAddress
    // again.
    connect(m_fromAddress, &QCheckBox::clicked, this, &OfferCard::setFromAddress);
    connect(m_levelChoose, &QToolButton::clicked, this, &OfferCard::chooseLevel);
    connect(m_levelClear, &QToolButton::clicked, this, &OfferCard::clearLevel);

    const auto bulkButton = [&](const QString &text, const QString &tip, Qt::Key key, BulkValueDialog::Kind kind) {
        auto *b = new QPushButton(text, strip);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, kind] { bulk(kind); });
        // F7, F5 and F6 work as shortcuts from anywhere in the card by clicking the matching
        // button.
        connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, b, &QPushButton::click);
        return b;
    };
    m_discount = bulkButton(QStringLiteral("Sleva"), QStringLiteral("Nastavit hromadně slevu na položky (F7)"), Qt::Key_F7,
                            BulkValueDialog::Kind::Sleva);
    QPushButton *margin = bulkButton(QStringLiteral("Marže"), QStringLiteral("Nastavit hromadně marži na položky (F5)"),
                                     Qt::Key_F5, BulkValueDialog::Kind::Marze);
    QPushButton *rabat = bulkButton(QStringLiteral("Rabat"), QStringLiteral("Nastavit hromadně rabat na položky (F6)"),
                                    Qt::Key_F6, BulkValueDialog::Kind::Rabat);

    auto *bulkMenu = new QMenu(this);
    // Uses m_items, so build() must create the items view before it calls buildLevelStrip().
    bulkMenu->addAction(m_items->action(OfferItemsView::Command::LockAll));
    bulkMenu->addAction(m_items->action(OfferItemsView::Command::UnlockAll));
    bulkMenu->addSeparator();
    bulkMenu->addAction(QStringLiteral("Nastavit na položky aktuální cenovou hladinu"), this,
                        &OfferCard::refreshAtOfferLevel);
    bulkMenu->addAction(QStringLiteral("Aktualizovat všechny ceny položek z ceníku"), this,
                        &OfferCard::refreshAllPrices);
    bulkMenu->addAction(QStringLiteral("Přidat položky z ceníku podle klíčů v souboru"), this,
                        &OfferCard::addItemsFromKeyFile);
    bulkMenu->addSeparator();
    // The VAT rate change has no button or shortcut; it is reached only from this menu.
    bulkMenu->addAction(QStringLiteral("Změnit na položkách % sazbu DPH"), this,
                        [this] { bulk(BulkValueDialog::Kind::SazbaDPH); });
    bulkMenu->addAction(QStringLiteral("Dopočítat slevu podle ručně zadané ceny celkem"), this,
                        &OfferCard::discountForTotal);
    auto *bulkButtonMenu = new QPushButton(QStringLiteral("Hromadné operace"), strip);
    bulkButtonMenu->setAutoDefault(false);
    bulkButtonMenu->setFocusPolicy(Qt::NoFocus);
    bulkButtonMenu->setMenu(bulkMenu);

    auto *layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Cenová hladina ceníku"), strip));
    layout->addWidget(m_level);
    layout->addWidget(m_fromAddress);
    layout->addWidget(m_levelChoose);
    layout->addWidget(m_levelClear);
    layout->addStretch();
    for (QPushButton *b : {m_discount, margin, rabat, bulkButtonMenu})
        layout->addWidget(b);
    return strip;
}

// ---------------------------------------------------------------------------------------------
// Opening

bool OfferCard::prepare(CardMode mode, qint64 id)
{
    m_mode = mode;
    // Edit needs the Open right, while New and Copy need Add. A user with read-only access still
    // opens the offer, after a notice.
    if (mode == CardMode::Edit) {
        if (!checkRight(m_s, Module::Nabidky, Access::Open))
            return false;
        if (m_s.user.readOnly(Module::Nabidky)) {
            m_s.prompter.information(kReadOnlyText);
            m_readOnly = true;
        }
    } else if (!checkRight(m_s, Module::Nabidky, Access::Add)) {
        return false;
    }

    // Whatever an earlier call left, each prepare starts from a fresh offer with an automatic
    // number.
    m_offer = newOffer(m_s);
    m_number = NumberState::Automatic;
    if (mode != CardMode::New) {
        if (mode == CardMode::Edit) {
            // A lock held elsewhere makes the card read-only; otherwise this card holds it. Taken
            // before the read, so the offer cannot be deleted between reading and locking.
            m_lock = RecordLock::forCard(m_s, kOfferTable, id, m_readOnly);
            // A null lock ends the opening without loading anything.
            if (!m_lock)
                return false;
        }
        std::optional<Offer> loaded;
        {
            // The progress message is scoped to the database read only.
            ProgressScope wait(m_s.progress, QStringLiteral("Načítám doklad\nprosím čekejte..."));
            loaded = loadOffer(m_s.company, id);
        }
        if (!loaded) {
            // The lock is released before the message when the offer is gone.
            m_lock.release();
            m_s.prompter.warning(kLostRecordText);
            return false;
        }
        if (mode == CardMode::Edit) {
            m_offer = *loaded;
            m_number = NumberState::Existing;
        } else {
            // Copy: copiedOffer is built from the loaded offer, and the number stays Automatic.
            m_offer = copiedOffer(m_s, *loaded);
        }
        // The customer's own price level is read for both Edit and Copy.
        m_customerLevel = customerLevel(m_s, m_offer.header.AdrCislo);
    } else if (const std::optional<OfferTemplate> t = findTemplate(m_s.company, m_s.userSettings.sablona)) {
        offers::applyTemplate(m_offer.header, *t);
    }
    renumber(m_offer.items);

    // Only for a copy whose rates differ from the current settings is the VAT rates dialog opened.
    if (mode == CardMode::Copy && ratesDiffer(m_offer.header, m_s.settings.sazbaDph, m_s.settings.snizenaSazbaDph))
        editOfferVatRates(m_s, m_offer, parentWidget());
    // A locked offer opens read-only with a message, but only when the card is not already
    // read-only, so at most one notice is shown.
    if (m_offer.header.Zamek && !m_readOnly) {
        m_s.prompter.information(kOfferLockedText);
        m_readOnly = true;
    }
    // Read-only cards also cannot be saved by the shortcut, because accept() returns early.
    m_ok->setEnabled(!m_readOnly);
    loadFields();
    m_items->itemsChanged();
    m_items->setCurrentIndex(0);
    recompute();
    // Cleared last, so any change reported while the card was being set up is forgotten.
    m_modified = false;
    return true;
}

void OfferCard::loadFields()
{
    // The guard covers the whole fill, since setValue and setCurrentIndex emit signals that are
    // connected to modified().
    m_loading = true;
    const OfferHeader &h = m_offer.header;
    showNumber();
    m_popis->setText(h.Popis);
    m_platba->setEditText(h.ZpPlatby);
    m_doprava->setEditText(h.Doprava);
    // An IDStav out of range shows as the nearest valid state.
    m_stav->setCurrentIndex(qBound(0, h.IDStav, kStateCount - 1));
    m_nadpis->setText(h.Nadpis);
    m_vystaveni->setValue(h.DatVystaveni);
    m_platnost->setValue(h.DatPlatnosti);
    m_vyrizeni->setValue(h.DatVyrizeni);
    showCustomer();
    m_textPred->setHtml(h.TextPred);
    m_textZa->setHtml(h.TextZa);
    m_poznamka->setPlainText(h.Poznamka);
    showLinks();
    showState();
    showLevel();
    m_loading = false;
}

void OfferCard::collectFields()
{
    OfferHeader &h = m_offer.header;
    // With an automatic number the field shows a placeholder text, so the header's Doklad is kept
    // as it is.
    if (m_number != NumberState::Automatic)
        h.Doklad = m_doklad->text();
    h.Popis = m_popis->text();
    // Kept within kMethodWidth whatever text the combo holds.
    h.ZpPlatby = m_platba->currentText().left(kMethodWidth);
    h.Doprava = m_doprava->currentText().left(kMethodWidth);
    h.IDStav = m_stav->currentIndex();
    h.Nadpis = m_nadpis->text();
    h.DatVystaveni = m_vystaveni->value();
    h.DatPlatnosti = m_platnost->value();
    h.DatVyrizeni = m_vyrizeni->value();
    h.AdrNazev = m_adrNazev->text();
    h.AdrUlice = m_adrUlice->text();
    h.AdrPsc = m_adrPsc->text();
    h.AdrMisto = m_adrMisto->text();
    h.AdrKontakt = m_adrKontakt->text();
    h.AdrICO = m_adrICO->text();
    h.AdrDIC = m_adrDIC->text();
    h.TextPred = m_textPred->html();
    h.TextZa = m_textZa->html();
    h.Poznamka = m_poznamka->toPlainText();
}

void OfferCard::showNumber()
{
    // The previous m_loading is saved and restored, so showNumber can be called inside loadFields
    // or accept without ending their guard.
    const bool loading = m_loading;
    m_loading = true;
    // The width limit applies to typed numbers, not to "<automaticky>".
    m_doklad->setMaxLength(m_number == NumberState::Automatic ? kAutomaticNumberText.size() : kDokladWidth);
    m_doklad->setText(m_number == NumberState::Automatic ? kAutomaticNumberText : m_offer.header.Doklad);
    // Only a Typed number can be edited. An Existing number is shown disabled until the x button
    // switches it to Typed.
    m_doklad->setEnabled(m_number == NumberState::Typed);
    m_loading = loading;
}

void OfferCard::showState()
{
    const int state = m_stav->currentIndex();
    m_stavMarker->setStyleSheet(QStringLiteral("background-color: %1;").arg(colourName(stateMarkerColour(state))));
    m_stav->setStyleSheet(QStringLiteral("QComboBox { color: %1; }").arg(colourName(stateListColour(state))));
    // The completion (rejection) date is editable only in a closed state.
    m_vyrizeni->setEnabled(isClosedState(state));
}

void OfferCard::showCustomer()
{
    const OfferHeader &h = m_offer.header;
    // AdrCislo 0 means no link to the address book, so the fields stay free for typing.
    const bool linked = h.AdrCislo != 0;
    const QList<std::pair<QLineEdit *, QString>> fields = {
        {m_adrNazev, h.AdrNazev}, {m_adrUlice, h.AdrUlice},     {m_adrPsc, h.AdrPsc}, {m_adrMisto, h.AdrMisto},
        {m_adrKontakt, h.AdrKontakt}, {m_adrICO, h.AdrICO}, {m_adrDIC, h.AdrDIC},
    };
    for (const auto &[edit, text] : fields) {
        edit->setText(text);
        // A linked customer is changed only by choosing another company.
        edit->setEnabled(!linked);
    }
    m_customerShow->setVisible(linked);
    m_customerButton->setToolTip(linked ? QStringLiteral("Výběr jiné firmy z adresáře (Alt+A)")
                                        : QStringLiteral("Výběr firmy z adresáře (Alt+A)"));
}

QString OfferCard::shownLevel() const { return offers::shownLevel(m_offer.header, m_customerLevel); }

void OfferCard::showLevel()
{
    const bool fromAddress = m_offer.header.CenHladAdr;
    m_fromAddress->setChecked(fromAddress);
    m_level->setText(shownLevel());
    m_levelChoose->setEnabled(!fromAddress);
    m_levelClear->setEnabled(!fromAddress);
    // The items view is given the same level text that the strip shows.
    m_items->setPriceLevel(shownLevel());
}

void OfferCard::showLinks(int current)
{
    QCollator czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    QList<DocumentLink> &links = m_offer.links;
    // m_offer.links itself is sorted by Popis with Czech collation, so a table row always equals
    // the list index used by editLink and removeLink. The stable sort keeps equal descriptions in
    // their order.
    std::stable_sort(links.begin(), links.end(),
                     [&](const DocumentLink &a, const DocumentLink &b) { return czech.compare(a.Popis, b.Popis) < 0; });
    m_links->setRowCount(int(links.size()));
    for (int r = 0; r < links.size(); ++r) {
        m_links->setItem(r, 0, new QTableWidgetItem(links[r].Popis));
        m_links->setItem(r, 1, new QTableWidgetItem(links[r].File));
    }
    if (!links.isEmpty())
        m_links->setCurrentCell(qBound(0, current, int(links.size()) - 1), 0);
    for (QPushButton *b : std::as_const(m_linkNeedsRows))
        b->setEnabled(!links.isEmpty());
}

void OfferCard::recompute()
{
    // The totals come from the items, the rounding setting NabZaok and the NakupniCeny permission.
    // The discount button is styled whenever any item carries a discount.
    const OfferTotals t =
        computeTotals(m_offer.items, m_offer.header.NabZaok, m_s.user.has(Permission::NakupniCeny));
    m_totals->setTotals(t, m_s.settings.symbolMeny, m_s.showPurchasePrices);
    styleDiscountButton(m_discount, t.anyDiscount);
}

void OfferCard::itemsChanged()
{
    recompute();
    modified();
}

void OfferCard::modified()
{
    if (!m_loading)
        m_modified = true;
}

void OfferCard::applyPurchasePrices()
{
    m_items->purchasePricesChanged();
    recompute();
}

// ---------------------------------------------------------------------------------------------
// Header commands

void OfferCard::clearNumber()
{
    // Automatic asks first and then clears; Typed clears at once; Existing asks but keeps the
    // number for editing. All three cases end in Typed.
    switch (m_number) {
    case NumberState::Automatic:
        if (!m_s.prompter.question(QStringLiteral("Opravdu chcete zrušit automatické číslo dokladu ?")))
            return;
        m_offer.header.Doklad.clear();
        break;
    case NumberState::Typed:
        m_offer.header.Doklad.clear();
        break;
    case NumberState::Existing:
        if (!m_s.prompter.question(QStringLiteral("Opravdu chcete přepsat číslo dokladu ?")))
            return;
        break;
    }
    m_number = NumberState::Typed;
    showNumber();
    m_doklad->setFocus();
    modified();
}

void OfferCard::chooseCustomer()
{
    // A linked address is dropped only after confirmation. The widgets are collected first so
    // other edits survive. If the following address choice is cancelled, the card stays with no
    // customer.
    if (m_offer.header.AdrCislo != 0) {
        if (!m_s.prompter.question(
                QStringLiteral("Opravdu chcete zrušit stávající adresu na dokladu a vybrat jinou ?")))
            return;
        collectFields();
        clearCustomer(m_offer.header);
        m_customerLevel.clear();
        showCustomer();
        showLevel();
        modified();
    }
    if (const std::optional<qint64> id = chooseCompanyAddress(m_s, this))
        setCustomer(*id);
}

void OfferCard::setCustomer(qint64 companyId)
{
    const std::optional<Customer> customer = readCustomer(m_s, companyId);
    // When the company cannot be read, nothing on the card changes.
    if (!customer)
        return;
    // The widgets are copied into the header first, so nothing typed is lost when applyCustomer
    // overwrites the address part.
    collectFields();
    applyCustomer(m_offer.header, *customer);
    m_customerLevel = customer->CenHladina;
    showCustomer();
    showLevel();
    modified();
    if (!customer->Zprava.trimmed().isEmpty())
        m_s.prompter.information(customer->Nazev + QStringLiteral("\n\n") + customer->Zprava.trimmed());
    // A price refresh is offered only when the level follows the address and there are items to
    // reprice.
    if (m_offer.header.CenHladAdr && !m_offer.items.isEmpty()
        && m_s.prompter.question(customerChangeQuestion(shownLevel())))
        refreshPrices(false, true);
}

void OfferCard::chooseLevel()
{
    const std::optional<pricelist::PriceLevel> level =
        choosePriceLevel(m_s, m_offer.header.CenHladina, false, this);
    if (!level)
        return;
    m_offer.header.CenHladina = level->Zkratka;
    showLevel();
    modified();
    // The level has already changed by the time this is asked; declining keeps the current item
    // prices.
    if (m_s.prompter.question(levelChangeQuestion(shownLevel())))
        refreshPrices(false, true);
}

void OfferCard::clearLevel()
{
    m_offer.header.CenHladina.clear();
    showLevel();
    modified();
    if (m_s.prompter.question(levelClearQuestion()))
        refreshPrices(false, true);
}

void OfferCard::setFromAddress(bool on)
{
    const QString before = shownLevel();
    m_offer.header.CenHladAdr = on;
    showLevel();
    modified();
    // No question when the shown level stays the same, for example when the customer's level
    // equals the offer's own level.
    if (shownLevel() != before && m_s.prompter.question(levelChangeQuestion(shownLevel())))
        refreshPrices(false, true);
}

void OfferCard::refreshPrices(bool ownLevels, bool allItems)
{
    // runPriceRefresh reports whether any item changed, and only then are the view and the totals
    // refreshed.
    if (runPriceRefresh(m_s, m_offer.items, shownLevel(), ownLevels, allItems)) {
        m_items->itemsChanged();
        itemsChanged();
    }
}

void OfferCard::chooseTemplate()
{
    if (const std::optional<OfferTemplate> t = ::chooseTemplate(m_s, this))
        applyTemplate(*t);
}

void OfferCard::applyTemplate(const OfferTemplate &t)
{
    // Asked at most once per card. m_templateAsked is set before the answer, so after a "no" later
    // templates are applied without asking.
    if (!m_templateAsked && !(m_textPred->isEmptyText() && m_textZa->isEmptyText())) {
        m_templateAsked = true;
        if (!m_s.prompter.question(kTemplateQuestion))
            return;
    }
    // The widgets are collected first so applyTemplate works from the current values, such as the
    // issue date used for the valid-until date.
    collectFields();
    offers::applyTemplate(m_offer.header, t);
    // Only the fields the template touches are refilled, under m_loading; modified() then marks
    // the change once.
    m_loading = true;
    m_textPred->setHtml(m_offer.header.TextPred);
    m_textZa->setHtml(m_offer.header.TextZa);
    m_nadpis->setText(m_offer.header.Nadpis);
    m_platnost->setValue(m_offer.header.DatPlatnosti);
    m_loading = false;
    modified();
}

void OfferCard::editVatRates()
{
    if (editOfferVatRates(m_s, m_offer, this)) {
        m_items->itemsChanged();
        itemsChanged();
    }
}

void OfferCard::showHistory()
{
    // History exists only for an offer that is already stored and opened for editing.
    if (m_mode == CardMode::Edit && m_offer.header.ID > 0)
        openHistoryViewer(m_s, int(m_offer.header.ID), this);
    else
        m_s.prompter.information(QStringLiteral("Historie akcí je k dispozici až po uložení nabídky."));
}

void OfferCard::showBreakdown()
{
    IdentifierBreakdownDialog dialog(m_s, m_offer.items, this);
    // An accepted dialog has replaced the item marks. Only the view is refreshed and the card is
    // not marked modified.
    if (dialog.exec() == QDialog::Accepted)
        m_items->itemsChanged();
}

// ---------------------------------------------------------------------------------------------
// Bulk operations

void OfferCard::bulk(BulkValueDialog::Kind kind)
{
    bool changed = false;
    if (kind == BulkValueDialog::Kind::SazbaDPH) {
        // A refused rate reopens the dialog, until a rate of the offer is accepted or the dialog
        // is cancelled.
        for (;;) {
            BulkValueDialog dialog(m_s.prompter, kind, this);
            if (dialog.exec() != QDialog::Accepted)
                return;
            if (!isOfferRate(m_offer.header, dialog.value())) {
                m_s.prompter.warning(kRateRefusedText);
                continue;
            }
            applyVatRate(m_offer.items, dialog.value());
            changed = true;
            break;
        }
    } else {
        BulkValueDialog dialog(m_s.prompter, kind, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        // Maps the dialog's kind to the item field. SazbaDPH never reaches this point.
        const BulkField field = kind == BulkValueDialog::Kind::Sleva   ? BulkField::Sleva
                                : kind == BulkValueDialog::Kind::Marze ? BulkField::Marze
                                                                       : BulkField::Rabat;
        // bulkChange reports whether any item was changed.
        changed = bulkChange(m_s.prompter, m_offer.items, field, dialog.mode(), dialog.value());
    }
    if (changed) {
        m_items->itemsChanged();
        itemsChanged();
    }
}

void OfferCard::discountForTotal()
{
    if (m_offer.items.isEmpty()) {
        m_s.prompter.information(kNoItemsText);
        return;
    }
    // The choice between net and gross comes from the company user store and defaults to net.
    const bool net =
        SettingsValue::toBool(loadUserValue(m_s, UserStore::Company, kWantedNetKey), true);
    const OfferTotals t = computeTotals(m_offer.items, m_offer.header.NabZaok, m_s.user.has(Permission::NakupniCeny));
    // The dialog is prefilled with the offer's current net or gross total.
    WantedTotalDialog dialog(net ? t.net : t.gross, net, m_s.settings.symbolMeny, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The net or gross choice is saved on OK, before the outcome is known.
    saveUserValue(m_s, UserStore::Company, kWantedNetKey, SettingsValue::fromBool(dialog.net()));
    const WantedTotal result = offers::discountForTotal(m_offer.items, dialog.total(), dialog.net());
    // Only NoVariableSum leaves the items untouched. Every other result is shown before any
    // warning about it.
    if (result != WantedTotal::NoVariableSum) {
        // Below the fixed items the affected discounts have been cleared: shown before the warning.
        m_items->itemsChanged();
        itemsChanged();
    }
    if (result != WantedTotal::Reached)
        m_s.prompter.warning(wantedTotalMessage(result));
}

void OfferCard::refreshAtOfferLevel()
{
    // The question names the level and the count of marked items; the refresh is then run with
    // ownLevels and allItems both false.
    if (m_s.prompter.question(levelRefreshQuestion(shownLevel(), markedCount(m_offer.items))))
        refreshPrices(false, false);
}

void OfferCard::refreshAllPrices()
{
    // Here ownLevels is true, so the refresh uses each item's own level instead of the shown one.
    if (m_s.prompter.question(allPricesQuestion(markedCount(m_offer.items))))
        refreshPrices(true, false);
}

// ---------------------------------------------------------------------------------------------
// Price-list items

void OfferCard::pickFromPriceList()
{
    // The picker is created on first use and kept for the card's lifetime, so marks left in its
    // window carry over to the next call.
    if (!m_picker)
        m_picker = std::make_unique<PriceListPicker>(m_s);
    // Marks left in the window are taken at once; otherwise the window is shown until closed.
    const bool startedWithMarks = m_picker->hasMarks();
    // Without marks the window reopens after each pick until it returns nothing; with marks there
    // is a single round.
    for (;;) {
        const std::optional<QList<qint64>> picked = startedWithMarks ? m_picker->takeMarked() : m_picker->pick(this);
        if (!picked || picked->isEmpty())
            break;
        addPicked(*picked, m_picker->lastPickMarked());
        if (startedWithMarks)
            break;
    }
    m_items->grid()->setFocus();
}

void OfferCard::addItemsFromKeyFile()
{
    // The Open right on the price list module is needed, because items are read from it.
    if (!m_s.user.may(Module::Cenik, Access::Open)) {
        m_s.prompter.information(kRefusalText);
        return;
    }
    ItemsFileDialog dialog(m_s.prompter, loadKeyFileSettings(m_s), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const import::ItemsFileSettings settings = dialog.settings();
    // The file settings are saved before any items are added, even when no key is found.
    saveKeyFileSettings(m_s, settings);
    // Items are inserted at the current item position and priced at the shown level.
    const KeyFileResult result = addItemsByKeys(m_s, m_offer.items, m_items->currentIndex(), shownLevel(),
                                                import::keyFieldColumn(settings.keyField), dialog.records());
    if (result.added > 0) {
        m_items->itemsChanged();
        m_items->setCurrentIndex(result.lastIndex);
        itemsChanged();
    }
    // Notes about the keys are reported after the items are shown, including when nothing was
    // added.
    if (!result.notes.isEmpty())
        m_s.prompter.report(kKeyFileNotesHeader, result.notes);
    m_items->grid()->setFocus();
}

void OfferCard::addPicked(const QList<qint64> &ids, bool marked)
{
    // Marked items go in without their cards under the bulk setting, one marked item as well.
    const bool silent = m_s.userSettings.hromadneVlozeni && marked;
    // Walks the ids from last to first; the last one skips the checks, as the comment below says.
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        // The window checked the item it made current (the last one); the others are checked here.
        if (!silent && i < ids.size() - 1) {
            const std::optional<PriceListRow> row = readPriceListRow(m_s.company, ids[i]);
            if (!row)
                continue;
            if (row->Chyba) {
                m_s.prompter.warning(pricelist::kItemNeedsRecalculationText);
                continue;
            }
        }
        // !silent opens the card of each inserted item; silent inserts without it.
        m_items->addPriceListItem(ids[i], !silent);
    }
}

// ---------------------------------------------------------------------------------------------
// Document links

void OfferCard::addLink()
{
    OfferLinkDialog dialog(m_s, m_offer.header.ID, DocumentLink{}, true, this);
    // Both the file choice and the dialog must succeed; cancelling either adds nothing.
    if (!dialog.chooseFile() || dialog.exec() != QDialog::Accepted)
        return;
    DocumentLink link = dialog.link();
    link.ID = -1;
    m_offer.links.append(link);
    showLinks();
    modified();
}

void OfferCard::editLink()
{
    const int row = m_links->currentRow();
    if (row < 0 || row >= m_offer.links.size())
        return;
    // false marks an edit of an existing link, while addLink passes true.
    OfferLinkDialog dialog(m_s, m_offer.header.ID, m_offer.links[row], false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_offer.links[row] = dialog.link();
    // showLinks sorts again, so an edited description may move the link away from the row that
    // stays current.
    showLinks(row);
    modified();
}

void OfferCard::removeLink()
{
    const int row = m_links->currentRow();
    if (row < 0 || row >= m_offer.links.size()
        || !m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return;
    m_offer.links.removeAt(row);
    showLinks(row);
    modified();
}

void OfferCard::openLink()
{
    const int row = m_links->currentRow();
    if (row < 0 || row >= m_offer.links.size())
        return;
    // resolveDocument turns the stored name into a path. An empty path is reported with the stored
    // name.
    const QString path = resolveDocument(m_s, m_offer.header.ID, m_offer.links[row].File);
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        m_s.prompter.warning(QStringLiteral("Soubor %1 neexistuje!").arg(path.isEmpty() ? m_offer.links[row].File : path));
        return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// ---------------------------------------------------------------------------------------------
// OK, Storno

void OfferCard::accept()
{
    if (m_readOnly)
        return;
    // Each date is committed first. A refused date keeps the focus in its field and stops the
    // save.
    for (DateField *d : {m_vystaveni, m_platnost, m_vyrizeni})
        if (!d->commit())
            return;
    collectFields();
    const bool isNew = m_mode != CardMode::Edit;
    // checkOffer may change the header's number and completion date, so both fields are redrawn
    // under m_loading before the result is used.
    const bool checked = checkOffer(m_s, m_offer.header, m_number, isNew);
    m_loading = true;
    showNumber();
    m_vyrizeni->setValue(m_offer.header.DatVyrizeni);
    m_loading = false;
    // When storing fails the number is shown again, and the card stays open.
    if (!checked || !storeOffer(m_s, m_offer, m_number)) {
        showNumber();
        return;
    }
    // Cleared before closing, so nothing is asked on the way out.
    m_modified = false;
    QDialog::accept();
}

void OfferCard::reject()
{
    // Asked only when the user setting is on and something was changed.
    if (m_s.userSettings.dotazPriOpusteni && m_modified
        && !m_s.prompter.question(QStringLiteral("Opustit doklad bez uložení ?")))
        return;
    QDialog::reject();
}

void OfferCard::done(int result)
{
    // OK, Storno and Esc all end here, so the lock is always released and the window geometry kept
    // for the next card.
    m_lock.release();
    m_s.windowGeometry[size_t(AppWindow::OfferCard)] = windowGeometryOf(this);
    QDialog::done(result);
}
