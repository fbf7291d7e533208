/*
 * Entry points to the address book for the rest of the program. Each one first checks the user's
 * right to open the address book and, without it, returns with no window and no value. A window is
 * shown only after its load or prepare has succeeded.
 */
#include "addressbook/ui/AddressBookWindows.h"

#include "addressbook/AddressBook.h"
#include "addressbook/ui/AddressCard.h"
#include "addressbook/ui/AddressList.h"
#include "addressbook/ui/PostCodeList.h"
#include "core/Prompter.h"
#include "core/Session.h"

void openAddressBook(Session &s, QWidget *parent, const AddressPrintHook &print, const AddressXmlHook &exportXml)
{
    if (!checkRight(s, Module::Adresar, Access::Open))
        return;
    AddressList list(s, AddressList::Mode::Maintain, parent);
    list.setPrintHook(print);
    list.setXmlHook(exportXml);
    if (list.load())
        list.exec();
}

std::optional<qint64> chooseCompanyAddress(Session &s, QWidget *parent)
{
    if (!checkRight(s, Module::Adresar, Access::Open))
        return std::nullopt;
    AddressList list(s, AddressList::Mode::Choose, parent);
    // An accepted list with no current company counts as no choice.
    if (!list.load() || list.exec() != QDialog::Accepted || !list.currentId())
        return std::nullopt;
    return list.currentId();
}

void showCompanyDetail(Session &s, qint64 id, QWidget *parent)
{
    if (!checkRight(s, Module::Adresar, Access::Open))
        return;
    // The check comes before the card is built, so a company deleted in the meantime gets this
    // warning instead of a failed card.
    if (addressbook::readListRows(s, {id}).isEmpty()) {
        s.prompter.warning(QStringLiteral("Detail nelze zobrazit - adresa již byla smazána z adresáře."));
        return;
    }
    AddressCard card(s, addressbook::CardMode::View, id, parent);
    if (card.prepare())
        card.exec();
}

std::optional<postcodes::Entry> choosePostCode(Session &s, QWidget *parent)
{
    if (!checkRight(s, Module::Adresar, Access::Open))
        return std::nullopt;
    PostCodeList list(s, true, parent);
    if (!list.load() || list.exec() != QDialog::Accepted)
        return std::nullopt;
    return list.current();
}
