#pragma once
// What "pricelist export" and "pricelist pdf" share: the progress on standard error, and the
// print settings made from the command line's sheets, groups and dealer columns.
#include "core/Progress.h"
#include "pricelist/PriceListPrint.h"

#include <QString>
#include <QStringList>

class Database;
struct Session;

namespace cli {

// The working window's message and percentage on standard error, one line per phase.
class StderrProgress : public Progress
{
public:
    void show(const QString &message, bool) override;
    void hide() override;
    void setPercent(int p) override;

private:
    void endLine();
    QString m_message;
    int m_percent = -1;
    bool m_open = false;
};

// A sheet by its ID or its name (any case); 0 when there is none.
qint64 findSheet(Database &db, const QString &given);

// The choices of the command line, applied to a request as "Tisk - export ceníku" would make
// them. Without sheets all sheets; with groups only those groups (by ID). A dealer column is a
// level code or "zakl" (basic sale price), with ":s" for the price with VAT. False with the
// message in *error (a wrong command line).
struct PriceListChoices
{
    QStringList sheets;
    QStringList groups;
    QStringList dealer;
    bool basicWhenNoLevel = false;
    bool noSheetName = false;
    bool withTitle = false;
    QString title;
};
bool applyPriceListChoices(Session &s, const PriceListChoices &choices, pricelist::PrintSettings &settings, QString *error);

} // namespace cli
