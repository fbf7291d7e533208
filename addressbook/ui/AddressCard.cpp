/*
 * A dialog that shows one company of the address book with its contacts and document links, and
 * saves it in New and Edit mode. prepare must run before exec: in Edit mode it locks the record,
 * then it loads the card into m_card and fills the widgets. Contacts and links are edited directly
 * in m_card, while the address fields are copied back by readFields only when OK is pressed, just
 * before saveCard. An optional register query through ares::Lookup either fills an empty card or
 * compares it with the register. Closing the card in any way cancels that query and releases the
 * lock.
 */
#include "addressbook/ui/AddressCard.h"

#include "core/Progress.h"

#include "addressbook/Ares.h"
#include "addressbook/ui/AresComparisonDialog.h"
#include "addressbook/ui/CardHelpers.h"
#include "addressbook/ui/ContactDialog.h"
#include "addressbook/ui/DocumentLinkDialog.h"
#include "core/ui/EditWatch.h"
#include "core/ui/GridSearch.h"
#include "core/ui/WorkingWindow.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "pricelist/ui/PriceLevelList.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

using namespace addressbook;

namespace {

// A read-only table with one selected row at a time and a row height taken from the font, so the
// search and the buttons always act on a single contact or link.
QTableWidget *grid(const QStringList &headers, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setHorizontalHeaderLabels(headers);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->verticalHeader()->hide();
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    t->setWordWrap(false);
    t->horizontalHeader()->setStretchLastSection(true);
    return t;
}

QPushButton *button(const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    // Without this, a focused button would take Enter away from OK, the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

AddressCard::AddressCard(Session &s, CardMode mode, qint64 id, QWidget *parent)
    : QDialog(parent), m_s(s), m_mode(mode), m_id(id)
{
    setWindowTitle(mode == CardMode::View ? QStringLiteral("Karta adresy - prohlížení") : QStringLiteral("Karta adresy"));
    auto *tabs = new QTabWidget(this);
    tabs->addTab(addressTab(), QStringLiteral("Adresa"));
    tabs->addTab(contactsTab(), QStringLiteral("Kontaktní osoby"));
    tabs->addTab(documentsTab(), QStringLiteral("Dokumenty"));

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    // The view card has no OK; Storno then just closes it.
    m_ok->setVisible(mode != CardMode::View);
    QPushButton *cancel = button(QStringLiteral("Storno"), this);
    connect(m_ok, &QPushButton::clicked, this, &AddressCard::accept);
    connect(cancel, &QPushButton::clicked, this, &AddressCard::reject);
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addLayout(buttons);
    resize(640, 520);
}

QWidget *AddressCard::addressTab()
{
    auto *page = new QWidget(this);
    const auto edit = [page](int width, const char *column) {
        QLineEdit *e = cardui::lineEdit(width, page);
        e->setObjectName(QLatin1String(column));
        return e;
    };
    m_nazev = edit(Width::Nazev, "Nazev");
    m_ulice = edit(Width::Ulice, "Ulice");
    m_psc = edit(Width::Psc, "Psc");
    m_misto = edit(Width::Misto, "Misto");
    m_stat = edit(Width::Stat, "Stat");
    m_ico = edit(Width::ICO, "ICO");
    m_dic = edit(Width::DIC, "DIC");
    m_telefon = edit(Width::Telefon, "Telefon");
    m_fax = edit(Width::Fax, "Fax");
    m_email = edit(Width::Email, "Email");
    m_www = edit(Width::WWW, "WWW");
    m_eanKod = edit(Width::EANKod, "EANKod");
    m_zprava = edit(Width::Zprava, "Zprava");
    m_cenHladina = edit(Width::CenHladina, "CenHladina");
    // Only the two level buttons beside this field change it: the price-level choice writes the
    // chosen Zkratka, and "x" clears it.
    m_cenHladina->setReadOnly(true);
    m_poznamka = new QPlainTextEdit(page);

    QToolButton *aresButton = cardui::sideButton(QStringLiteral("..."), QStringLiteral("Ověření IČ z internetového registru ARES"), page);
    aresButton->setObjectName(QStringLiteral("ares"));
    connect(aresButton, &QToolButton::clicked, this, &AddressCard::registerLookup);
    m_aresButton = aresButton;
    QToolButton *level = cardui::sideButton(QStringLiteral("..."), QStringLiteral("Výběr cenové hladiny"), page);
    connect(level, &QToolButton::clicked, this, [this] {
        // choosePriceLevel receives the current abbreviation; when nothing is chosen, the field
        // stays unchanged.
        if (const std::optional<pricelist::PriceLevel> chosen = choosePriceLevel(m_s, m_cenHladina->text(), false, this))
            m_cenHladina->setText(chosen->Zkratka);
    });
    QToolButton *noLevel = cardui::sideButton(QStringLiteral("x"), QStringLiteral("Zrušení cenové hladiny"), page);
    connect(noLevel, &QToolButton::clicked, m_cenHladina, &QLineEdit::clear);
    auto *levelButtons = new QHBoxLayout;
    levelButtons->setContentsMargins(0, 0, 0, 0);
    levelButtons->addWidget(level);
    levelButtons->addWidget(noLevel);

    auto *g = new QGridLayout(page);
    int row = 0;
    // Places the label, the field and at most one side widget or side layout in column 2 of the
    // current row, then moves to the next row.
    const auto line = [&](const QString &label, QWidget *field, QWidget *side = nullptr, QLayout *sides = nullptr) {
        g->addWidget(new QLabel(label, page), row, 0);
        g->addWidget(field, row, 1);
        if (side)
            g->addWidget(side, row, 2);
        if (sides)
            g->addLayout(sides, row, 2);
        ++row;
    };
    line(QStringLiteral("Název"), m_nazev);
    line(QStringLiteral("Ulice"), m_ulice);
    line(QStringLiteral("PSČ"), m_psc, cardui::wirePostCode(m_s, m_psc, m_misto, this));
    line(QStringLiteral("Místo"), m_misto);
    line(QStringLiteral("Stát"), m_stat);
    line(QStringLiteral("IČ"), m_ico, aresButton);
    line(QStringLiteral("DIČ"), m_dic);
    line(QStringLiteral("Telefon"), m_telefon);
    line(QStringLiteral("Fax"), m_fax);
    line(QStringLiteral("E-mail"), m_email, cardui::mailButton(m_email, this));
    line(QStringLiteral("Internet"), m_www, cardui::webButton(m_www, this));
    line(QStringLiteral("EAN kód"), m_eanKod);
    line(QStringLiteral("Cenová hladina"), m_cenHladina, nullptr, levelButtons);
    line(QStringLiteral("Zpráva"), m_zprava);
    // The note takes the last row and spans both the field column and the side column.
    g->addWidget(new QLabel(QStringLiteral("Poznámka"), page), row, 0, Qt::AlignTop);
    g->addWidget(m_poznamka, row, 1, 1, 2);
    return page;
}

QWidget *AddressCard::contactsTab()
{
    auto *page = new QWidget(this);
    m_contacts = grid({QStringLiteral("Příjmení"), QStringLiteral("Jméno"), QStringLiteral("Funkce"), QStringLiteral("Telefon"),
                       QStringLiteral("Mobil"), QStringLiteral("E-mail"), QStringLiteral("Primární")},
                      page);
    connect(m_contacts, &QTableWidget::doubleClicked, this, &AddressCard::editContact);
    cardui::onEnter(m_contacts, [this] { editContact(); });
    // Typing in the contact grid jumps to the first contact whose surname starts with the typed
    // text, ignoring case; row i is contact i because showContacts fills the rows in
    // m_card.contacts order.
    new GridSearch(m_contacts, [this](const QString &text) {
        const QString wanted = text.toCaseFolded();
        for (int i = 0; i < m_card.contacts.size(); ++i)
            if (m_card.contacts[i].prijmeni.toCaseFolded().startsWith(wanted)) {
                m_contacts->setCurrentCell(i, 0);
                return;
            }
    });
    QPushButton *add = button(QStringLiteral("Přidat kontakt"), page);
    // Index 0 edits and index 1 removes; updateButtons disables both while the card has no
    // contact.
    m_contactButtons = {button(QStringLiteral("Opravit kontakt"), page), button(QStringLiteral("Vyjmout kontakt"), page)};
    connect(add, &QPushButton::clicked, this, &AddressCard::addContact);
    connect(m_contactButtons[0], &QPushButton::clicked, this, &AddressCard::editContact);
    connect(m_contactButtons[1], &QPushButton::clicked, this, &AddressCard::removeContact);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_contactButtons[0]);
    buttons->addWidget(m_contactButtons[1]);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_contacts);
    layout->addLayout(buttons);
    return page;
}

