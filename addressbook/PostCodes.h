#pragma once
#include <QList>
#include <QString>

struct Session;

// Post codes and towns (Mista in the global database), shared by all companies. Post codes are
// stored and looked up without any space.
namespace postcodes {

inline const QString kTable = QStringLiteral("Mista");
inline const QString kMissingText = QStringLiteral("Musíte vyplnit PSČ a Místo.");
namespace Width {
enum : int { PSC = 10, Misto = 50 };
}

struct Entry {
    qint64 id = 0;
    QString psc;
    QString misto;
};

// "110 00" → "11000".
QString normalise(const QString &psc);
// The town of the first entry with this post code (spaces ignored); "" when none matches.
QString townFor(Session &s, const QString &psc);

// The list sorted by "PSC" or "Misto" (any case, Czech order); other fields: natural order.
bool load(Session &s, const QString &sortField, QList<Entry> &entries);
bool exists(Session &s, qint64 id);
// The post code is normalised. The new entry's ID, or 0 after the error message.
qint64 add(Session &s, const QString &psc, const QString &misto);
bool update(Session &s, qint64 id, const QString &psc, const QString &misto);
bool remove(Session &s, qint64 id);

} // namespace postcodes
