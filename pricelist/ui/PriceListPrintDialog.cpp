/*
 * Builds the price-list print/export dialog. In it the user picks sheets, stock groups, marked
 * items, a dealer layout of price columns, a title, and print or export, and can keep these
 * choices as named stored settings. All widget state round-trips through PrintSettings: settings()
 * reads the widgets into one, and applySettings writes one back and recomputes the enabled state.
 * The load, save, standard and last-used paths all go through these two. On OK the request is
 * checked, the data set is built under a cancellable progress scope and passed to the output form
 * through m_openForm, and the settings are stored as the last used.
 */
#include "pricelist/ui/PriceListPrintDialog.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "output/PriceListTables.h"
#include "output/ui/PrintDialog.h"
#include "pricelist/PriceListData.h"
#include "pricelist/ui/PriceChoiceDialog.h"
#include "pricelist/ui/PrintSettingsChooser.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace pricelist;

namespace {

// Each check-list entry keeps its record id under this role, and ticked and tick match entries by
// that id, not by their text.
constexpr int kIdRole = Qt::UserRole + 1;

QListWidget *checkList(const QList<PrintChoice> &entries, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    for (const PrintChoice &c : entries) {
        auto *item = new QListWidgetItem(c.text, list);
        // The user can tick entries, and they start unticked; tick sets the stored state
        // afterwards.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        item->setData(kIdRole, c.id);
    }
    list->setMinimumHeight(90);
    return list;
}

// Returns the ticked ids in list order, or an empty list when nothing is ticked.
QList<qint64> ticked(const QListWidget *list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ids << list->item(i)->data(kIdRole).toLongLong();
    return ids;
}

void tick(QListWidget *list, const QList<qint64> &ids)
{
    // Every entry is set, so entries not named in ids become unticked. A stored id with no entry
    // in the list is dropped, and a later settings() no longer contains it.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(ids.contains(list->item(i)->data(kIdRole).toLongLong()) ? Qt::Checked : Qt::Unchecked);
}

} // namespace

