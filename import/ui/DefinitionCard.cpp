/*
 * Modal dialog that edits one import definition. The constructor builds four tabs, choosing
 * price-list or address variants from the operation type held in m_price, and load() copies the
 * Definition into the widgets. updateEnabled() derives which widgets are usable from the
 * checkboxes, radios and source combos, and it is connected to each of them. The source tab asks
 * the import layer for the file's tables and columns and feeds the column names into every mapping
 * row. accept() gathers the widgets back into m_d with collect(), then validates and saves;
 * editDefinition() takes the record lock and picks this card or the money variant.
 */
#include "import/ui/DefinitionCard.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "import/ImportRun.h"
#include "import/ui/MoneyDefinitionCard.h"
#include "pricelist/PriceListData.h"
#include "pricelist/SheetsAndGroups.h"
#include "pricelist/ui/GroupSelectList.h"
#include "pricelist/ui/IdentifierEditor.h"
#include "pricelist/ui/PriceGroupList.h"
#include "pricelist/ui/PriceLevelList.h"
#include "pricelist/ui/SheetList.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace import;

namespace {

// This is the small "..." button placed beside read-only fields to open a picker dialog.
QToolButton *dots(const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(QStringLiteral("..."));
    b->setToolTip(tip);
    return b;
}

// Values picked through dialogs are shown in read-only edits, so a name or code cannot be typed in
// directly.
QLineEdit *shownOnly(QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setReadOnly(true);
    return e;
}

QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QComboBox *combo(const QStringList &items, QWidget *parent)
{
    auto *c = new QComboBox(parent);
    c->addItems(items);
    return c;
}

} // namespace

// m_price is fixed here and every build, load and collect step branches on it, so the tabs, m_rows
// and the fields written back differ between price and address definitions.
DefinitionCard::DefinitionCard(Session &s, const Definition &d, bool readOnly, QWidget *parent)
    : QDialog(parent), m_s(s), m_d(d), m_readOnly(readOnly), m_price(d.typOperace == kPriceListImport)
{
    setObjectName(QStringLiteral("TfrmImportNastaveni"));
    setWindowTitle(QStringLiteral("Nastavení importu"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    m_tabs = new QTabWidget(this);
    m_tabs->addTab(buildGeneral(), QStringLiteral("&Zdroj dat"));
    m_tabs->addTab(m_price ? buildPriceMatching() : buildAddressMatching(),
                   m_price ? QStringLiteral("&Položky a zařazení") : QStringLiteral("&Adresy"));
    m_tabs->addTab(buildMapping(), QStringLiteral("Přiřazení &proměnných"));
    m_tabs->addTab(m_price ? buildPriceSettings() : buildAddressSettings(), QStringLiteral("&Nastavit"));

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &DefinitionCard::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DefinitionCard::reject);
    // In read-only mode OK stays disabled, and accept() refuses as well.
    m_ok->setEnabled(!m_readOnly);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs, 1);
    layout->addWidget(buttons);
    resize(760, 560);

    // load() must run after every page is built, because it writes into widgets from all four
    // tabs.
    load();
    // An existing definition opens its source again to offer the columns; quietly, because the
    // file may be at another station's path.
    if (!m_d.dbFileName.isEmpty())
        readColumns(true);
    // Run explicitly after load(). Setting a value a widget already holds emits no change signal,
    // so the handlers may not have run during loading.
    updateSourceKind();
    updateEnabled();
    // Every input widget on the tabs is disabled, but push buttons are not, so the note button
    // still opens the description read-only. updateEnabled() returns early in this mode, so
    // nothing enables these widgets again.
    if (m_readOnly)
        for (QWidget *w : m_tabs->findChildren<QWidget *>())
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QComboBox *>(w)
                || qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w) || qobject_cast<QToolButton *>(w))
                w->setEnabled(false);
    m_name->setFocus();
}

// -- Pages -------------------------------------------------------------------------------------

