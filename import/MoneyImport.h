#pragma once

// Import of order and offer documents from the accounting system Money ("Objednávky/nabídky"):
// each document of the chosen kind that is not settled and not yet among the offers becomes a
// new offer with its items. The Money tables are read through import/MoneyTables.h; the offers
// are written through the offers module (one transaction per document, totals by its rules).

#include "import/ImportRun.h"

#include <QString>

struct Session;

namespace import {

// The keys of a Money definition's settings text.
struct MoneySettings
{
    QString dataPath;    // DataPath: Money's data folder (kept, not used by the run)
    QString agendaPath;  // AgendaPath: the agenda folder with SkSezZas; ends with "/" unless empty
    QString yearPath;    // YearPath: the accounting year's folder with ObSezObj and ObPolObj
    bool importPC = true;              // ImportPC: take prices and purchase prices
    QString druhDokl = QStringLiteral("N");  // DruhDokl, upper case

    static MoneySettings parse(const QString &nastaveni);
};

// The settings text a new Money definition starts with.
QString newMoneySettingsText();
Definition newMoneyDefinition();

// The wizard page before the run; the words "Důležité upozornění:" are shown emphasised.
inline const QString kMoneyReadyText = QStringLiteral("Nyní je vše připraveno na import dat z ekonomického systému Money.");
inline const QString kMoneyNoticeLead = QStringLiteral("Důležité upozornění:");
inline const QString kMoneyNoticeText = QStringLiteral(
    "na žádné stanici v síti nesmí po dobu importu probíhat operace v Money, vyžadující jedinečný přístup "
    "(zálohování dat, reindexace databází, přepočet pořizovacích cen apod.).");

namespace detail {
// progress every 5 documents and "Přerušit" looked at there; RunResult.added counts the offers
// created, skipped the documents left out because their number is taken.
RunResult runMoney(Session &s, const Definition &d, Protocol &p, const RunOptions &o);
} // namespace detail

} // namespace import
