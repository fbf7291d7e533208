/*
 * Runs the data-import wizard as a stack of five pages (welcome, definition list, source file,
 * protocol, Money summary) moved by the Back and Next buttons. next() loads the list, then reloads
 * and checks the chosen definition. It then goes to the source-file page, or to the Money page for
 * Money definitions, where start() runs the import synchronously. Each line the run adds to or
 * removes from m_protocol is mirrored at once in the protocol view. While m_running is set, Close,
 * Esc and the window's close button are refused and only Přerušit is shown, which requests a
 * cancel on the session's progress.
 */
#include "import/ui/ImportWizard.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "import/MoneyImport.h"
#include "import/ui/DefinitionCard.h"
#include "import/ui/MoneyDefinitionCard.h"
#include "pricelist/Repricing.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QColor>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace import;

namespace {

// The definition used last since the program started: page 2 opens on it.
qint64 s_lastDefinition = 0;

// Page title: the default label font, bold and two points larger.
QLabel *heading(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    l->setFont(f);
    return l;
}

// Word-wrapped label, used for every paragraph of page text.
QLabel *wrapped(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

// Kinds of definition this program does not know (made by a newer version, say).
QString unknownKindText(int typOperace)
{
    return QStringLiteral("Tento druh importu (%1) není v tomto programu k dispozici.").arg(operationText(typOperace));
}

// Only these three kinds have a card and a run here; next(), editCurrent() and copyCurrent() all
// check it before going on.
bool knownKind(int typOperace)
{
    return typOperace == kPriceListImport || typOperace == kAddressImport || typOperace == kMoneyImport;
}

} // namespace

ImportWizard::ImportWizard(Session &s, QWidget *parent) : QDialog(parent), m_s(s)
{
    setObjectName(QStringLiteral("TfrmImport"));
    setWindowTitle(QStringLiteral("Import dat"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The order of addWidget calls must match the page enum values, because showPage() uses the
    // enum value directly as the stack index.
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(buildWelcome());
    m_pages->addWidget(buildDefinitions());
    m_pages->addWidget(buildSourceFile());
    m_pages->addWidget(buildProtocol());
    m_pages->addWidget(buildMoney());

    m_back = new QPushButton(QStringLiteral("< &Zpět"), this);
    m_next = new QPushButton(QStringLiteral("&Další >"), this);
    m_close = new QPushButton(QStringLiteral("Zavřít"), this);
    m_stop = new QPushButton(QStringLiteral("&Přerušit"), this);
    // Next is the only default button, so Enter advances the wizard; the others are not
    // auto-default, so focusing them does not take Enter away from Next.
    m_next->setDefault(true);
    for (QPushButton *b : {m_back, m_close, m_stop})
        b->setAutoDefault(false);
    connect(m_back, &QPushButton::clicked, this, &ImportWizard::back);
    connect(m_next, &QPushButton::clicked, this, &ImportWizard::next);
    connect(m_close, &QPushButton::clicked, this, &ImportWizard::reject);
    // Přerušit does not stop anything itself: it only sets the cancel request on the session's
    // progress, and start() clears it again after the run.
    connect(m_stop, &QPushButton::clicked, this, [this] { m_s.progress.requestCancel(); });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_close);
    buttons->addWidget(m_stop);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(line);
    layout->addLayout(buttons);
    setMinimumSize(620, 480);
    resize(720, 540);
    showPage(Welcome);

    // Assigned after the pages exist, because the callbacks write into m_protocolView; a removed
    // line drops the view's last block.
    m_protocol.added = [this](const Protocol::Line &l) { showLine(l); };
    m_protocol.removed = [this] { removeLine(); };
}

// -- Pages -------------------------------------------------------------------------------------

QWidget *ImportWizard::buildWelcome()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Import dat"), page));
    layout->addWidget(wrapped(QStringLiteral("Tento průvodce načte data z externího souboru (sešit MS Excel, soubor dBase, "
                                             "textový soubor, databáze Access a další) do ceníku nebo do adresáře firem "
                                             "podle zvolené importní definice. Importní definice určuje, který soubor "
                                             "a tabulka se čtou, podle čeho se hledají existující záznamy a které údaje "
                                             "se do nich přenesou."),
                              page));
    layout->addSpacing(8);
    auto *warning = wrapped(QStringLiteral("<b>Varování:</b> import může změnit velké množství záznamů. Před spuštěním "
                                           "importu proto doporučujeme provést zálohu dat (volba Ostatní / Zálohování "
                                           "&gt;&gt; Vytvoření zálohy)."),
                            page);
    warning->setTextFormat(Qt::RichText);
    layout->addWidget(warning);
    layout->addSpacing(8);
    layout->addWidget(wrapped(QStringLiteral("Pokračovat můžete tlačítkem [Další]"), page));
    // The red notice about other stations appears only when the repricing module returns a
    // non-empty text.
    const QString notice = pricelist::otherStationsNotice(m_s);
    if (!notice.isEmpty()) {
        auto *n = wrapped(notice, page);
        n->setStyleSheet(QStringLiteral("color: #a00000;"));
        layout->addWidget(n);
    }
    layout->addStretch();
    return page;
}

QWidget *ImportWizard::buildDefinitions()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *title = heading(QStringLiteral("Vyberte importní definici:"), page);
    layout->addWidget(title);
    auto *body = new QHBoxLayout;
    m_list = new QListWidget(page);
    title->setBuddy(m_list);
    body->addWidget(m_list, 1);
    auto *commands = new QVBoxLayout;
    m_add = new QPushButton(QStringLiteral("P&řidat"), page);
    // Přidat opens a menu instead of acting directly; each entry creates a new definition of its
    // kind through addDefinition().
    auto *menu = new QMenu(m_add);
    connect(menu->addAction(QStringLiteral("definici pro import &ceníku")), &QAction::triggered, this,
            [this] { addDefinition(kPriceListImport); });
    connect(menu->addAction(QStringLiteral("definici pro import &adresáře firem")), &QAction::triggered, this,
            [this] { addDefinition(kAddressImport); });
    connect(menu->addAction(QStringLiteral("definici pro import &dokladů z Money")), &QAction::triggered, this,
            [this] { addDefinition(kMoneyImport); });
    m_add->setMenu(menu);
    m_edit = new QPushButton(QStringLiteral("&Opravit"), page);
    m_copy = new QPushButton(QStringLiteral("&Kopírovat"), page);
    m_delete = new QPushButton(QStringLiteral("&Vyjmout"), page);
    for (QPushButton *b : {m_add, m_edit, m_copy, m_delete}) {
        b->setAutoDefault(false);
        commands->addWidget(b);
    }
    commands->addStretch();
    body->addLayout(commands);
    layout->addLayout(body, 1);
    layout->addWidget(new QLabel(QStringLiteral("Popis definice:"), page));
    m_description = new QPlainTextEdit(page);
    m_description->setReadOnly(true);
    m_description->setTabChangesFocus(true);
    m_description->setMaximumHeight(110);
    layout->addWidget(m_description);