QWidget *DefinitionCard::buildGeneral()
{
    auto *page = new QWidget(this);
    auto *outer = new QVBoxLayout(page);
    auto *form = new QFormLayout;
    outer->addLayout(form);
    outer->addStretch();
    // A label with a buddy moves focus to its field on its & shortcut.
    const auto labelFor = [page](const QString &text, QWidget *buddy) {
        auto *l = new QLabel(text, page);
        l->setBuddy(buddy);
        return l;
    };
    m_name = new QLineEdit(page);
    m_name->setMaxLength(kDefinitionNameWidth);
    form->addRow(labelFor(QStringLiteral("Ná&zev definice:"), m_name), m_name);

    m_description = new QPlainTextEdit(page);
    m_description->setTabChangesFocus(true);
    m_description->setMaximumHeight(90);
    // Not auto-default, so it never takes the Enter key from the OK button.
    auto *note = new QPushButton(QStringLiteral("P&oznámka"), page);
    note->setAutoDefault(false);
    connect(note, &QPushButton::clicked, this, &DefinitionCard::editDescription);
    auto *descRow = new QHBoxLayout;
    descRow->addWidget(m_description, 1);
    descRow->addWidget(note, 0, Qt::AlignTop);
    form->addRow(labelFor(QStringLiteral("Pop&is:"), m_description), descRow);

    form->addRow(QStringLiteral("Typ operace:"), new QLabel(operationText(m_d.typOperace), page));

    m_sourceKind = new QComboBox(page);
    // Combo rows follow the order of sourceKinds(), so currentIndex() indexes that list directly.
    // load(), collect() and every slot below rely on this.
    for (const SourceKindInfo &k : sourceKinds())
        m_sourceKind->addItem(k.text);
    form->addRow(labelFor(QStringLiteral("Zdroj &dat:"), m_sourceKind), m_sourceKind);

    m_file = new QLineEdit(page);
    auto *fileButton = dots(QStringLiteral("Vyberte zdrojový soubor"), page);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(fileButton);
    form->addRow(labelFor(QStringLiteral("Název zdrojového &souboru:"), m_file), fileRow);

    m_tableLabel = new QLabel(QStringLiteral("Název zdrojové &tabulky:"), page);
    // The table name is only picked from the list read from the source, never typed.
    m_table = shownOnly(page);
    m_tableButton = dots(QStringLiteral("Vyberte importní tabulku"), page);
    m_tableLabel->setBuddy(m_tableButton);
    auto *tableRow = new QHBoxLayout;
    tableRow->addWidget(m_table, 1);
    tableRow->addWidget(m_tableButton);
    form->addRow(m_tableLabel, tableRow);

    // Changing the kind updates the table row. For kinds without tables the file itself is the
    // table, so its columns are reread quietly.
    connect(m_sourceKind, &QComboBox::currentIndexChanged, this, [this] {
        updateSourceKind();
        if (!m_file->text().isEmpty() && !sourceKinds()[m_sourceKind->currentIndex()].hasTables)
            readColumns(true);
    });
    connect(fileButton, &QToolButton::clicked, this, &DefinitionCard::chooseFile);
    // Leaving the file field rereads the columns only for single-table kinds; kinds with tables
    // wait until a table is chosen.
    connect(m_file, &QLineEdit::editingFinished, this, [this] {
        if (!sourceKinds()[m_sourceKind->currentIndex()].hasTables && !m_file->text().trimmed().isEmpty())
            readColumns(true);
    });
    connect(m_tableButton, &QToolButton::clicked, this, &DefinitionCard::chooseTable);
    return page;
}

QWidget *DefinitionCard::buildPriceMatching()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);

    auto *items = new QGroupBox(QStringLiteral("Položky"), page);
    auto *itemsLayout = new QGridLayout(items);
    // Both radios have the same group box as parent, which makes them mutually exclusive.
    m_noMatching = new QRadioButton(QStringLiteral("neporovnávat (přidat &vše jako nové)"), items);
    m_matching = new QRadioButton(QStringLiteral("porovnávat po&dle"), items);
    m_reference = new QComboBox(items);
    for (const ReferenceOption &r : priceReferences())
        m_reference->addItem(r.text);
    itemsLayout->addWidget(m_noMatching, 0, 0, 1, 2);
    itemsLayout->addWidget(m_matching, 1, 0);
    itemsLayout->addWidget(m_reference, 1, 1);
    itemsLayout->setColumnStretch(2, 1);
    layout->addWidget(items);

    auto *place = new QGroupBox(QStringLiteral("Zařazení nových položek"), page);
    auto *placeLayout = new QGridLayout(place);
    m_createNew = new QCheckBox(QStringLiteral("nebude-li položka nalezena, vytvoř n&ovou"), place);
    m_newSheet = shownOnly(place);
    m_newGroup = shownOnly(place);
    m_newSheetButton = dots(QStringLiteral("Výběr listu"), place);
    m_newGroupButton = dots(QStringLiteral("Výběr skupiny"), place);
    auto *sheetLabel = new QLabel(QStringLiteral("Zařadit do &listu:"), place);
    sheetLabel->setBuddy(m_newSheetButton);
    auto *groupLabel = new QLabel(QStringLiteral("do &skupiny:"), place);
    groupLabel->setBuddy(m_newGroupButton);
    placeLayout->addWidget(m_createNew, 0, 0, 1, 3);
    placeLayout->addWidget(sheetLabel, 1, 0);
    placeLayout->addWidget(m_newSheet, 1, 1);
    placeLayout->addWidget(m_newSheetButton, 1, 2);
    placeLayout->addWidget(groupLabel, 2, 0);
    placeLayout->addWidget(m_newGroup, 2, 1);
    placeLayout->addWidget(m_newGroupButton, 2, 2);
    placeLayout->setColumnStretch(1, 1);
    layout->addWidget(place);

    auto *filter = new QGroupBox(QStringLiteral("Hledání referenční položky"), page);
    auto *filterLayout = new QGridLayout(filter);
    m_filter = new QCheckBox(QStringLiteral("&filtr - hledat referenční položku pouze..."), filter);
    m_filterSheet = shownOnly(filter);
    m_filterGroup = shownOnly(filter);
    m_filterSheetButton = dots(QStringLiteral("Výběr listu"), filter);
    m_filterGroupButton = dots(QStringLiteral("Výběr skupiny"), filter);
    auto *inSheet = new QLabel(QStringLiteral("... v l&istu"), filter);
    inSheet->setBuddy(m_filterSheetButton);
    m_filterInGroup = new QCheckBox(QStringLiteral("... ve s&kupině"), filter);
    // The note is shown only while the filter is not in effect (see updateEnabled).
    m_filterNote = wrapped(kFilterOffNote, filter);
    m_filterNote->setStyleSheet(QStringLiteral("color: #505050;"));
    filterLayout->addWidget(m_filter, 0, 0, 1, 3);
    filterLayout->addWidget(inSheet, 1, 0);
    filterLayout->addWidget(m_filterSheet, 1, 1);
    filterLayout->addWidget(m_filterSheetButton, 1, 2);
    filterLayout->addWidget(m_filterInGroup, 2, 0);
    filterLayout->addWidget(m_filterGroup, 2, 1);
    filterLayout->addWidget(m_filterGroupButton, 2, 2);
    filterLayout->addWidget(m_filterNote, 3, 0, 1, 3);
    filterLayout->setColumnStretch(1, 1);
    layout->addWidget(filter);
    layout->addStretch();

    // Every control that decides whether other widgets apply is tied to updateEnabled.
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{m_noMatching, m_matching, m_createNew, m_filter, m_filterInGroup})
        connect(b, &QAbstractButton::toggled, this, &DefinitionCard::updateEnabled);
    connect(m_newSheetButton, &QToolButton::clicked, this, &DefinitionCard::chooseNewSheet);
    connect(m_newGroupButton, &QToolButton::clicked, this, &DefinitionCard::chooseNewGroup);
    connect(m_filterSheetButton, &QToolButton::clicked, this, &DefinitionCard::chooseFilterSheet);
    connect(m_filterGroupButton, &QToolButton::clicked, this, &DefinitionCard::chooseFilterGroup);
    return page;
}

