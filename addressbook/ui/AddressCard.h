#pragma once
#include "addressbook/AddressBook.h"
#include "core/locks/RecordLock.h"

#include <QDialog>
#include <memory>

class EditWatch;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QToolButton;
class WorkingWindow;
struct Session;
namespace ares {
class Lookup;
}

// "Karta adresy" (TfrmAdrKart): one company with its contact persons and document links, all
// written back when the card is saved. The caller has checked the rights.
class AddressCard : public QDialog
{
    Q_OBJECT
public:
    static inline const QString kLeaveUnsavedText = QStringLiteral("Opustit kartu adresy bez uložení ?");

    AddressCard(Session &s, addressbook::CardMode mode, qint64 id, QWidget *parent = nullptr);
    // Loads the company, takes its lock (edit mode) and, with an identification number, fills
    // the card from the register. False when the card must not be shown.
    bool prepare(const QString &ico = {});
    // The company's ID after a save.
    qint64 savedId() const { return m_card.company.id; }
    bool isReadOnly() const { return m_readOnly; }

    void accept() override;
    // Asks before edits are thrown away (Storno, Esc, closing the window).
    void reject() override;
    void done(int result) override;
    ~AddressCard() override;

private:
    QWidget *addressTab();
    QWidget *contactsTab();
    QWidget *documentsTab();
    void showCard();
    void readFields();
    void showContacts(int current);
    void showDocuments(int current);
    int currentContact() const;
    int currentDocument() const;
    void addContact();
    void editContact();
    void removeContact();
    void addDocument();
    void editDocument();
    void removeDocument();
    void openDocument();
    // The register query runs while the card stays usable; "..." again cancels it.
    enum class RegisterStep { Load, Verify };
    void registerLookup();
    void startRegisterLookup(RegisterStep step, const QString &ico);
    void registerAnswered(bool found);
    void loadFromRegister();
    void verifyWithRegister();
    void updateButtons();

    Session &m_s;
    addressbook::CardMode m_mode;
    qint64 m_id;
    addressbook::Card m_card;
    bool m_readOnly = false;
    RecordLock m_lock;
    EditWatch *m_watch = nullptr;  // from the moment the card is shown filled

    QLineEdit *m_nazev, *m_ulice, *m_psc, *m_misto, *m_stat, *m_ico, *m_dic, *m_telefon, *m_fax, *m_email, *m_www,
        *m_eanKod, *m_zprava, *m_cenHladina;
    QPlainTextEdit *m_poznamka;
    QTableWidget *m_contacts, *m_documents;
    QPushButton *m_ok;
    QList<QPushButton *> m_contactButtons;   // Opravit, Vyjmout
    QList<QPushButton *> m_documentButtons;  // Otevřít, Opravit, Vyjmout
    QToolButton *m_aresButton;
    RegisterStep m_registerStep = RegisterStep::Load;
    QString m_registerIco;  // as it was entered
    // The card's own working window: the card is modal, so only a window of its own stays
    // clickable. Declared before the query, which hides it when dropped.
    std::unique_ptr<WorkingWindow> m_registerWait;
    std::unique_ptr<ares::Lookup> m_registerQuery;
};