    connect(m_edit, &QPushButton::clicked, this, &ImportWizard::editCurrent);
    connect(m_copy, &QPushButton::clicked, this, &ImportWizard::copyCurrent);
    connect(m_delete, &QPushButton::clicked, this, &ImportWizard::deleteCurrent);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &ImportWizard::editCurrent);
    connect(m_list, &QListWidget::currentRowChanged, this, &ImportWizard::updateListButtons);
    // WidgetShortcut context: Delete, Insert and F2 act only while the list has focus. Insert
    // opens the same menu as Přidat.
    auto *del = new QShortcut(QKeySequence(Qt::Key_Delete), m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, &ImportWizard::deleteCurrent);
    auto *ins = new QShortcut(QKeySequence(Qt::Key_Insert), m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(ins, &QShortcut::activated, m_add, &QPushButton::showMenu);
    auto *f2 = new QShortcut(QKeySequence(Qt::Key_F2), m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(f2, &QShortcut::activated, this, &ImportWizard::editCurrent);
    return page;
}

QWidget *ImportWizard::buildSourceFile()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Zdrojový soubor"), page));
    auto *label = new QLabel(QStringLiteral("Název zdrojového &souboru:"), page);
    layout->addWidget(label);
    auto *row = new QHBoxLayout;
    m_file = new QLineEdit(page);
    label->setBuddy(m_file);
    auto *browse = new QToolButton(page);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Vyberte zdrojový soubor"));
    connect(browse, &QToolButton::clicked, this, &ImportWizard::chooseSourceFile);
    row->addWidget(m_file, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    layout->addSpacing(12);
    layout->addWidget(wrapped(QStringLiteral("Klepnutím na tlačítko [Další] zahájíte import dat ze zdrojového souboru. "
                                             "Během importu není vhodné pořizovat nebo měnit data na ostatních stanicích "
                                             "v síti."),
                              page));
    layout->addStretch();
    return page;
}

QWidget *ImportWizard::buildProtocol()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    auto *title = heading(QStringLiteral("Protokol importu:"), page);
    layout->addWidget(title);
    m_protocolView = new QTextEdit(page);
    m_protocolView->setReadOnly(true);
    m_protocolView->setTabChangesFocus(true);
    m_protocolView->setLineWrapMode(QTextEdit::WidgetWidth);
    title->setBuddy(m_protocolView);
    layout->addWidget(m_protocolView, 1);
    m_progress = new QProgressBar(page);
    // Range 0..1 with value 0 shows an empty bar until showProgress() sets the real range.
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    layout->addWidget(m_progress);
    auto *row = new QHBoxLayout;
    // Hidden until a run ends with RunOutcome::Failed; start() hides it again at the next run.
    m_failed = new QLabel(kRunFailedText, page);
    m_failed->setStyleSheet(QStringLiteral("color: #c00000; font-weight: bold;"));
    m_failed->hide();
    m_save = new QPushButton(QStringLiteral("&Uložit protokol"), page);
    m_save->setAutoDefault(false);
    connect(m_save, &QPushButton::clicked, this, &ImportWizard::saveProtocolAs);
    row->addWidget(m_failed, 1);
    row->addStretch();
    row->addWidget(m_save);
    layout->addLayout(row);
    return page;
}