QWidget *AddressCard::documentsTab()
{
    auto *page = new QWidget(this);
    m_documents = grid({QStringLiteral("Popis"), QStringLiteral("Odkaz na soubor")}, page);
    m_documents->setColumnWidth(0, 220);
    connect(m_documents, &QTableWidget::doubleClicked, this, &AddressCard::openDocument);
    cardui::onEnter(m_documents, [this] { openDocument(); });
    QPushButton *add = button(QStringLiteral("&Přidat odkaz"), page);
    // Index 0 opens, 1 edits and 2 removes the current link; updateButtons disables all three
    // while the card has no link.
    m_documentButtons = {button(QStringLiteral("Otevřít &dokument"), page), button(QStringLiteral("&Opravit odkaz"), page),
                         button(QStringLiteral("&Vyjmout odkaz"), page)};
    connect(add, &QPushButton::clicked, this, &AddressCard::addDocument);
    connect(m_documentButtons[0], &QPushButton::clicked, this, &AddressCard::openDocument);
    connect(m_documentButtons[1], &QPushButton::clicked, this, &AddressCard::editDocument);
    connect(m_documentButtons[2], &QPushButton::clicked, this, &AddressCard::removeDocument);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_documentButtons[0]);
    buttons->addWidget(add);
    buttons->addWidget(m_documentButtons[1]);
    buttons->addWidget(m_documentButtons[2]);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_documents);
    layout->addLayout(buttons);
    return page;
}

