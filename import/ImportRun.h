#pragma once

// The import run ("Import dat"): a stored definition carried out against its source file, into
// the price list (two phases: rows written flagged, then every flagged row recalculated) or into
// the address book (one phase). Everything it does goes to a protocol. No widgets here: the
// wizard (import/ui) and kvindal-cli drive the same runs.
//
// Writes go in batches, each batch one transaction. An interrupted price-list run removes only
// the items it inserted and puts the items it updated back as they were (a snapshot of each is
// taken before its update), so existing items and the offers that use them are never lost.

#include "import/ImportDefinition.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

struct Session;

namespace import {

// The protocol: lines with a style, shown on the wizard's last page and saved as UTF-8 text.
class Protocol
{
public:
    enum class Style { Normal, Bold, BoldGreen, Red };
    struct Line
    {
        QString text;
        Style style = Style::Normal;
    };

    void add(const QString &text, Style style = Style::Normal);
    void removeLast();
    const QList<Line> &lines() const { return m_lines; }
    QStringList texts() const;
    // Plain text, one line each, LF line ends.
    QString toText() const;
    // Writes the text as UTF-8; false with a Czech message in error.
    bool save(const QString &path, QString *error) const;

    // Told about every change, e.g. to show the line at once.
    std::function<void(const Line &)> added;
    std::function<void()> removed;

private:
    QList<Line> m_lines;
};

enum class RunOutcome { Finished, Failed, Interrupted };

struct RunOptions
{
    // Replaces the definition's file for this run (the definition itself stays as stored).
    QString fileName;
    int batchSize = 20000;   // rows per transaction (see docs/database.md, "Batch size")
    int checkEvery = 50;     // rows between progress reports and looks at the interruption request
    // Progress of the current phase; total 0 when unknown. The wizard repaints and takes
    // "Přerušit" here.
    std::function<void(qint64 done, qint64 total)> progress;
};

struct RunResult
{
    RunOutcome outcome = RunOutcome::Finished;
    QDateTime mark;          // written to Znacka of every row the run touched
    qint64 sourceRows = 0;   // rows read from the source
    qint64 added = 0;
    qint64 updated = 0;
    qint64 skipped = 0;      // rows not written: not found without "vytvoř novou", held elsewhere
    qint64 recalculated = 0; // phase II
    qint64 removed = 0;      // interrupted: inserted rows deleted again
    qint64 restored = 0;     // interrupted: updated rows put back
    bool ok() const { return outcome == RunOutcome::Finished; }
};

// Rights of a writing run: Import_AR 0 or 1, and the target's right (Cenik_AR for the price list,
// Adresar_AR for the address book, Nabidky_AR for Money documents, which become offers) 0 or 1.
// The refusal is shown.
bool mayRunDefinition(Session &s, const Definition &d);

// The source file of a run: a relative name (the demonstration's sample file) is taken from the
// program folder, never from the folder the program was started in.
QString sourceFilePath(const Session &s, const QString &fileName);

// Runs a price-list, address-book or Money definition (import/MoneyImport.h). The interruption request is the session's
// Progress cancel flag ("Přerušit"); the questions go through the session's prompter.
RunResult runImport(Session &s, const Definition &d, Protocol &protocol, const RunOptions &options = {});

// The definition card's look into a source: its tables ("..." of the table field) and the
// columns of a table. False with the message the card shows.
bool listSourceTables(const QString &code, const QString &file, QStringList *tables, QString *message);
bool listSourceColumns(const QString &code, const QString &file, const QString &table, QStringList *columns,
                       QString *message);
inline const QString kNoSourceFileText = QStringLiteral("Nejprve vyberte název zdrojového souboru.");
inline const QString kSourceNotOpenedText = QStringLiteral("Zadaný zdrojový soubor se nepodařilo korektně otevřít.");
inline const QString kStructureWaitText =
    QStringLiteral("Zjišťuji strukturu externí databáze - operace může chvilku trvat\nprosím čekejte...");
QString structureErrorText(const QString &error);

// Texts of the run.
inline const QString kRunFailedText = QStringLiteral("V průběhu importu dat došlo k chybě!");
inline const QString kStopImportQuestion = QStringLiteral(
    "Opravdu chcete přerušit import ? Varování: dosud naimportované záznamy budou odstraněny z ceníku a "
    "aktualizované záznamy vráceny do původního stavu!");
inline const QString kStopRecalculationQuestion =
    QStringLiteral("Opravdu chcete přerušit přepočet ? Varování: nepřepočtené záznamy nebude možné použít!");
inline const QString kStopAddressImportQuestion = QStringLiteral("Opravdu chcete přerušit import ?");
inline const QString kInterruptedLine = QStringLiteral("Operace přerušena uživatelem!");

} // namespace import
