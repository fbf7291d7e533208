#pragma once

// Identifiers (SezIdentif): short codes with which price-list items are tagged, kept on an item
// as the text "_A_B_" (joinIdentifiers/splitIdentifiers). The list, its card and deletion check
// the price-list right Cenik_AR, as price levels and groups do. Renaming or deleting an
// identifier leaves the texts of items and offer items as they are.

#include "pricelist/PriceLevels.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Prompter;

namespace pricelist {

inline const QString kIdentifierTable = QStringLiteral("SezIdentif");

struct Identifier
{
    qint64 ID = 0;  // 0: not stored yet
    QString Zkratka;
    QString Popis;
    bool Nepouzivat = false;
};

inline const QString kIdentifierHelpText = QStringLiteral(
    "Identifikátor je libovolný textový řetězec, kterým lze označit kartu a toto označení využít např. pro pozdější "
    "filtrování či rozpis záznamů. Karta může obsahovat i více identifikátorů - pokud chcete nějaký přidat, stiskněte "
    "\"Přidat\" a vyberte ho ze seznamu již existujících identifikátorů.");

// "SELECT * FROM SezIdentif", in stored order.
QList<Identifier> loadIdentifiers(Database &db);
std::optional<Identifier> loadIdentifier(Database &db, qint64 id);

// OK on the card: code trimmed, not empty, no "_", unique unless unchanged; then written (a new
// identifier gets its ID).
SaveResult saveIdentifier(Session &s, Identifier &identifier, const QString &storedCode);
// "Vyjmout" in the list: rights, re-read, lock, question, deletion. True when deleted.
bool deleteIdentifier(Session &s, qint64 id);

// The identifier editor's list. "Přidat": a code already listed (any case) is refused with a
// message; false then.
bool addIdentifierCode(Prompter &p, QStringList &codes, const QString &code);
// OK: the identifier text of the list, or nullopt (message shown) when it would be longer than
// 255 characters.
std::optional<QString> identifierText(Prompter &p, const QStringList &codes);

} // namespace pricelist