QWidget *ImportWizard::buildMoney()
{
    auto *page = new QWidget(this);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(heading(QStringLiteral("Import dokladů z Money"), page));
    layout->addWidget(wrapped(kMoneyReadyText, page));
    layout->addSpacing(8);
    // The label is rich text, so the notice body is HTML-escaped to show any < or & literally,
    // while the lead is wrapped in bold.
    auto *notice = wrapped(QStringLiteral("<b>") + kMoneyNoticeLead + QStringLiteral("</b> ") + kMoneyNoticeText.toHtmlEscaped(),
                           page);
    notice->setTextFormat(Qt::RichText);
    layout->addWidget(notice);
    layout->addSpacing(12);
    // What the run will read, from the definition's settings.
    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Selectable, wrapped value labels, so long folder paths can be read and copied.
    const auto value = [page] {
        auto *l = new QLabel(page);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        return l;
    };
    m_moneyYear = value();
    m_moneyAgenda = value();
    m_moneyKind = value();
    m_moneyPrices = value();
    form->addRow(QStringLiteral("Složka účetního roku:"), m_moneyYear);
    form->addRow(QStringLiteral("Složka agendy:"), m_moneyAgenda);
    form->addRow(QStringLiteral("Druh dokladu:"), m_moneyKind);
    form->addRow(QStringLiteral("Převzít ceny:"), m_moneyPrices);
    layout->addLayout(form);
    layout->addSpacing(12);
    layout->addWidget(wrapped(QStringLiteral("Klepnutím na tlačítko [Další] zahájíte import dokladů."), page));
    layout->addStretch();
    return page;
}

void ImportWizard::showMoneySettings()
{
    // Re-parsed from the definition's raw settings each time a Money definition is chosen. Empty
    // paths show "(nevyplněno)" and others show native separators.
    const MoneySettings m = MoneySettings::parse(m_definition.rawSettings);
    const auto folder = [](const QString &path) {
        return path.isEmpty() ? QStringLiteral("(nevyplněno)") : QDir::toNativeSeparators(path);
    };
    m_moneyYear->setText(folder(m.yearPath));
    m_moneyAgenda->setText(folder(m.agendaPath));
    m_moneyKind->setText(m.druhDokl);
    m_moneyPrices->setText(m.importPC ? QStringLiteral("ano") : QStringLiteral("ne"));
}

// -- Navigation --------------------------------------------------------------------------------

int ImportWizard::page() const { return m_pages->currentIndex(); }

// Back exists only on the list, source-file and Money pages. Next is hidden on the protocol page,
// so after a run only Close remains. Close and Přerušit swap by m_running, so showPage() must be
// called again whenever m_running changes.
void ImportWizard::showPage(int page)
{
    m_pages->setCurrentIndex(page);
    const bool protocol = page == Protocol;
    m_back->setVisible(page == Definitions || page == SourceFile || page == Money);
    m_next->setVisible(!protocol);
    m_close->setVisible(!m_running);
    m_stop->setVisible(m_running);
    if (page == Definitions)
        m_list->setFocus();
    else if (page == SourceFile)
        m_file->setFocus();
    else if (!protocol)
        m_next->setFocus();
}

