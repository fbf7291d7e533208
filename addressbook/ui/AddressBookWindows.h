#pragma once
#include "addressbook/PostCodes.h"

#include <optional>

class QWidget;
struct Session;

// The main window's "Adresář": the address list to maintain the companies.
void openAddressBook(Session &s, QWidget *parent);
// The offer card and the offer filter: the address list in choice mode; the chosen company's ID.
std::optional<qint64> chooseCompanyAddress(Session &s, QWidget *parent);
// The card of one company, read only, without the list ("Detail nelze zobrazit…" when it is gone).
void showCompanyDetail(Session &s, qint64 id, QWidget *parent);
// "..." beside a post code: the post-code list in choice mode.
std::optional<postcodes::Entry> choosePostCode(Session &s, QWidget *parent);