QWidget *DefinitionCard::buildAddressMatching()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Adresy"), page);
    auto *grid = new QGridLayout(box);
    m_noMatching = new QRadioButton(QStringLiteral("neporovnávat (přidat &vše jako nové)"), box);
    m_matching = new QRadioButton(QStringLiteral("porovnávat po&dle"), box);
    m_reference = new QComboBox(box);
    for (const ReferenceOption &r : addressReferences())
        m_reference->addItem(r.text);
    m_createNew = new QCheckBox(QStringLiteral("nebude-li adr. nalezena, vytvoř n&ovou"), box);
    grid->addWidget(m_noMatching, 0, 0, 1, 2);
    grid->addWidget(m_matching, 1, 0);
    grid->addWidget(m_reference, 1, 1);
    grid->addWidget(m_createNew, 2, 0, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(box);
    layout->addStretch();
    for (QAbstractButton *b : std::initializer_list<QAbstractButton *>{m_noMatching, m_matching, m_createNew})
        connect(b, &QAbstractButton::toggled, this, &DefinitionCard::updateEnabled);
    return page;
}

// Builds one MappingRow per target field in field order, so m_rows[i] matches fields[i] of the
// definition and the PfHodnota and PfProdCena indices used in load() and collect().
QWidget *DefinitionCard::buildMapping()
{
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("<b>Přiřazení proměnných:</b>"), page), 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Pole"), page), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("Zdroj"), page), 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Sloupec zdrojové databáze nebo pevná hodnota"), page), 1, 3);

    // The row count comes from the definition type, so m_rows has this size and load() and
    // collect() loop over it.
    const int count = m_price ? int(PriceFieldCount) : int(AddressFieldCount);
    for (int i = 0; i < count; ++i) {
        const TargetField &f = m_price ? priceFields()[size_t(i)] : addressFields()[size_t(i)];
        MappingRow row;
        QString label = f.label;
        // The margin/rebate row has no label of its own; its kind combo says which one applies,
        // and an accessible name is set further down.
        if (m_price && i == PfHodnota)
            label = QString();
        row.check = new QCheckBox(label, page);
        grid->addWidget(row.check, i + 2, 0);
        // Only these two price rows get a kind combo. Every other row leaves kind null, which
        // updateEnabled() checks.
        if (m_price && i == PfHodnota)
            row.kind = combo({QStringLiteral("pevná marže"), QStringLiteral("pevný rabat")}, page);
        if (m_price && i == PfProdCena)
            row.kind = combo({QStringLiteral("bez daně"), QStringLiteral("s daní")}, page);
        if (row.kind)
            grid->addWidget(row.kind, i + 2, 1);
        // The chosen source decides which page of valueStack updateEnabled() shows and which
        // widget collect() reads the value from.
        row.source = combo({QStringLiteral("z databáze"), QStringLiteral("pevná hodnota")}, page);
        grid->addWidget(row.source, i + 2, 2);
        row.valueStack = new QStackedWidget(page);
        row.column = new QComboBox(row.valueStack);
        row.column->setMinimumContentsLength(16);
        // The leading empty entry means no column is chosen; setColumns() keeps it first.
        row.column->addItem(QString());
        row.fixed = new QLineEdit(row.valueStack);
        row.valueStack->addWidget(row.column);
        row.valueStack->addWidget(row.fixed);
        // The stack is fixed at the combo's height, so switching between the combo and the line
        // edit keeps the row height.
        row.valueStack->setFixedHeight(row.column->sizeHint().height());
        grid->addWidget(row.valueStack, i + 2, 3);
        if (m_price && i == PfHodnota)
            row.check->setAccessibleName(QStringLiteral("Marže / rabat"));
        connect(row.check, &QCheckBox::toggled, this, &DefinitionCard::updateEnabled);
        connect(row.source, &QComboBox::currentIndexChanged, this, &DefinitionCard::updateEnabled);
        m_rows.append(row);
    }
    grid->setColumnStretch(3, 1);
    // The stretch below the last row keeps the rows packed at the top of the scroll area.
    grid->setRowStretch(count + 2, 1);
    scroll->setWidget(page);
    return scroll;
}