bool AddressCard::prepare(const QString &ico)
{
    // A New card starts from newCard and skips both the lock and the read.
    m_card = newCard();
    if (m_mode == CardMode::Edit) {
        // Before the read, so the company cannot be deleted between reading and locking.
        m_lock = RecordLock::forCard(m_s, kTable, m_id, m_readOnly);
        // Without a lock there is no card: prepare fails and the caller does not call exec.
        if (!m_lock)
            return false;
    }
    if (m_mode != CardMode::New) {
        std::optional<Card> loaded;
        {
            // The wait window lives only in this block, so it is gone before any warning can show.
            ProgressScope wait(m_s.progress, QStringLiteral("Načítám adresu\nprosím čekejte..."));
            loaded = loadCard(m_s, m_id, m_mode);
        }
        if (!loaded) {
            // The lock is given back at once, since the card will not open.
            m_lock.release();
            m_s.prompter.warning(kReloadFailedText);
            return false;
        }
        m_card = *loaded;
    }
    // In Edit mode m_readOnly was handed to RecordLock::forCard; it decides here whether OK is
    // enabled and, below, whether edits are watched.
    m_ok->setEnabled(!m_readOnly);
    showCard();
    // A non-empty ICO from the caller is put into the field and loaded from the register; for
    // example, prepare("12345678") on a New card first shows empty fields and then fills them from
    // the answer.
    if (!ico.trimmed().isEmpty()) {
        m_ico->setText(ico);
        // Once the card's event loop runs, so the card shows while the register answers.
        QTimer::singleShot(0, this, [this, ico] { startRegisterLookup(RegisterStep::Load, ico); });
    }
    // Only an editable card watches for edits, and only from this point on, after showCard has
    // filled the fields; reject asks about what the watch saw.
    if (m_mode != CardMode::View && !m_readOnly)
        m_watch = new EditWatch(this);
    return true;
}

void AddressCard::showCard()
{
    const Company &c = m_card.company;
    m_nazev->setText(c.nazev);
    m_ulice->setText(c.ulice);
    m_psc->setText(c.psc);
    m_misto->setText(c.misto);
    m_stat->setText(c.stat);
    m_ico->setText(c.ico);
    m_dic->setText(c.dic);
    m_telefon->setText(c.telefon);
    m_fax->setText(c.fax);
    m_email->setText(c.email);
    m_www->setText(c.www);
    m_eanKod->setText(c.eanKod);
    m_zprava->setText(c.zprava);
    m_cenHladina->setText(c.cenHladina);
    m_poznamka->setPlainText(c.poznamka);
    // Both lists start at their first row.
    showContacts(0);
    showDocuments(0);
    m_nazev->setFocus();
}