PriceListPrintDialog::PriceListPrintDialog(Session &s, const PrintContext &context, QWidget *parent)
    : QDialog(parent), m_s(s), m_context(context)
{
    setObjectName(QStringLiteral("TfrmTiskExpCeniku"));
    setWindowTitle(QStringLiteral("Tisk - export ceníku"));
    // Shows the output form for a built data set, with the set moved into the PrintSource. accept
    // calls it only when loading was not cancelled.
    m_openForm = [this](int module, std::shared_ptr<const output::DotNetDataSet> data) {
        output::PrintSource source;
        source.module = module;
        source.priceList = std::move(data);
        output::PrintDialog form(m_s, source, std::nullopt, this);
        form.exec();
    };

    // Stored settings.
    auto *settingsRow = new QHBoxLayout;
    m_nameLabel = new QLabel(this);
    auto *load = new QPushButton(QStringLiteral("&Načíst nastavení"), this);
    auto *save = new QPushButton(QStringLiteral("&Uložit nastavení"), this);
    auto *saveMenu = new QMenu(save);
    QAction *saveCurrent = saveMenu->addAction(QStringLiteral("Uložit pod současným názvem"), this,
                                               &PriceListPrintDialog::saveUnderCurrentName);
    saveMenu->addAction(QStringLiteral("Uložit pod novým názvem"), this, &PriceListPrintDialog::saveUnderNewName);
    // Saving under the current name is offered only after settings were loaded or saved under a
    // name, that is while m_settingsId is non-zero. The menu checks this each time it opens.
    connect(saveMenu, &QMenu::aboutToShow, this, [this, saveCurrent] { saveCurrent->setEnabled(m_settingsId != 0); });
    save->setMenu(saveMenu);
    auto *standard = new QPushButton(QStringLiteral("&Standard"), this);
    standard->setToolTip(QStringLiteral("Aktivovat standardní nastavení"));
    // With autoDefault off, Enter does not press these buttons but stays with OK, the default
    // button.
    for (QPushButton *b : {load, save, standard})
        b->setAutoDefault(false);
    connect(load, &QPushButton::clicked, this, &PriceListPrintDialog::loadSettings);
    // Standard settings replace every choice, so the user is asked first.
    connect(standard, &QPushButton::clicked, this, [this] {
        if (m_s.prompter.question(QStringLiteral("Aktivovat standardní nastavení ?")))
            standardSettings();
    });
    settingsRow->addWidget(new QLabel(QStringLiteral("Nastavení:"), this));
    settingsRow->addWidget(m_nameLabel, 1);
    settingsRow->addWidget(load);
    settingsRow->addWidget(save);
    settingsRow->addWidget(standard);

    // Sheets.
    auto *sheetBox = new QGroupBox(QStringLiteral("Listy ceníku"), this);
    m_currentSheet = new QRadioButton(QStringLiteral("pouze &aktuální list"), sheetBox);
    m_allSheets = new QRadioButton(QStringLiteral("&všechny listy"), sheetBox);
    m_chosenSheets = new QRadioButton(QStringLiteral("vybrané &listy"), sheetBox);
    auto *sheetGroup = new QButtonGroup(sheetBox);
    for (QRadioButton *r : {m_currentSheet, m_allSheets, m_chosenSheets})
        sheetGroup->addButton(r);
    // The sheet choices are read once, when the dialog is built.
    m_sheetList = checkList(printSheetChoices(s.company), sheetBox);
    m_noSheetName = new QCheckBox(QStringLiteral("n&etisknout název listu"), sheetBox);
    auto *sheetRadios = new QHBoxLayout;
    sheetRadios->addWidget(m_currentSheet);
    sheetRadios->addWidget(m_allSheets);
    sheetRadios->addWidget(m_chosenSheets);
    sheetRadios->addStretch();
    auto *sheetLayout = new QVBoxLayout(sheetBox);
    sheetLayout->addLayout(sheetRadios);
    sheetLayout->addWidget(m_sheetList, 1);
    sheetLayout->addWidget(m_noSheetName);

    // Groups: only while the price list shows its groups.
    auto *groupBox = new QGroupBox(QStringLiteral("Skladové skupiny"), this);
    m_groupBox = new QWidget(groupBox);
    m_allGroups = new QRadioButton(QStringLiteral("všechny s&kupiny vybraných listů"), m_groupBox);
    m_chosenGroups = new QRadioButton(QStringLiteral("vybrané skupin&y"), m_groupBox);
    auto *groupGroup = new QButtonGroup(m_groupBox);
    groupGroup->addButton(m_allGroups);
    groupGroup->addButton(m_chosenGroups);
    m_groupList = checkList(printGroupChoices(s.company), m_groupBox);
    auto *groupRadios = new QHBoxLayout;
    groupRadios->addWidget(m_allGroups);
    groupRadios->addWidget(m_chosenGroups);
    groupRadios->addStretch();
    auto *innerGroups = new QVBoxLayout(m_groupBox);
    innerGroups->setContentsMargins(0, 0, 0, 0);
    innerGroups->addLayout(groupRadios);
    innerGroups->addWidget(m_groupList, 1);
    m_groupsOff = new QLabel(QStringLiteral("[skladové skupiny jsou vypnuté]"), groupBox);
    auto *groupLayout = new QVBoxLayout(groupBox);
    groupLayout->addWidget(m_groupsOff);
    groupLayout->addWidget(m_groupBox, 1);
    // While the price list hides its groups, the group choices are disabled and a note shows in
    // their place; accept then skips the group check.
    m_groupBox->setEnabled(context.groupsShown);
    m_groupsOff->setVisible(!context.groupsShown);

    // Items: the price list's filter as it is now, and the marked items.
    auto *filterBox = new QGroupBox(QStringLiteral("Filtr položek (aktuální stav v ceníku)"), this);
    auto *filterState = new QLabel(filterBox);
    if (context.filter.active) {
        filterState->setText(QStringLiteral("zapnutý"));
        filterState->setStyleSheet(QStringLiteral("color: blue; font-weight: bold;"));
    } else {
        filterState->setText(QStringLiteral("vypnutý"));
    }
    // The label shows how many items are marked. With no marks the box is disabled and unticked,
    // even when context.onlyMarked is true.
    m_onlyMarked = new QCheckBox(QStringLiteral("pouze &označené položky (%1)").arg(context.markedItems.size()), filterBox);
    m_onlyMarked->setEnabled(!context.markedItems.isEmpty());
    m_onlyMarked->setChecked(context.onlyMarked && !context.markedItems.isEmpty());
    auto *filterLayout = new QHBoxLayout(filterBox);
    filterLayout->addWidget(filterState);
    filterLayout->addStretch();
    filterLayout->addWidget(m_onlyMarked);

    // Dealer list.
    auto *dealerBox = new QGroupBox(QStringLiteral("Ceny"), this);
    m_dealer = new QCheckBox(QStringLiteral("&dealerský ceník"), dealerBox);
    m_basicWhenNoLevel = new QCheckBox(
        QStringLiteral("pokud cenová hladina na položce neexistuje, tisknout &základní prodejní cenu"), dealerBox);
    m_columnBox = new QWidget(dealerBox);
    auto *grid = new QGridLayout(m_columnBox);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Cena"), m_columnBox), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Typ ceny"), m_columnBox), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Nadpis sloupce"), m_columnBox), 0, 4);
    // There is one grid row per print column, each one row below its index because row 0 holds the
    // header labels. The source field is read-only and changes only through choosePrice.
    for (int n = 0; n < kPrintColumns; ++n) {
        ColumnRow &c = m_columns[size_t(n)];
        auto *label = new QLabel(QStringLiteral("%1. sloupec").arg(n + 1), m_columnBox);
        c.source = new QLineEdit(m_columnBox);
        c.source->setReadOnly(true);
        c.source->setMinimumWidth(110);
        // ClickFocus keeps the read-only source field out of the tab order.
        c.source->setFocusPolicy(Qt::ClickFocus);
        c.choose = new QPushButton(QStringLiteral("..."), m_columnBox);
        c.choose->setAutoDefault(false);
        c.choose->setFixedWidth(30);
        c.choose->setToolTip(QStringLiteral("Výběr ceny pro %1. sloupec").arg(n + 1));
        // n is captured by value, so each button opens the chooser for its own column.
        connect(c.choose, &QPushButton::clicked, this, [this, n] { choosePrice(n); });
        c.type = new QComboBox(m_columnBox);
        c.type->addItems(kPriceTypeTexts);
        c.heading = new QLineEdit(m_columnBox);
        c.heading->setMaxLength(kPrintHeadingWidth);
        label->setBuddy(c.choose);
        grid->addWidget(label, n + 1, 0);
        grid->addWidget(c.source, n + 1, 1);
        grid->addWidget(c.choose, n + 1, 2);
        grid->addWidget(c.type, n + 1, 3);
        grid->addWidget(c.heading, n + 1, 4);
    }
    grid->setColumnStretch(4, 1);
    auto *dealerLayout = new QVBoxLayout(dealerBox);
    dealerLayout->addWidget(m_dealer);
    dealerLayout->addWidget(m_basicWhenNoLevel);
    dealerLayout->addWidget(m_columnBox);

    auto *titleBox = new QGroupBox(QStringLiteral("Nadpis"), this);
    m_ownTitle = new QCheckBox(QStringLiteral("vlastní nadpis &ceníku"), titleBox);
    m_ownTitleText = new QLineEdit(titleBox);
    m_ownTitleText->setMaxLength(kPrintTitleWidth);
    auto *titleLayout = new QHBoxLayout(titleBox);
    titleLayout->addWidget(m_ownTitle);
    titleLayout->addWidget(m_ownTitleText, 1);

    auto *outputBox = new QGroupBox(QStringLiteral("Výstup"), this);
    m_print = new QRadioButton(QStringLiteral("&tisknout ceník"), outputBox);
    m_export = new QRadioButton(QStringLiteral("e&xportovat ceník do MS Excel"), outputBox);
    // Print is preselected. applySettings does not touch this choice; only setExportMode changes
    // it.
    m_print->setChecked(true);
    auto *outputLayout = new QHBoxLayout(outputBox);
    outputLayout->addWidget(m_print);
    outputLayout->addWidget(m_export);
    outputLayout->addStretch();

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("Storno"), this);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &PriceListPrintDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto *left = new QVBoxLayout;
    left->addWidget(sheetBox, 1);
    left->addWidget(groupBox, 1);
    left->addWidget(filterBox);
    auto *right = new QVBoxLayout;
    right->addWidget(dealerBox);
    right->addWidget(titleBox);
    right->addWidget(outputBox);
    right->addStretch();
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(settingsRow);
    layout->addLayout(columns, 1);
    layout->addLayout(buttons);

    // Any radio or checkbox toggle reruns updateEnabled, which reads all of them and so recomputes
    // the whole set.
    for (QRadioButton *r : {m_currentSheet, m_allSheets, m_chosenSheets, m_allGroups, m_chosenGroups})
        connect(r, &QRadioButton::toggled, this, &PriceListPrintDialog::updateEnabled);
    for (QCheckBox *c : {m_dealer, m_ownTitle})
        connect(c, &QCheckBox::toggled, this, &PriceListPrintDialog::updateEnabled);

    resize(940, 600);
    applySettings(PrintSettings::standard());
    // The user's last settings; their name is not remembered across openings.
    applySettings(loadLastPrintSettings(s));
    // Only the shown name is set here. m_settingsId is changed only by loadSettings and
    // saveUnderNewName.
    m_settingsName = kLastUsedName;
    m_nameLabel->setText(m_settingsName);
}