QWidget *DefinitionCard::buildPriceSettings()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Na importované položky ceníku nastavit"), page);
    auto *grid = new QGridLayout(box);
    m_newOnly = new QCheckBox(QStringLiteral("pouze na &nově vytvořené"), box);
    grid->addWidget(m_newOnly, 0, 0, 1, 4);

    m_setPriceGroup = new QCheckBox(QStringLiteral("&Cenovou skupinu"), box);
    m_priceGroup = shownOnly(box);
    m_priceGroupButton = dots(QStringLiteral("Výběr cenové skupiny"), box);
    grid->addWidget(m_setPriceGroup, 1, 0);
    grid->addWidget(m_priceGroup, 1, 1, 1, 2);
    grid->addWidget(m_priceGroupButton, 1, 3);

    m_setIdentifiers = new QCheckBox(QStringLiteral("&Identifikátory"), box);
    m_identifiers = shownOnly(box);
    m_identifiersButton = dots(QStringLiteral("Výběr identifikátorů"), box);
    grid->addWidget(m_setIdentifiers, 2, 0);
    grid->addWidget(m_identifiers, 2, 1, 1, 2);
    grid->addWidget(m_identifiersButton, 2, 3);

    m_setRounding = new QCheckBox(QStringLiteral("&Zaokrouhlení při výpočtu *)"), box);
    // The rounding, price-type and value-type combos take their items from shared text lists;
    // load() and collect() store only the selected index.
    m_rounding = combo(pricelist::kRoundingTexts, box);
    grid->addWidget(m_setRounding, 3, 0);
    grid->addWidget(m_rounding, 3, 1);

    m_setPriceType = new QCheckBox(QStringLiteral("&Typ ceny *)"), box);
    m_priceType = combo(pricelist::kPriceTypeTexts, box);
    grid->addWidget(m_setPriceType, 4, 0);
    grid->addWidget(m_priceType, 4, 1);

    m_setRecalc = new QCheckBox(QStringLiteral("cenu aut. &přepočítat *)"), box);
    // The recalc index is stored as it stands: 0 for yes, 1 for no.
    m_recalc = combo({QStringLiteral("ano"), QStringLiteral("ne")}, box);
    m_recalcBy = combo(pricelist::kValueTypeTexts, box);
    auto *by = new QHBoxLayout;
    by->addWidget(m_recalc);
    by->addWidget(new QLabel(QStringLiteral("podle"), box));
    by->addWidget(m_recalcBy);
    by->addStretch();
    grid->addWidget(m_setRecalc, 5, 0);
    grid->addLayout(by, 5, 1, 1, 3);
    grid->setColumnStretch(2, 1);
    layout->addWidget(box);
    layout->addWidget(wrapped(QStringLiteral("Všechny importované položky budou po importu přepočteny. Nastavení cenové "
                                             "skupiny položky má přednost, proto pole označená *) mohou mít nakonec "
                                             "jiné hodnoty, než jaké jsou nastaveny zde."),
                              page));
    layout->addStretch();

    // Each set-checkbox enables its own value widgets through updateEnabled.
    for (QCheckBox *c : {m_setPriceGroup, m_setIdentifiers, m_setRounding, m_setPriceType, m_setRecalc})
        connect(c, &QCheckBox::toggled, this, &DefinitionCard::updateEnabled);
    connect(m_priceGroupButton, &QToolButton::clicked, this, &DefinitionCard::choosePriceGroup);
    connect(m_identifiersButton, &QToolButton::clicked, this, &DefinitionCard::chooseIdentifiers);
    return page;
}

QWidget *DefinitionCard::buildAddressSettings()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *box = new QGroupBox(QStringLiteral("Na import. adresy nastavit"), page);
    auto *grid = new QGridLayout(box);
    m_setLevel = new QCheckBox(QStringLiteral("&Cenovou hladinu"), box);
    m_level = shownOnly(box);
    m_levelButton = dots(QStringLiteral("Výběr cenové hladiny"), box);
    m_newOnly = new QCheckBox(QStringLiteral("pouze na &nově vytvořené"), box);
    grid->addWidget(m_setLevel, 0, 0);
    grid->addWidget(m_level, 0, 1);
    grid->addWidget(m_levelButton, 0, 2);
    grid->addWidget(m_newOnly, 1, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    layout->addWidget(box);
    layout->addStretch();
    connect(m_setLevel, &QCheckBox::toggled, this, &DefinitionCard::updateEnabled);
    connect(m_levelButton, &QToolButton::clicked, this, &DefinitionCard::chooseLevel);
    return page;
}