void AddressCard::readFields()
{
    Company &c = m_card.company;
    c.nazev = m_nazev->text();
    c.ulice = m_ulice->text();
    c.psc = m_psc->text();
    c.misto = m_misto->text();
    c.stat = m_stat->text();
    c.ico = m_ico->text();
    c.dic = m_dic->text();
    c.telefon = m_telefon->text();
    c.fax = m_fax->text();
    c.email = m_email->text();
    c.www = m_www->text();
    c.eanKod = m_eanKod->text();
    c.zprava = m_zprava->text();
    c.cenHladina = m_cenHladina->text();
    c.poznamka = m_poznamka->toPlainText();
}

void AddressCard::showContacts(int current)
{
    // Rebuilds every row from m_card.contacts, and current is clamped to the rows that exist; for
    // example, removing the third of three contacts calls showContacts(2), which selects row 1 of
    // the two rows left.
    m_contacts->setRowCount(int(m_card.contacts.size()));
    for (int i = 0; i < m_card.contacts.size(); ++i) {
        const Contact &c = m_card.contacts[i];
        const QStringList cells = {c.prijmeni, c.jmeno, c.funkce, c.telefon, c.mobil, c.email,
                                   c.zobrazit ? QStringLiteral("ano") : QString()};
        for (int col = 0; col < cells.size(); ++col)
            m_contacts->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    // An empty list selects nothing, and updateButtons then disables the edit and remove buttons.
    if (!m_card.contacts.isEmpty())
        m_contacts->setCurrentCell(qBound(0, current, int(m_card.contacts.size()) - 1), 0);
    updateButtons();
}

void AddressCard::showDocuments(int current)
{
    QFileIconProvider icons;
    m_documents->setRowCount(int(m_card.documents.size()));
    for (int i = 0; i < m_card.documents.size(); ++i) {
        const DocumentLink &d = m_card.documents[i];
        auto *popis = new QTableWidgetItem(d.popis);
        // Links are resolved against the company's ID, and a missing file gets the generic file
        // icon.
        const QFileInfo file(resolveLink(m_s, m_card.company.id, d.file));
        popis->setIcon(file.exists() ? icons.icon(file) : icons.icon(QFileIconProvider::File));
        m_documents->setItem(i, 0, popis);
        m_documents->setItem(i, 1, new QTableWidgetItem(d.file));
    }
    if (!m_card.documents.isEmpty())
        m_documents->setCurrentCell(qBound(0, current, int(m_card.documents.size()) - 1), 0);
    updateButtons();
}

int AddressCard::currentContact() const
{
    const int r = m_contacts->currentRow();
    // Returns -1 when no row is current or the grid is out of step with m_card.contacts; callers
    // then do nothing.
    return r >= 0 && r < m_card.contacts.size() ? r : -1;
}

int AddressCard::currentDocument() const
{
    const int r = m_documents->currentRow();
    return r >= 0 && r < m_card.documents.size() ? r : -1;
}

void AddressCard::updateButtons()
{
    for (QPushButton *b : std::as_const(m_contactButtons))
        b->setEnabled(!m_card.contacts.isEmpty());
    for (QPushButton *b : std::as_const(m_documentButtons))
        b->setEnabled(!m_card.documents.isEmpty());
}

void AddressCard::addContact()
{
    Contact c;
    // The fresh GUID lets the contact be found again after sortCard reorders the list.
    c.repId = Database::newGuid();
    c.zobrazit = m_card.contacts.isEmpty();  // the first contact is offered as primary
    ContactDialog dialog(m_s, c, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_card.contacts << dialog.contact();
    if (m_card.contacts.last().zobrazit)
        setPrimary(m_card.contacts, int(m_card.contacts.size()) - 1);
    const QString repId = m_card.contacts.last().repId;
    sortCard(m_card);
    // Selects the new contact wherever sorting put it; repIds are compared because the indexes
    // change.
    for (int i = 0; i < m_card.contacts.size(); ++i)
        if (m_card.contacts[i].repId == repId)
            showContacts(i);
}

void AddressCard::editContact()
{
    const int i = currentContact();
    if (i < 0)
        return;
    ContactDialog dialog(m_s, m_card.contacts[i], this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Cancel leaves the contact as it was; only an accepted dialog replaces it.
    m_card.contacts[i] = dialog.contact();
    if (m_card.contacts[i].zobrazit)
        setPrimary(m_card.contacts, i);
    const QString repId = m_card.contacts[i].repId;
    sortCard(m_card);
    // The same search by repId as in addContact, since the edit can move the contact in the sorted
    // order.
    for (int j = 0; j < m_card.contacts.size(); ++j)
        if (m_card.contacts[j].repId == repId)
            showContacts(j);
}

void AddressCard::removeContact()
{
    const int i = currentContact();
    if (i < 0 || !m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout označený kontakt ?")))
        return;
    // Only m_card changes here; showContacts(i) then selects the row that took its place, or the
    // new last row.
    m_card.contacts.removeAt(i);
    showContacts(i);
}

void AddressCard::addDocument()
{
    DocumentLinkDialog dialog(m_s, m_card.company.id, {}, true, this);
    // The file choice comes before the dialog is shown.
    dialog.chooseFile();
    if (dialog.exec() != QDialog::Accepted)
        return;
    // As with contacts, links change only in m_card until accept passes the card to saveCard.
    m_card.documents << dialog.link();
    sortCard(m_card);
    showDocuments(int(m_card.documents.size()) - 1);
}

void AddressCard::editDocument()
{
    const int i = currentDocument();
    if (i < 0)
        return;
    DocumentLinkDialog dialog(m_s, m_card.company.id, m_card.documents[i], false, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_card.documents[i] = dialog.link();
    showDocuments(i);
}

void AddressCard::removeDocument()
{
    const int i = currentDocument();
    if (i < 0 || !m_s.prompter.question(QStringLiteral("Opravdu chcete vyjmout označený odkaz ?")))
        return;
    m_card.documents.removeAt(i);
    showDocuments(i);
}

void AddressCard::openDocument()
{
    const int i = currentDocument();
    if (i < 0)
        return;
    // The stored link is trimmed and resolved before the check, and a path that is not a regular
    // file gives a warning instead of being opened.
    const QString path = resolveLink(m_s, m_card.company.id, m_card.documents[i].file.trimmed());
    if (!QFileInfo(path).isFile()) {
        m_s.prompter.warning(QStringLiteral("Soubor %1 neexistuje!").arg(path));
        return;
    }
    // openUrl hands the file to the desktop, and false means no program took it.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        m_s.prompter.information(QStringLiteral("Se souborem %1 není asociován žádný program.").arg(path));
}

void AddressCard::registerLookup()
{
    // While a query runs, the ARES button works as its cancel button; Lookup then emits
    // finished(false) and no message appears.
    if (m_registerQuery && m_registerQuery->isRunning()) {
        m_registerQuery->cancel();
        return;
    }
    // Spaces alone do not count as an ICO; for example, "  " normalises to empty and only informs
    // the user.
    if (ares::normaliseIco(m_ico->text()).trimmed().isEmpty()) {
        m_s.prompter.information(ares::kIcoMissingText);
        return;
    }
    // An empty name means there is nothing to compare, so the register fills the card; otherwise
    // the card is verified against the register.
    startRegisterLookup(m_nazev->text().trimmed().isEmpty() ? RegisterStep::Load : RegisterStep::Verify, m_ico->text());
}

void AddressCard::startRegisterLookup(RegisterStep step, const QString &ico)
{
    // The wait window and the query are created on first use and kept for the card's life, so
    // later lookups reuse them.
    if (!m_registerQuery) {
        m_registerWait = std::make_unique<WorkingWindow>(this);
        m_registerQuery = std::make_unique<ares::Lookup>(m_s.prompter, *m_registerWait, this);
        m_registerQuery->setObjectName(QStringLiteral("registerQuery"));
        connect(m_registerQuery.get(), &ares::Lookup::finished, this, &AddressCard::registerAnswered);
    }
    // A second start while a query runs is ignored; for example, the deferred load from prepare
    // cannot overlap a click.
    if (m_registerQuery->isRunning())
        return;
    // The step and the ICO as entered are kept for registerAnswered, which runs once the query
    // finishes.
    m_registerStep = step;
    m_registerIco = ico;
    // registerAnswered restores this tooltip, since finished follows every start while the card is
    // open.
    m_aresButton->setToolTip(QStringLiteral("Zrušit načítání z registru ARES"));
    m_registerQuery->start(ares::settings(m_s), ico);
    // On the card, where the user looks, but low, over the note, so the fields stay in view
    // for whoever goes on typing.
    const QRect card = frameGeometry();
    // The wait window is centred horizontally and sits 60 pixels above the card's bottom edge; for
    // example, a card bottom at 700 and a window 80 high put its top at 560.
    m_registerWait->move(card.center().x() - m_registerWait->width() / 2,
                         card.bottom() - m_registerWait->frameGeometry().height() - 60);
}

void AddressCard::registerAnswered(bool found)
{
    m_aresButton->setToolTip(QStringLiteral("Ověření IČ z internetového registru ARES"));
    // A failed or cancelled query also ends here, with found false; when the query failed, the
    // Lookup has already shown why, so only the Load step restores the field.
    if (m_registerStep == RegisterStep::Load) {
        if (found)
            loadFromRegister();
        else
            m_ico->setText(m_registerIco);  // as it was entered
    } else if (found) {
        verifyWithRegister();
    }
}

void AddressCard::loadFromRegister()
{
    const ares::Record &r = m_registerQuery->record();
    // The register overwrites the name, the address and the ICO, which comes back as the register
    // gives it; a DIČ already on the card is kept.
    m_nazev->setText(r.name);
    m_ulice->setText(r.street);
    m_psc->setText(r.postCode);
    m_misto->setText(r.town);
    m_ico->setText(r.ico);
    if (m_dic->text().trimmed().isEmpty())
        m_dic->setText(r.dic);
}

void AddressCard::verifyWithRegister()
{
    const ares::Record r = m_registerQuery->record();
    ares::Verification v;
    v.ico = m_registerIco;
    v.card = {m_nazev->text(), m_ulice->text(), m_psc->text(), m_misto->text()};
    v.registry = {r.name, r.street, r.postCode, r.town};
    // All four fields are compared exactly, case included, and only a full match skips the dialog.
    if (v.same()) {
        if (m_dic->text().trimmed().isEmpty())
            m_dic->setText(r.dic);
        m_s.prompter.information(ares::kMatchText);
        return;
    }
    // The comparison dialog shows v; only acceptance copies the register's four values, leaving
    // the ICO and any filled DIČ alone.
    AresComparisonDialog dialog(v, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_nazev->setText(r.name);
    m_ulice->setText(r.street);
    m_psc->setText(r.postCode);
    m_misto->setText(r.town);
    if (m_dic->text().trimmed().isEmpty())
        m_dic->setText(r.dic);
}

void AddressCard::accept()
{
    // accept does nothing for a view or read-only card, whatever calls it.
    if (m_mode == CardMode::View || m_readOnly)
        return;
    if (m_nazev->text().trimmed().isEmpty()) {
        m_s.prompter.information(QStringLiteral("Musíte vyplnit název adresy."));
        m_nazev->setFocus();
        return;
    }
    // The widgets are copied into m_card.company only now, because contacts and links are already
    // there.
    readFields();
    // A failed save keeps the card open with the user's values.
    if (saveCard(m_s, m_card, m_mode))
        QDialog::accept();
}

AddressCard::~AddressCard() = default;

void AddressCard::reject()
{
    // The question is asked only when an edit watch exists (on editable cards), it saw an edit,
    // and the user's setting asks on leaving; answering no keeps the card open.
    if (m_watch && m_watch->edited() && m_s.userSettings.dotazPriOpusteni
        && !m_s.prompter.question(kLeaveUnsavedText))
        return;
    QDialog::reject();
}

void AddressCard::done(int result)
{
    // A register answer arriving after the card closed has nowhere to go.
    if (m_registerQuery) {
        // The query is disconnected first, because cancel emits finished(false), which would
        // otherwise run registerAnswered on a closing card and, in the Load step, rewrite the ICO
        // field.
        m_registerQuery->disconnect(this);
        m_registerQuery->cancel();
    }
    // Both accept and reject end in done, so the lock is released on every close.
    m_lock.release();
    QDialog::done(result);
}