QString PriceListPrintDialog::settingsName() const { return m_settingsName; }

bool PriceListPrintDialog::exportMode() const { return m_export->isChecked(); }

// The two radios share a parent and are auto-exclusive, so checking one unchecks the other.
void PriceListPrintDialog::setExportMode(bool exportMode) { (exportMode ? m_export : m_print)->setChecked(true); }

void PriceListPrintDialog::updateEnabled()
{
    // The lists and the column grid are only disabled, never cleared, so their ticks and texts
    // return when the user switches back.
    m_sheetList->setEnabled(m_chosenSheets->isChecked());
    m_groupList->setEnabled(m_chosenGroups->isChecked());
    m_basicWhenNoLevel->setEnabled(m_dealer->isChecked());
    m_columnBox->setEnabled(m_dealer->isChecked());
    m_ownTitleText->setEnabled(m_ownTitle->isChecked());
}

PrintSettings PriceListPrintDialog::settings() const
{
    PrintSettings p;
    // The chain tests All, then Chosen, and in every other case gives Current.
    p.sheetChoice = m_allSheets->isChecked() ? SheetChoice::All : m_chosenSheets->isChecked() ? SheetChoice::Chosen : SheetChoice::Current;
    // Ticked sheets and groups are kept even while their lists are disabled, so a later switch to
    // Chosen brings them back.
    p.sheets = ticked(m_sheetList);
    p.noSheetName = m_noSheetName->isChecked();
    p.groupChoice = m_chosenGroups->isChecked() ? GroupChoice::Chosen : GroupChoice::All;
    p.groups = ticked(m_groupList);
    p.dealer = m_dealer->isChecked();
    p.basicWhenNoLevel = m_basicWhenNoLevel->isChecked();
    p.ownTitle = m_ownTitle->isChecked();
    p.ownTitleText = m_ownTitleText->text();
    for (int n = 0; n < kPrintColumns; ++n) {
        const ColumnRow &c = m_columns[size_t(n)];
        // Each column keeps its source text (the no-price text, the basic-price text or a level
        // code), whether price type index 1 is chosen, and its heading.
        p.columns[size_t(n)] = {c.source->text(), c.type->currentIndex() == 1, c.heading->text()};
    }
    return p;
}

