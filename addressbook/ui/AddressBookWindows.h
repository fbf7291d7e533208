#pragma once
#include "addressbook/PostCodes.h"

#include <QList>
#include <functional>
#include <optional>

class QWidget;
struct Session;

// "Tisk" of the address list: the print form for the given companies (the marked ones, else all, in
// list order). Set by the program; without it the button stays disabled.
using AddressPrintHook = std::function<void(Session &, const QList<qint64> &companyIds, QWidget *parent)>;

// "Ostatní" > "Export do XML" of the address list: the export dialog for the given companies (the
// marked ones, else all, in list order). Set by the program; without it the item stays disabled.
using AddressXmlHook = AddressPrintHook;

// The main window's "Adresář": the address list to maintain the companies.
void openAddressBook(Session &s, QWidget *parent, const AddressPrintHook &print = {},
                     const AddressXmlHook &exportXml = {});
// The offer card and the offer filter: the address list in choice mode; the chosen company's ID.
std::optional<qint64> chooseCompanyAddress(Session &s, QWidget *parent);
// The card of one company, read only, without the list ("Detail nelze zobrazit…" when it is gone).
void showCompanyDetail(Session &s, qint64 id, QWidget *parent);
// "..." beside a post code: the post-code list in choice mode.
std::optional<postcodes::Entry> choosePostCode(Session &s, QWidget *parent);