// Each case either stays on the current page (after a message or a failed check) or moves exactly
// one step forward.
void ImportWizard::next()
{
    switch (page()) {
    case Welcome: {
        {
            // The inner braces end the wait message before the list page appears. The list reopens
            // on the last used definition, or on the first row if it is gone.
            ProgressScope wait(m_s.progress, QStringLiteral("Načítání seznamu, prosím čekejte ..."));
            reloadList(s_lastDefinition);
        }
        showPage(Definitions);
        return;
    }
    case Definitions: {
        // Stays on the list with a message; nothing can run without a definition.
        if (m_list->count() == 0) {
            m_s.prompter.information(kEmptyListText);
            return;
        }
        std::optional<Definition> d;
        {
            ProgressScope wait(m_s.progress, QStringLiteral("Příprava importu, prosím čekejte ..."));
            // Reloaded from the database rather than taken from the list item, so changes by other
            // users are seen. nullopt means the record is gone, and the list is refreshed from its
            // first row.
            d = loadDefinition(m_s.company, currentId());
        }
        if (!d) {
            reloadList(0);
            return;
        }
        // Unknown kinds and a refused run permission both leave the wizard on the list page.
        if (!knownKind(d->typOperace)) {
            m_s.prompter.information(unknownKindText(d->typOperace));
            return;
        }
        if (!mayRunDefinition(m_s, *d))
            return;
        m_definition = *d;
        // Remembered only after all checks pass, so a refused definition does not become the next
        // starting row.
        s_lastDefinition = d->id;
        if (d->typOperace == kMoneyImport) {
            showMoneySettings();
            showPage(Money);
            return;
        }
        // Prefilled from the definition's file name as sourceFilePath() resolves it; the user may
        // change it for this run only.
        m_file->setText(QDir::toNativeSeparators(sourceFilePath(m_s, d->dbFileName)));
        showPage(SourceFile);
        return;
    }
    case SourceFile:
        // An empty or whitespace-only name is rejected; whether the file exists is left to the
        // run.
        if (m_file->text().trimmed().isEmpty()) {
            m_s.prompter.warning(QStringLiteral("Zadejte název zdrojového souboru."));
            return;
        }
        start();
        return;
    // Money runs read their folders from the definition's settings, so there is no source-file
    // page.
    case Money:
        start();
        return;
    default:
        return;
    }
}

void ImportWizard::back()
{
    // Back mirrors next(): the source-file and Money pages both return to the list, and the list
    // returns to the welcome page.
    if (page() == Definitions)
        showPage(Welcome);
    else if (page() == SourceFile || page() == Money)
        showPage(Definitions);
}

// -- Definition list ---------------------------------------------------------------------------

void ImportWizard::reloadList(qint64 selectId)
{
    // Each item keeps the ID in Qt::UserRole and the description in Qt::UserRole + 1, so selection
    // changes need no database read. If selectId is not in the list (for example 0), row stays 0
    // and the first definition is selected.
    m_list->clear();
    int row = 0;
    const QList<DefinitionRow> rows = listDefinitions(m_s.company);
    for (int i = 0; i < rows.size(); ++i) {
        auto *item = new QListWidgetItem(rows[i].nazev, m_list);
        item->setData(Qt::UserRole, rows[i].id);
        item->setData(Qt::UserRole + 1, rows[i].popis);
        item->setToolTip(operationText(rows[i].typOperace));
        if (rows[i].id == selectId)
            row = i;
    }
    if (m_list->count() > 0)
        m_list->setCurrentRow(row);
    // Called explicitly because setCurrentRow() does not run for an empty list, which would leave
    // the buttons and description stale.
    updateListButtons();
}

// Returns 0 when nothing is selected; every caller treats id <= 0 as "no definition".
qint64 ImportWizard::currentId() const
{
    const QListWidgetItem *item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toLongLong() : 0;
}

void ImportWizard::updateListButtons()
{
    const bool any = m_list->count() > 0 && m_list->currentItem();
    m_edit->setEnabled(any);
    m_copy->setEnabled(any);
    m_delete->setEnabled(any);
    // The description shown is the one read at the last reloadList(), not a fresh copy.
    m_description->setPlainText(any ? m_list->currentItem()->data(Qt::UserRole + 1).toString() : QString());
}