void PriceListPrintDialog::applySettings(const PrintSettings &p)
{
    (p.sheetChoice == SheetChoice::All ? m_allSheets : p.sheetChoice == SheetChoice::Chosen ? m_chosenSheets : m_currentSheet)
        ->setChecked(true);
    tick(m_sheetList, p.sheets);
    m_noSheetName->setChecked(p.noSheetName);
    (p.groupChoice == GroupChoice::Chosen ? m_chosenGroups : m_allGroups)->setChecked(true);
    tick(m_groupList, p.groups);
    m_dealer->setChecked(p.dealer);
    m_basicWhenNoLevel->setChecked(p.basicWhenNoLevel);
    m_ownTitle->setChecked(p.ownTitle);
    m_ownTitleText->setText(p.ownTitleText);
    for (int n = 0; n < kPrintColumns; ++n) {
        const ColumnRow &c = m_columns[size_t(n)];
        const PrintColumn &col = p.columns[size_t(n)];
        // An empty stored source is shown as the no-price text.
        c.source->setText(col.source.isEmpty() ? kNoPrice : col.source);
        c.type->setCurrentIndex(col.sdph ? 1 : 0);
        c.heading->setText(col.heading);
    }
    // Checking a radio that is already checked emits no toggle, so the enabled state is recomputed
    // here directly.
    updateEnabled();
}

