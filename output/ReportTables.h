#pragma once

// The tables each kind of report receives in its report data file, and the system data file that
// tells the runner what to do. Table and column names are the contract the report forms rely on.

#include "output/DotNetDataSet.h"

#include <QList>
#include <QString>

struct Session;

namespace output {

struct OfferDocument;

// Info.OperationType
enum class Operation { Print, Preview, PdfExport, Edit };
QString operationText(Operation op);

struct RunSettings
{
    QString printerName;
    int pageFrom = 1;   // 1..9999
    int pageTo = 9999;  // 1..9999
    int copies = 1;     // 1..9999
    QString exportFile; // PDF path for PdfExport
};

// "SystemDataset" with the one row of Info.
DotNetDataSet systemDataSet(Operation op, const QString &formPath, const RunSettings &settings);

// "ReportDataset" of one offer: mtHlavickaNab, mtPolozkyNab, mtRozpisIdentif, mtNadpisoveSoucty,
// and mtRekapDPH (the VAT recapitulation per rate: SazbaDPH, ZakladDPH, DPH, CelkemSDPH).
DotNetDataSet offerDataSet(const OfferDocument &d);
// The offer list: mtHlavNab (one row of sums), mtSeznamNab (the offers in the given order).
DotNetDataSet offerListDataSet(Session &s, const QList<qint64> &offerIds);
// The address list: mtSeznamAdres, the companies in the given order.
DotNetDataSet addressListDataSet(Session &s, const QList<qint64> &companyIds);
// A note of the notes board: mtPoznTisk.
DotNetDataSet noteDataSet(const QString &nazev, const QString &detail);

} // namespace output