void ImportWizard::addDefinition(int typOperace)
{
    // The permission check comes first, so no card opens for a user who may not add definitions.
    if (!mayAddDefinition(m_s))
        return;
    const Definition d = typOperace == kMoneyImport     ? newMoneyDefinition()
                         : typOperace == kAddressImport ? Definition::newAddressBook()
                                                        : Definition::newPriceList();
    // The list is reloaded only when something was saved, selecting the new record by its ID.
    if (const std::optional<qint64> id = editDefinition(m_s, d, this))
        reloadList(*id);
}

void ImportWizard::editCurrent()
{
    const qint64 id = currentId();
    // A missing selection or a refused permission ends silently.
    if (id <= 0 || !mayOpenImport(m_s))
        return;
    std::optional<Definition> d = loadDefinition(m_s.company, id);
    if (!d) {
        m_s.prompter.error(QStringLiteral(
            "Při obnově tabulky došlo k chybě, požadovaný záznam byl pravděpodobně smazán jiným uživatelem."));
        reloadList(0);
        return;
    }
    // The editor is a plain text box over rawSettings. It saves only when accepted and not
    // read-only; if the record lock for editing cannot be taken, nothing opens.
    if (!knownKind(d->typOperace)) {
        // Unknown kinds keep their settings as text, edited as such.
        bool readOnly = definitionsReadOnly(m_s);
        RecordLock lock = readOnly ? RecordLock() : RecordLock::forCard(m_s, kImportTable, id, readOnly);
        if (!lock)
            return;
        MemoEditorDialog editor(d->rawSettings, readOnly, this);
        if (editor.exec() == QDialog::Accepted && !readOnly) {
            d->rawSettings = editor.text();
            saveDefinition(m_s, *d);
        }
        return;
    }
    // The list is reloaded even on cancel, with the edited row kept selected, so edits by others
    // also appear.
    if (const std::optional<qint64> saved = editDefinition(m_s, *d, this))
        reloadList(*saved);
    else
        reloadList(id);
}

void ImportWizard::copyCurrent()
{
    const qint64 id = currentId();
    if (id <= 0 || !mayAddDefinition(m_s))
        return;
    std::optional<Definition> d = loadDefinition(m_s.company, id);
    // Unknown kinds cannot be copied; the command does nothing for them.
    if (!d || !knownKind(d->typOperace))
        return;
    // ID 0 makes editDefinition() open the card as a copy, which is saved as a new record.
    d->id = 0;
    if (const std::optional<qint64> saved = editDefinition(m_s, *d, this))
        reloadList(*saved);
}

void ImportWizard::deleteCurrent()
{
    // The row is taken before reloadList() resets the selection.
    const int row = m_list->currentRow();
    const qint64 id = currentId();
    if (id <= 0)
        return;
    // If deleting fails, the list is reloaded with the same definition selected.
    if (!deleteDefinition(m_s, id)) {
        reloadList(id);
        return;
    }
    // The cursor moves to the following row, or the preceding one at the end.
    reloadList(0);
    // Example: deleting row 4 of five rows leaves four; qMin(4, 3) selects row 3, the former row
    // 3. Deleting row 1 selects the new row 1, which was row 2 before.
    if (m_list->count() > 0)
        m_list->setCurrentRow(qMin(row, m_list->count() - 1));
}

// -- Source file -------------------------------------------------------------------------------

QString ImportWizard::sourceFileName() const { return m_file->text(); }
void ImportWizard::setSourceFileName(const QString &file) { m_file->setText(file); }

void ImportWizard::chooseSourceFile()
{
    // The dialog opens at the current text. On cancel it returns an empty name and the field keeps
    // its value.
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Vyberte zdrojový soubor"), m_file->text(),
                                                      QStringLiteral("Všechny soubory (*)"));
    if (!file.isEmpty())
        m_file->setText(QDir::toNativeSeparators(file));
}

// -- Run ---------------------------------------------------------------------------------------

