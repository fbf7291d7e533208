#pragma once

// The XML export of offers and companies for other software (accounting, order processing): a
// small windows-1250 file with CR LF line ends and two spaces of indentation per level. The offer
// record holds the columns of the offer's report tables, so other programs see the same names as
// the print forms.
//
// Nothing is lost on the way: a character windows-1250 cannot hold is written as a numeric
// character reference, and a control character that XML does not allow becomes a space. The file
// is written under a temporary name and renamed over the target only when complete, so a failed
// export leaves the previous file as it was.

#include "output/DotNetDataSet.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

struct Session;
class Prompter;

namespace output {

struct OfferDocument;

enum class XmlKind { Offers, Addresses };

// ---- text of the file -------------------------------------------------------------------------

// The text in windows-1250; characters outside it as "&#NNNN;" (decimal code point).
QByteArray toWindows1250Xml(const QString &text);
// A value as written: control characters other than tab, CR and LF become a space, then "&",
// "<" and ">" are escaped; quotes and apostrophes stay.
QString xmlExportEscape(const QString &text);
// The value of a column as the export writes it (before escaping): floats in the general decimal
// form with ".", booleans "True"/"False", integers in decimal, empty text for NULL; strings cut to
// the column's width as in the report tables.
QString xmlColumnText(const Column &column, const QVariant &value);
// Stored rich text (Qt rich-text HTML, or plain text) as plain text, paragraphs joined by CR LF.
QString richTextToPlain(const QString &text);

// The <Nabidka> element of one offer (lines without the CR LF, indented as in the file).
QStringList offerRecordLines(const OfferDocument &d);
// The <Adresa> elements of the rows of an mtSeznamAdres table.
QStringList addressRecordLines(const DataTable &addresses);

// Whole files, for a fixed moment (the export's local date and time).
QByteArray offersXml(const QList<OfferDocument> &offers, const QDateTime &at);
QByteArray addressesXml(const DataTable &addresses, const QDateTime &at);

// ---- export runs --------------------------------------------------------------------------------

// The offers to export: the marked ones from the last in list order to the first, or the current
// one when none is marked (none at all when there is no current offer either).
QList<qint64> offerExportOrder(const QList<qint64> &markedInListOrder, qint64 current);

// Writes the file through a temporary name. False with the system's message in *error when the
// file could not be written; the previous file is then kept.
bool writeFileAtomically(const QString &path, const QByteArray &data, QString *error);

// Build and write the export of the given offers (in the given order; offers that have gone are
// skipped) or companies (in the given order).
bool exportOffersXml(Session &s, const QList<qint64> &offerIds, const QString &path, const QDateTime &at,
                     QString *error);
bool exportAddressesXml(Session &s, const QList<qint64> &companyIds, const QString &path, const QDateTime &at,
                        QString *error);

// ---- the dialog's choices and checks ------------------------------------------------------------

struct XmlExportChoices
{
    QString file;
    QString program;
    bool runProgram = false;
    bool addParameter = false;
};

// The remembered choices of the kind (user store keys 34-37 for offers, 40-43 for companies).
XmlExportChoices loadXmlExportChoices(Session &s, XmlKind kind);
bool saveXmlExportChoices(Session &s, XmlKind kind, const XmlExportChoices &c);

// The checks of OK before anything is written: paths given, the folder there (created on the
// user's Yes), an existing file to be replaced (on the user's Yes). False keeps the dialog open.
// An existing file is not deleted here: the export replaces it only once the new one is complete.
bool checkXmlExportTarget(const XmlExportChoices &c, Prompter &prompter);

// The message of a failed write.
QString xmlWriteErrorText(const QString &systemMessage);
inline const QString kXmlProgressText = QStringLiteral("Probíhá export do XML\nprosím čekejte...");

// Starts the external program detached, without a shell; the export file is its only argument
// when addParameter is set. False when it cannot be started.
bool startXmlExportProgram(const XmlExportChoices &c);

} // namespace output
