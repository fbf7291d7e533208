#pragma once

// Offer templates (NabSablony): a heading, the texts before and after the items and a rule for
// the valid-until date, applied to an offer with one choice; the default template (company user
// store key 2) fills every new offer. Adding and editing need Nabidky_AR 0 or 1, deleting 0.

#include "offers/OfferData.h"

#include <QList>
#include <optional>

class Database;
struct Session;

namespace offers {

inline const QString kTemplateTable = QStringLiteral("NabSablony");
inline constexpr int kTemplateCodeWidth = 10;
inline constexpr int kMaxValidityDays = 999999999;

struct OfferTemplate
{
    qint64 ID = 0;  // 0: not stored yet
    QString Zkratka;
    QString Nazev;
    QString Nadpis;
    QString TextPred;
    QString TextZa;
    bool AutoPlatnostDo = false;
    int AutoPlatnostPocet = 0;
};

// "SELECT * FROM NabSablony", in stored order.
QList<OfferTemplate> loadTemplates(Database &db);
std::optional<OfferTemplate> loadTemplate(Database &db, qint64 id);
// The template with this code (any case); nullopt for an empty code or none.
std::optional<OfferTemplate> findTemplate(Database &db, const QString &zkratka);

// Texts and heading replaced; with the date rule valid-until = issue date + the days.
void applyTemplate(OfferHeader &header, const OfferTemplate &t);
// The question before a template overwrites texts that are not empty.
inline const QString kTemplateQuestion = QStringLiteral(
    "Změna šablony způsobí přepsání polí \"Text před položkami\" a \"Text za položkami\". Pokračovat ?");

enum class TemplateSave { Saved, KeepOpen, Failed };
// OK of the template card: the code trimmed and required, unique unless unchanged (storedCode:
// the code as loaded, empty for a new template); then inserted or updated (a new one gets its
// ID). Messages are shown.
TemplateSave saveTemplate(Session &s, OfferTemplate &t, const QString &storedCode);
// "Vyjmout": the right, the re-read (gone: message), the record lock, then the deletion without
// a question. True when deleted.
bool deleteTemplate(Session &s, qint64 id);

} // namespace offers
