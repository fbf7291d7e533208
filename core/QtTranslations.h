#pragma once

class QCoreApplication;

// Loads Qt's own Czech translations (qtbase_cs from the system's Qt translations folder), so the
// standard dialogs and buttons (file dialogs, "Zrušit", "Ano", print dialogs) speak Czech like the
// rest of the program. Returns false when the translations are not installed; the program then
// runs with Qt's English texts.
bool installQtTranslations(QCoreApplication &app);
