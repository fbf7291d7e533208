#pragma once

class PriceListWindow;
class QWidget;
struct Session;

// The repricing and the bulk change from the price-list window's "Ostatní" ("Přecenit nákupní a
// prodejní ceny", "Hromadně nastavit údaje na položkách") on the marked items or groups; after a
// run the marks are cleared and the lists re-read at the same group and item.
void addBulkCommands(Session &s, PriceListWindow *window);
// The main window's "Ostatní" > "Operace s ceníkem": the same on the whole price list.
void startWholeListRepricing(Session &s, QWidget *parent);
void startWholeListBulkChange(Session &s, QWidget *parent);