void PriceListPrintDialog::choosePrice(int column)
{
    ColumnRow &c = m_columns[size_t(column)];
    PriceChoice current;
    const QString source = c.source->text();
    // The field's text is the only state. The no-price and basic-price texts map to their kinds,
    // and any other text is taken as a level code; for example "ABC" becomes Level with levelCode
    // "ABC".
    current.kind = source == kNoPrice ? PriceChoice::NoPrice : source == kBasicPrice ? PriceChoice::BasicPrice : PriceChoice::Level;
    if (current.kind == PriceChoice::Level)
        current.levelCode = source;
    // The leading :: calls the free chooser function rather than this member of the same name.
    const std::optional<PriceChoice> chosen = ::choosePrice(m_s, QStringLiteral("%1. sloupec").arg(column + 1), current, this);
    if (!chosen)
        return;
    switch (chosen->kind) {
    case PriceChoice::NoPrice: c.source->setText(kNoPrice); break;
    case PriceChoice::BasicPrice: c.source->setText(kBasicPrice); break;
    case PriceChoice::Level: c.source->setText(chosen->levelCode); break;
    }
}

void PriceListPrintDialog::loadSettings()
{
    PrintSettingsChooser chooser(m_s, this);
    // Nothing changes when the chooser is cancelled or returns no record.
    if (chooser.exec() != QDialog::Accepted || !chooser.chosen())
        return;
    // The stored Hodnota text is parsed by fromText, the counterpart of the toText used when
    // saving.
    applySettings(PrintSettings::fromText(chooser.chosen()->Hodnota));
    m_settingsId = chooser.chosen()->ID;
    m_settingsName = chooser.chosen()->Nazev;
    m_nameLabel->setText(m_settingsName);
}

void PriceListPrintDialog::saveUnderCurrentName()
{
    if (!m_settingsId)
        return;
    // Overwrites the stored record under its id with the widgets' current settings and keeps its
    // name.
    updatePrintSettings(m_s, m_settingsId, m_settingsName, settings().toText());
}

