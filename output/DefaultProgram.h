#pragma once

// Opening a file with the desktop's default program for its type: "Upravit" on a workbook
// template in the print form, and the look at a workbook after an export. xdg-open is started
// with an argument list, never through a shell; xdg-mime tells beforehand whether the desktop
// has a program for the type at all, because xdg-open itself may fail only later or silently.

#include <QString>

class Prompter;

namespace output {

enum class OpenResult { Opened, NoProgram };

// Starts the default program for the file and does not wait for it. NoProgram when xdg-open is
// not installed, xdg-mime names no program for the file's type, or xdg-open cannot be started.
OpenResult openWithDefaultProgram(const QString &path);

// The messages when no spreadsheet program is associated.
QString noSpreadsheetProgramText();                   // for a template ("Upravit")
QString noProgramForWorkbookText(const QString &file);  // for an exported workbook

// "Upravit" on an export template: opens it, or warns that no spreadsheet program is associated.
// True when the program was started.
bool editWorkbookTemplate(const QString &templatePath, Prompter &prompter);

// After an export: opens the workbook, or tells that no program shows such files. True when the
// program was started.
bool showExportedWorkbook(const QString &file, Prompter &prompter);

} // namespace output
