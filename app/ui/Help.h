#pragma once
#include <QString>

namespace Help {
// Opens a help page of the program folder's help/ by its page name (pgUvod.htm, ...).
void show(const QString &page);
}