// -- Values ------------------------------------------------------------------------------------

QString DefinitionCard::sheetName(qint64 id)
{
    // Ids of zero or below mean no sheet and give an empty name. Otherwise all of the company's
    // sheets are loaded and searched, so an id with no sheet also gives an empty name.
    if (id <= 0)
        return {};
    for (const pricelist::Sheet &sheet : pricelist::loadSheets(m_s.company))
        if (sheet.ID == id)
            return sheet.Nazev;
    return {};
}

QString DefinitionCard::groupName(qint64 id)
{
    if (id <= 0)
        return {};
    // A group that cannot be loaded is shown as an empty name.
    const std::optional<pricelist::Group> g = pricelist::loadGroup(m_s.company, id);
    return g ? g->Nazev : QString();
}

// Rebuilds every row's column list while keeping each row's current choice. For example, a row set
// to "Cena" keeps it if the new list contains it; otherwise "Cena" is appended after the list, so
// the stored mapping still shows.
void DefinitionCard::setColumns(const QStringList &columns)
{
    m_columns = columns;
    for (MappingRow &row : m_rows) {
        const QString current = row.column->currentText();
        row.column->clear();
        row.column->addItem(QString());  // no column chosen
        row.column->addItems(columns);
        // A stored name the source no longer offers stays visible until changed.
        if (!current.isEmpty() && !columns.contains(current))
            row.column->addItem(current);
        row.column->setCurrentText(current);
    }
}

void DefinitionCard::load()
{
    dropVanishedPlaces(m_s.company, m_d);
    m_name->setText(m_d.nazev);
    m_description->setPlainText(m_d.popis);
    // A negative index from sourceKindIndex() is clamped to the first kind.
    m_sourceKind->setCurrentIndex(qMax(0, sourceKindIndex(m_d.dbSource)));
    m_file->setText(m_d.dbFileName);
    m_table->setText(m_d.dbTableName);

    // With exclusive radios, only a setChecked(true) call has any effect, so making both calls
    // leaves exactly one checked whichever value is stored.
    const bool porovnavat = m_price ? m_d.price.porovnavat : m_d.address.porovnavat;
    m_matching->setChecked(porovnavat);
    m_noMatching->setChecked(!porovnavat);
    m_reference->setCurrentIndex(m_price ? m_d.price.reference : m_d.address.reference);
    m_createNew->setChecked(m_price ? m_d.price.novaPolozka : m_d.address.novaPolozka);

    for (int i = 0; i < m_rows.size(); ++i) {
        const FieldMapping &f = m_price ? m_d.price.fields[size_t(i)] : m_d.address.fields[size_t(i)];
        MappingRow &row = m_rows[i];
        row.check->setChecked(f.check);
        row.source->setCurrentIndex(f.source);
        // A stored column name missing from the list is added so the row still shows it; columns
        // read later keep it through setColumns().
        if (f.source == kFromColumn) {
            if (!f.value.isEmpty() && row.column->findText(f.value) < 0)
                row.column->addItem(f.value);
            row.column->setCurrentText(f.value);
        } else {
            // A fixed value goes into the line edit, and the column combo stays on its empty
            // entry.
            row.fixed->setText(f.value);
        }
    }

    if (m_price) {
        const PriceListSettings &p = m_d.price;
        // Only names are shown; the ids stay in m_d.price and change only through the choose slots
        // below.
        m_newSheet->setText(sheetName(p.idListu));
        m_newGroup->setText(groupName(p.idSkup));
        m_filter->setChecked(p.hledatPouzeV);
        m_filterSheet->setText(sheetName(p.idListuHledatV));
        m_filterInGroup->setChecked(p.hledatVeSkup);
        m_filterGroup->setText(groupName(p.idSkupHledatV));
        // These two rows exist only on price definitions, so the kind combos are never null here.
        m_rows[PfHodnota].kind->setCurrentIndex(p.typHodnota);
        m_rows[PfProdCena].kind->setCurrentIndex(p.prodCenaTypCeny);
        m_newOnly->setChecked(p.nastavNaNove);
        m_setPriceGroup->setChecked(p.checkCenSkup);
        m_priceGroup->setText(p.cenSkupina);
        m_setIdentifiers->setChecked(p.checkIdentif);
        m_identifiers->setText(p.identif);
        m_setRounding->setChecked(p.checkZaokrouhleni);
        m_rounding->setCurrentIndex(p.zaokrouhleni);
        m_setPriceType->setChecked(p.checkTypCeny);
        m_priceType->setCurrentIndex(p.typCeny);
        m_setRecalc->setChecked(p.checkPrepocitat);
        m_recalc->setCurrentIndex(p.prepocitat);
        m_recalcBy->setCurrentIndex(p.prepocPodle);
    } else {
        m_newOnly->setChecked(m_d.address.nastavNaNove);
        m_setLevel->setChecked(m_d.address.checkCenHlad);
        m_level->setText(m_d.address.cenHlad);
    }
}

