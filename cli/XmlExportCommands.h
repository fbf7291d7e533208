#pragma once
#include <QStringList>

// kvindal-cli offer xml | address xml: the XML export of offers and companies without windows,
// for scripts that hand offers or customers to accounting or order software.
//   offer xml FILE [NB00001 ...] [--company NAME]
//          the named offers in the order named; without numbers every offer of the list, from the
//          last in the list (by number) to the first, as when all are marked
//   address xml FILE [--company NAME]
//          every company of the address book in the order of the address list
// An existing FILE is replaced and a missing folder created (the command line answers the
// program's questions with Yes).
namespace cli {
// True when the arguments (without the program name) ask for one of these commands.
bool isXmlExportCommand(const QStringList &args);
// Runs it; the exit status: 0 on success, 1 on failure, 2 for a wrong command line.
int runXmlExportCommand(const QStringList &args);
} // namespace cli
