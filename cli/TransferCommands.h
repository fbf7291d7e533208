#pragma once
#include <QStringList>

// kvindal-cli transfer export|import: the transfer packages of the address book and the price
// list without windows, for scripts that send the price list to a dealer or a notebook.
//   transfer export FILE [--addresses] [--pricelist] [--company NAME]
//   transfer import FILE [--addresses] [--pricelist] [--full] [--company NAME]
// Without --addresses and --pricelist both parts are transferred; --full is the full
// synchronisation of the address book. The command line is the answer to the program's questions
// (an existing FILE is replaced, the import overwrites the company's data).
namespace cli {
// True when the arguments (without the program name) ask for a transfer command.
bool isTransferCommand(const QStringList &args);
// Runs it; the exit status: 0 on success, 1 on failure, 2 for a wrong command line.
int runTransferCommand(const QStringList &args);
} // namespace cli