void ImportWizard::start()
{
    // Set before showPage() so Přerušit replaces Close, and so reject() and closeEvent() refuse to
    // close during the run.
    m_running = true;
    m_protocolView->clear();
    m_failed->hide();
    m_save->setEnabled(false);
    showPage(Protocol);
    m_stop->setFocus();
    RunOptions options;
    // The name typed here is for this run only; the definition keeps its own.
    options.fileName = QDir::fromNativeSeparators(m_file->text().trimmed());
    options.progress = [this](qint64 done, qint64 total) { showProgress(done, total); };
    // Starts the timer that showProgress() uses to throttle repaints.
    m_repaint.start();
    // Lets the protocol page paint before runImport() blocks the event loop.
    QApplication::processEvents();
    m_result = runImport(m_s, m_definition, m_protocol, options);
    m_running = false;
    // Clears a pending cancel so the next run does not start already cancelled.
    m_s.progress.clearCancel();
    m_save->setEnabled(true);
    // Called again now that m_running is false, to swap Přerušit back to Close.
    showPage(Protocol);
    m_close->setFocus();
    if (m_result.outcome == RunOutcome::Failed) {
        m_failed->show();
        m_s.prompter.error(kRunFailedText);
    }
}

// The first line goes into the empty document's block and each later line opens a new block. Bold,
// BoldGreen and Red styles set weight and colour; other styles use the plain format.
void ImportWizard::showLine(const Protocol::Line &line)
{
    // Plain text with a format per line: leading spaces and every character stay as written.
    QTextCharFormat format;
    if (line.style == Protocol::Style::Bold || line.style == Protocol::Style::BoldGreen)
        format.setFontWeight(QFont::Bold);
    if (line.style == Protocol::Style::BoldGreen)
        format.setForeground(QColor(0x00, 0x70, 0x00));
    if (line.style == Protocol::Style::Red)
        format.setForeground(QColor(0xc0, 0x00, 0x00));
    QTextCursor c(m_protocolView->document());
    c.movePosition(QTextCursor::End);
    if (!m_protocolView->document()->isEmpty())
        c.insertBlock();
    c.insertText(line.text, format);
    m_protocolView->setTextCursor(c);
    m_protocolView->ensureCursorVisible();
    // User input is excluded here, so a click cannot start anything re-entrant mid-line; Přerušit
    // is taken in showProgress().
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ImportWizard::removeLine()
{
    // Selects the block under the cursor at the end of the document and deletes it, taking back
    // the line showLine() added last.
    QTextCursor c(m_protocolView->document());
    c.movePosition(QTextCursor::End);
    c.select(QTextCursor::BlockUnderCursor);
    c.removeSelectedText();
}

void ImportWizard::showProgress(qint64 done, qint64 total)
{
    // The bar's int range is capped at 1,000,000. Example: total 5,000,000 and done 2,500,000 give
    // max 1,000,000 and value 2,500,000 * 1,000,000 / 5,000,000 = 500,000. The product stays
    // within qint64 because done is capped at total. A total of 0 shows an empty bar.
    const int max = total > 0 ? int(qMin<qint64>(total, 1000000)) : 1;
    m_progress->setRange(0, max);
    m_progress->setValue(total > 0 ? int(qMin(done, total) * max / total) : 0);
    // The window repaints and takes "Přerušit" a few times a second.
    if (m_repaint.elapsed() >= 40 || done >= total) {
        m_repaint.restart();
        QApplication::processEvents();
    }
}

QString ImportWizard::protocolText() const { return m_protocol.toText(); }

bool ImportWizard::saveProtocol(const QString &path)
{
    QString error;
    // On failure the error text from Protocol::save() is shown and false returned, so callers need
    // not report it again.
    if (!m_protocol.save(path, &error)) {
        m_s.prompter.error(error);
        return false;
    }
    return true;
}

void ImportWizard::saveProtocolAs()
{
    QFileDialog dlg(this, QStringLiteral("Uložit do souboru"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters({QStringLiteral("Textové soubory (*.TXT *.txt)"), QStringLiteral("Všechny soubory (*)")});
    // TXT is appended when the typed name has no suffix.
    dlg.setDefaultSuffix(QStringLiteral("TXT"));
    // A cancelled dialog or an empty selection saves nothing.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return;
    saveProtocol(dlg.selectedFiles().first());
}

void ImportWizard::reject()
{
    // Close and Esc are ignored during a run; the run ends only by finishing or through Přerušit.
    if (m_running)
        return;
    QDialog::reject();
}

void ImportWizard::closeEvent(QCloseEvent *event)
{
    // The same rule for the window's close button.
    if (m_running) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void openImportWizard(Session &s, QWidget *parent)
{
    // The wizard is built only after the permission check; exec() keeps it modal until it is
    // closed.
    if (!mayOpenImport(s))
        return;
    ImportWizard wizard(s, parent);
    wizard.exec();
}
