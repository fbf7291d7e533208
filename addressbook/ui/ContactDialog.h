/*
 * Declares the contact dialog. It keeps the Session for messages, the contact it opened with as
 * the base for contact(), and one editor widget for each field shown.
 */
#pragma once
#include "addressbook/AddressBook.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
struct Session;

// "Kontakt adresy" (TfrmKontakt): one contact person of the address card.
class ContactDialog : public QDialog
{
    Q_OBJECT
public:
    ContactDialog(Session &s, const addressbook::Contact &contact, QWidget *parent = nullptr);
    addressbook::Contact contact() const;

    void accept() override;

private:
    Session &m_s;
    addressbook::Contact m_contact;
    QComboBox *m_titulPred, *m_titulZa;
    QLineEdit *m_prijmeni, *m_jmeno, *m_funkce, *m_ulice, *m_psc, *m_misto, *m_telefon, *m_mobil, *m_email;
    QPlainTextEdit *m_poznamka;
    QCheckBox *m_zobrazit;
};