// Writes the widgets back into m_d. Sheet and group ids are not read from widgets, because the
// choose slots store them in m_d directly.
void DefinitionCard::collect()
{
    m_d.nazev = m_name->text();
    m_d.popis = m_description->toPlainText();
    m_d.dbSource = sourceKinds()[m_sourceKind->currentIndex()].code;
    m_d.dbFileName = m_file->text().trimmed();
    // For single-table kinds the table name is derived from the file, so the hidden table field is
    // not used.
    m_d.dbTableName = sourceKinds()[m_sourceKind->currentIndex()].hasTables ? m_table->text()
                                                                              : implicitTableName(m_d.dbSource, m_d.dbFileName);
    for (int i = 0; i < m_rows.size(); ++i) {
        const MappingRow &row = m_rows[i];
        FieldMapping f;
        f.check = row.check->isChecked();
        f.source = row.source->currentIndex();
        // Only the value for the active source is kept; the text of the other widget is dropped.
        f.value = f.source == kFromColumn ? row.column->currentText() : row.fixed->text();
        (m_price ? m_d.price.fields[size_t(i)] : m_d.address.fields[size_t(i)]) = f;
    }
    if (m_price) {
        PriceListSettings &p = m_d.price;
        p.porovnavat = m_matching->isChecked();
        p.reference = m_reference->currentIndex();
        p.novaPolozka = m_createNew->isChecked();
        p.hledatPouzeV = m_filter->isChecked();
        p.hledatVeSkup = m_filterInGroup->isChecked();
        p.typHodnota = m_rows[PfHodnota].kind->currentIndex();
        p.prodCenaTypCeny = m_rows[PfProdCena].kind->currentIndex();
        p.nastavNaNove = m_newOnly->isChecked();
        p.checkCenSkup = m_setPriceGroup->isChecked();
        p.cenSkupina = m_priceGroup->text();
        p.checkIdentif = m_setIdentifiers->isChecked();
        p.identif = m_identifiers->text();
        p.checkZaokrouhleni = m_setRounding->isChecked();
        p.zaokrouhleni = m_rounding->currentIndex();
        p.checkTypCeny = m_setPriceType->isChecked();
        p.typCeny = m_priceType->currentIndex();
        p.checkPrepocitat = m_setRecalc->isChecked();
        p.prepocitat = m_recalc->currentIndex();
        p.prepocPodle = m_recalcBy->currentIndex();
    } else {
        AddressSettings &a = m_d.address;
        a.porovnavat = m_matching->isChecked();
        a.reference = m_reference->currentIndex();
        a.novaPolozka = m_createNew->isChecked();
        a.nastavNaNove = m_newOnly->isChecked();
        a.checkCenHlad = m_setLevel->isChecked();
        a.cenHlad = m_level->text();
    }
}

Definition DefinitionCard::definition()
{
    // Before acceptance the current widgets are collected. After accept(), m_d already holds what
    // was collected, validated and saved, and it is returned without reading the widgets again.
    if (result() != Accepted)
        collect();
    return m_d;
}

void DefinitionCard::updateEnabled()
{
    // Read-only inputs were disabled by the constructor; returning here keeps them disabled.
    if (m_readOnly)
        return;
    const bool matching = m_matching->isChecked();
    m_reference->setEnabled(matching);
    // Creating new records applies only when matching; without matching everything is added as
    // new.
    m_createNew->setEnabled(matching);
    for (MappingRow &row : m_rows) {
        const bool on = row.check->isChecked();
        row.source->setEnabled(on);
        if (row.kind)
            row.kind->setEnabled(on);
        // The value page follows the source even for unchecked rows, so each row shows which kind
        // of value it holds.
        row.valueStack->setCurrentIndex(row.source->currentIndex() == kFixedValue ? 1 : 0);
        row.valueStack->setEnabled(on);
    }
    if (m_price) {
        // Placement of new items applies unless matching is on and creating new items is off. No
        // matching gives enabled, matching with create new gives enabled, and matching without it
        // gives disabled.
        const bool place = !(matching && !m_createNew->isChecked());
        m_newSheetButton->setEnabled(place);
        m_newGroupButton->setEnabled(place);
        m_newSheet->setEnabled(place);
        m_newGroup->setEnabled(place);
        m_filter->setEnabled(matching);
        const bool filter = matching && m_filter->isChecked();
        m_filterSheet->setEnabled(filter);
        m_filterSheetButton->setEnabled(filter);
        m_filterInGroup->setEnabled(filter);
        // The group filter needs both the filter and its group checkbox on.
        m_filterGroup->setEnabled(filter && m_filterInGroup->isChecked());
        m_filterGroupButton->setEnabled(filter && m_filterInGroup->isChecked());
        m_filterNote->setVisible(!filter);
        m_priceGroup->setEnabled(m_setPriceGroup->isChecked());
        m_priceGroupButton->setEnabled(m_setPriceGroup->isChecked());
        m_identifiers->setEnabled(m_setIdentifiers->isChecked());
        m_identifiersButton->setEnabled(m_setIdentifiers->isChecked());
        m_rounding->setEnabled(m_setRounding->isChecked());
        m_priceType->setEnabled(m_setPriceType->isChecked());
        m_recalc->setEnabled(m_setRecalc->isChecked());
        m_recalcBy->setEnabled(m_setRecalc->isChecked());
    } else {
        m_level->setEnabled(m_setLevel->isChecked());
        m_levelButton->setEnabled(m_setLevel->isChecked());
    }
}

