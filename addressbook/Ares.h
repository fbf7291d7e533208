#pragma once
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <array>
#include <optional>

struct Session;

// Company name and address from ARES, the public register of economic subjects, by the
// identification number (IČO). Two interfaces: the XML answer of the standard-data query
// (<base>/cgi-bin/ares/darv_std.cgi?ico=<ico>) and the register's REST interface
// (<base>/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/<ico>, JSON).
//
// Run.ini in the program folder chooses them:
//     [ARES]
//     Adresa=https://ares.gov.cz      base address (default)
//     Rozhrani=JSON                   JSON (default) or XML
namespace ares {

enum class Protocol { Json, Xml };
inline const QString kDefaultBase = QStringLiteral("https://ares.gov.cz");
inline constexpr qint64 kMaxAnswer = 1 << 20;  // bytes; a longer answer is refused
inline constexpr int kTimeoutMs = 20000;

struct Settings {
    QString base = kDefaultBase;
    Protocol protocol = Protocol::Json;
};
Settings settings(const Session &s);

// What the register says about a company (TAres).
struct Record {
    QString name, street, postCode, town, ico;
    QString error;  // why the last query failed
};

// Every space removed.
QString normaliseIco(const QString &ico);
QUrl queryUrl(const Settings &settings, const QString &ico);

// The answer of a query. status is the HTTP status, 0 when no answer arrived at all.
struct Answer {
    int status = 0;
    QByteArray body;
};
Answer fetch(const QUrl &url);
// Maps an answer to the record; false with record.error set. ico without spaces.
bool parseXml(const QByteArray &body, const QString &ico, Record &record);
bool parseJson(const Answer &answer, const QString &ico, Record &record);
bool interpret(Protocol protocol, const Answer &answer, const QString &ico, Record &record);

// The query with the wait message "Načítání adresy z registru ARES…"; on failure the information
// "Adresu z internetu nelze načíst: <why>" has been shown and nothing is returned.
std::optional<Record> lookup(Session &s, const QString &ico);

// The card's and the register's name, street, post code and town (TAresOvereni).
struct Verification {
    QString ico;
    std::array<QString, 4> card;
    std::array<QString, 4> registry;
    bool differs(size_t i) const { return card[i] != registry[i]; }  // case matters
    bool same() const { return card == registry; }
};

inline const QString kMatchText = QStringLiteral("Adresní údaje na kartě odpovídají registru ARES.");
inline const QString kIcoMissingText =
    QStringLiteral("Chcete-li načíst/ověřit adresu z internetového registru ARES, zadejte nejprve IČ.");

} // namespace ares