void PriceListPrintDialog::saveUnderNewName()
{
    QString name;
    // Asks until a non-empty name is given; cancelling the prompt leaves without saving. The name
    // is trimmed and cut to kFilterNameWidth characters, so an input of only spaces counts as
    // empty.
    for (;;) {
        if (!m_s.prompter.input(QStringLiteral("Nastavení"), QStringLiteral("Název nastavení:"), name))
            return;
        name = name.trimmed().left(kFilterNameWidth);
        if (!name.isEmpty())
            break;
        m_s.prompter.warning(QStringLiteral("Musíte zadat název."));
    }
    const qint64 id = insertPrintSettings(m_s, name, settings().toText());
    // An id of 0 means nothing was inserted, and the current name and id stay as they were.
    if (!id)
        return;
    m_settingsId = id;
    m_settingsName = name;
    m_nameLabel->setText(m_settingsName);
}

void PriceListPrintDialog::standardSettings() { applySettings(PrintSettings::standard()); }

void PriceListPrintDialog::accept()
{
    PrintRequest request;
    request.settings = settings();
    request.context = m_context;
    // onlyMarked is taken from the checkbox, not from the context the dialog was opened with.
    request.context.onlyMarked = m_onlyMarked->isChecked();
    // Chosen with no sheet ticked is refused, and the dialog stays open.
    if (request.settings.sheetChoice == SheetChoice::Chosen && request.settings.sheets.isEmpty()) {
        m_s.prompter.information(QStringLiteral("Vyberte alespoň jeden list nebo filtr vypněte."));
        return;
    }
    // The group check applies only while groups are shown, because otherwise the group choice is
    // disabled.
    if (m_context.groupsShown && request.settings.groupChoice == GroupChoice::Chosen && request.settings.groups.isEmpty()) {
        m_s.prompter.information(QStringLiteral("Vyberte alespoň jednu skupinu nebo filtr vypněte."));
        return;
    }

    std::shared_ptr<output::DotNetDataSet> data;
    {
        // A cancel left from an earlier operation is cleared first, so only a cancel during this
        // load counts.
        m_s.progress.clearCancel();
        ProgressScope wait(m_s.progress,
                           QStringLiteral("Načítám data pro tisk/export - operace může trvat delší dobu, v závislosti na "
                                          "rozsahu vybrané množiny dat - [prosím čekejte...]"),
                           true);
        // The wait object lives only in this block, so it is destroyed before the output form
        // opens.
        data = std::make_shared<output::DotNetDataSet>(output::priceListDataSet(m_s, request, m_s.progress));
    }
    // The cancel flag is read once the block has ended and is then cleared again, so it does not
    // carry into the next operation.
    const bool cancelled = m_s.progress.cancelRequested();
    m_s.progress.clearCancel();
    // printModule picks the output module from the context and the print/export choice. A
    // cancelled load opens no form.
    if (!cancelled && m_openForm)
        m_openForm(printModule(request.context, exportMode()), std::move(data));

    {
        ProgressScope wait(m_s.progress, QStringLiteral("Uložení aktuálních filtrů...\n[prosím čekejte]"));
        // The last settings are stored even after a cancelled load, and the dialog closes in
        // either case.
        saveLastPrintSettings(m_s, request.settings);
    }
    QDialog::accept();
}

void printPriceList(Session &s, const PrintContext &context, QWidget *parent)
{
    std::unique_ptr<PriceListPrintDialog> dialog;
    {
        ProgressScope wait(s.progress, QStringLiteral("Příprava tisku/exportu...\nprosím čekejte..."));
        // The dialog is built inside the wait scope because its constructor reads the sheet and
        // group choices and the last settings. The scope ends before exec.
        dialog = std::make_unique<PriceListPrintDialog>(s, context, parent);
    }
    dialog->exec();
}