void DefinitionCard::updateSourceKind()
{
    const SourceKindInfo &k = sourceKinds()[m_sourceKind->currentIndex()];
    // Spreadsheet kinds call the table a sheet, and the whole row is hidden for kinds whose file
    // is the only table.
    m_tableLabel->setText(k.sheets ? QStringLiteral("Název zdrojového lis&tu:") : QStringLiteral("Název zdrojové &tabulky:"));
    m_tableLabel->setVisible(k.hasTables);
    m_table->setVisible(k.hasTables);
    m_tableButton->setVisible(k.hasTables);
}

// -- Commands ----------------------------------------------------------------------------------

void DefinitionCard::chooseFile()
{
    const SourceKindInfo &k = sourceKinds()[m_sourceKind->currentIndex()];
    // The file dialog starts at the current file resolved through sourceFilePath; an empty field
    // leaves the start folder to the dialog.
    const QString start = m_file->text().isEmpty() ? QString() : sourceFilePath(m_s, m_file->text());
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte zdrojový soubor"), start, k.filter);
    if (file.isEmpty())
        return;
    m_file->setText(file);
    // For single-table kinds the file is the table, so its implicit name is shown and its columns
    // are read at once, with errors reported. Kinds with tables wait for chooseTable().
    if (!k.hasTables) {
        m_table->setText(implicitTableName(k.code, file));
        readColumns(false);
    }
}

void DefinitionCard::chooseTable()
{
    const SourceKindInfo &k = sourceKinds()[m_sourceKind->currentIndex()];
    QStringList tables;
    QString message;
    // Lists the tables of the file now in the field. On failure the message is shown and the
    // current table is kept.
    if (!listSourceTables(k.code, sourceFilePath(m_s, m_file->text()), &tables, &message)) {
        m_s.prompter.warning(message);
        return;
    }
    SourceTableDialog dlg(tables, m_table->text(), this);
    // Cancelling, or an empty choice, keeps the current table and columns.
    if (dlg.exec() != QDialog::Accepted || dlg.chosen().isEmpty())
        return;
    m_table->setText(dlg.chosen());
    readColumns(false);
}

void DefinitionCard::readColumns(bool quiet)
{
    const SourceKindInfo &k = sourceKinds()[m_sourceKind->currentIndex()];
    // Kinds with tables need a chosen table first; without one nothing is read and the column
    // lists stay as they are.
    if (k.hasTables && m_table->text().isEmpty())
        return;
    QStringList columns;
    QString message;
    bool ok = false;
    {
        // The progress scope ends with this block, so the wait indicator is gone before any error
        // is shown.
        ProgressScope wait(m_s.progress, kStructureWaitText);
        ok = listSourceColumns(k.code, sourceFilePath(m_s, m_file->text()), m_table->text(), &columns, &message);
    }
    if (!ok) {
        // Quiet reads report nothing. On failure the column lists keep their previous contents.
        if (!quiet)
            m_s.prompter.error(message);
        return;
    }
    setColumns(columns);
}

void DefinitionCard::chooseNewSheet()
{
    const std::optional<qint64> id = chooseSheet(m_s, SheetList::Mode::Select, m_d.price.idListu, this);
    // Cancelling, or a non-positive id, changes nothing.
    if (!id || *id <= 0)
        return;
    // A different sheet clears the chosen group, because groups are picked within a sheet. Picking
    // the same sheet again keeps the group.
    if (*id != m_d.price.idListu) {
        m_d.price.idSkup = 0;
        m_newGroup->clear();
    }
    m_d.price.idListu = *id;
    m_newSheet->setText(sheetName(*id));
}

void DefinitionCard::chooseNewGroup()
{
    // Groups are offered within the chosen sheet, so a sheet must be picked first.
    if (m_d.price.idListu <= 0) {
        m_s.prompter.information(kPickNewSheetFirstText);
        return;
    }
    const std::optional<qint64> id = chooseGroup(m_s, m_d.price.idListu, m_d.price.idSkup, this);
    if (!id || *id <= 0)
        return;
    m_d.price.idSkup = *id;
    m_newGroup->setText(groupName(*id));
}

void DefinitionCard::chooseFilterSheet()
{
    const std::optional<qint64> id = chooseSheet(m_s, SheetList::Mode::Select, m_d.price.idListuHledatV, this);
    if (!id || *id <= 0)
        return;
    // Like chooseNewSheet(), a different filter sheet clears the filter group.
    if (*id != m_d.price.idListuHledatV) {
        m_d.price.idSkupHledatV = 0;
        m_filterGroup->clear();
    }
    m_d.price.idListuHledatV = *id;
    m_filterSheet->setText(sheetName(*id));
}

void DefinitionCard::chooseFilterGroup()
{
    // The filter group is picked within the filter sheet, which must be chosen first.
    if (m_d.price.idListuHledatV <= 0) {
        m_s.prompter.information(kPickFilterSheetFirstText);
        return;
    }
    const std::optional<qint64> id = chooseGroup(m_s, m_d.price.idListuHledatV, m_d.price.idSkupHledatV, this);
    if (!id || *id <= 0)
        return;
    m_d.price.idSkupHledatV = *id;
    m_filterGroup->setText(groupName(*id));
}

void DefinitionCard::choosePriceGroup()
{
    // The field holds a group code. It is matched case-insensitively against the loaded groups to
    // preselect an id; the last match wins, and 0 means none.
    qint64 current = 0;
    for (const pricelist::PriceGroupRecord &g : pricelist::loadPriceGroups(m_s.company, false))
        if (g.Zkratka.compare(m_priceGroup->text(), Qt::CaseInsensitive) == 0)
            current = g.ID;
    // The global-scope qualifier calls the free picker function rather than this slot of the same
    // name.
    const std::optional<pricelist::PriceGroupRecord> g = ::choosePriceGroup(m_s, current, this);
    if (g)
        m_priceGroup->setText(g->Zkratka);
}

void DefinitionCard::chooseIdentifiers()
{
    const std::optional<QString> text = editIdentifiers(m_s, m_identifiers->text(), this);
    // The edited identifiers are cut to kIdentifWidth characters.
    if (text)
        m_identifiers->setText(text->left(pricelist::kIdentifWidth));
}

void DefinitionCard::chooseLevel()
{
    // The field holds the level code, which is passed in to preselect a level and written back
    // after picking.
    const std::optional<pricelist::PriceLevel> level = choosePriceLevel(m_s, m_level->text(), false, this);
    if (level)
        m_level->setText(level->Zkratka);
}

void DefinitionCard::editDescription()
{
    MemoEditorDialog dlg(m_description->toPlainText(), m_readOnly, this);
    // The editor also opens in read-only mode; its text is taken back only after OK when editing
    // is allowed.
    if (dlg.exec() == QDialog::Accepted && !m_readOnly)
        m_description->setPlainText(dlg.text());
}

void DefinitionCard::accept()
{
    if (m_readOnly)
        return;
    // collect() runs before validation, so the check sees exactly what would be saved.
    collect();
    const QString problem = validate(m_d);
    // A validation problem shows the message and keeps the dialog open for correction; a failed
    // save also keeps it open.
    if (!problem.isEmpty()) {
        m_s.prompter.warning(problem);
        return;
    }
    if (!saveDefinition(m_s, m_d))
        return;
    // The dialog closes as accepted only after saving, so exec() returning Accepted means the
    // definition was saved.
    QDialog::accept();
}

// Opens the card that fits the definition and returns its id once saved. It returns nullopt when
// the card is cancelled or the record lock cannot be taken.
std::optional<qint64> editDefinition(Session &s, const Definition &d, QWidget *parent)
{
    bool readOnly = definitionsReadOnly(s);
    RecordLock lock;
    // New definitions (id 0 or below) and read-only use take no lock. lock lives until this
    // function returns, so it spans the whole dialog.
    if (d.id > 0 && !readOnly) {
        lock = RecordLock::forCard(s, kImportTable, d.id, readOnly);
        if (!lock)
            return std::nullopt;
    }
    // The generic lambda runs either card type the same way. The card is a temporary bound to card
    // that lives until run returns.
    auto run = [](auto &&card) -> std::optional<qint64> {
        if (card.exec() != QDialog::Accepted)
            return std::nullopt;
        return card.definition().id;
    };
    // Money imports use their own card type; every other operation uses this one.
    if (d.typOperace == kMoneyImport)
        return run(MoneyDefinitionCard(s, d, readOnly, parent));
    return run(DefinitionCard(s, d, readOnly, parent));
}

// -- Small dialogs -----------------------------------------------------------------------------

MemoEditorDialog::MemoEditorDialog(const QString &text, bool readOnly, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmMemoEditor"));
    setWindowTitle(QStringLiteral("Editor"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_edit = new QPlainTextEdit(text, this);
    // In read-only mode the text can be read and selected but not changed.
    m_edit->setReadOnly(readOnly);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit, 1);
    layout->addWidget(buttons);
    resize(560, 380);
}

QString MemoEditorDialog::text() const { return m_edit->toPlainText(); }

SourceTableDialog::SourceTableDialog(const QStringList &tables, const QString &current, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmImportTabulky"));
    setWindowTitle(QStringLiteral("Vyberte importní tabulku"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    m_list = new QListWidget(this);
    m_list->addItems(tables);
    const QList<QListWidgetItem *> found = m_list->findItems(current, Qt::MatchExactly);
    // The current table is preselected when it is listed; otherwise the first row is, so OK has a
    // choice whenever the list is not empty.
    m_list->setCurrentRow(found.isEmpty() ? 0 : m_list->row(found.first()));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Storno"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Double-clicking a table accepts it at once.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nazev"), this));
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(360, 320);
}

// Gives an empty name when nothing is selected; chooseTable() treats that like a cancel.
QString SourceTableDialog::chosen() const { return m_list->currentItem() ? m_list->currentItem()->text() : QString(); }
