#pragma once
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <array>

class Progress;
class Prompter;
class QNetworkReply;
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
// The whole query, from connecting to the last byte; a register that trickles its answer must
// not hold the user for longer.
inline constexpr int kDeadlineMs = 20000;

struct Settings {
    QString base = kDefaultBase;
    Protocol protocol = Protocol::Json;
    int deadlineMs = kDeadlineMs;
};
Settings settings(const Session &s);

// What the register says about a company (TAres). Values are single-line text: control
// characters, line breaks and bidirectional overrides never reach a field.
struct Record {
    QString name, street, postCode, town, ico;
    QString dic;    // the JSON interface only; empty when the register has none
    QString error;  // why the last query failed
};

// Every space removed.
QString normaliseIco(const QString &ico);
QUrl queryUrl(const Settings &settings, const QString &ico);

// The answer of a query. status is the HTTP status, 0 when no answer arrived at all.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray contentType;  // the HTTP header as sent; its charset wins over the XML declaration
    bool late = false;       // the overall deadline ended the query
};
// Maps an answer to the record; false with record.error set. ico without spaces.
bool parseXml(const Answer &answer, const QString &ico, Record &record);
bool parseJson(const Answer &answer, const QString &ico, Record &record);
bool interpret(Protocol protocol, const Answer &answer, const QString &ico, Record &record);

// One query in flight. The caller's event loop keeps running, so the user can go on working;
// the working window offers "<zrušit>", and one deadline ends the whole query however slowly
// the bytes arrive. finished() always follows start(), after the information
// "Adresu z internetu nelze načíst: <why>" when the query failed (not when it was cancelled).
class Lookup : public QObject
{
    Q_OBJECT
public:
    Lookup(Prompter &prompter, Progress &progress, QObject *parent = nullptr);
    ~Lookup() override;  // a query still running is dropped without a word

    // Sends the number without its spaces; ignored while a query runs.
    void start(const Settings &settings, const QString &ico);
    bool isRunning() const { return m_state != State::Idle; }
    // Ends the running query; finished(false) follows, without a message.
    void cancel();
    const Record &record() const { return m_record; }

signals:
    void finished(bool found);

private:
    void received();
    void pollCancel();
    void conclude(bool cancelled);

    Prompter &m_prompter;
    Progress &m_progress;
    QNetworkAccessManager m_manager;
    QPointer<QNetworkReply> m_reply;
    QTimer m_deadline, m_poll;
    Settings m_settings;
    QString m_ico;
    Answer m_answer;
    bool m_tooLong = false;
    Record m_record;
    enum class State { Idle, Running, Reporting } m_state = State::Idle;
};

// The card's and the register's name, street, post code and town (TAresOvereni).
struct Verification {
    QString ico;
    std::array<QString, 4> card;
    std::array<QString, 4> registry;
    bool differs(size_t i) const { return card[i] != registry[i]; }  // case matters
    bool same() const { return card == registry; }
};

inline const QString kWaitText = QStringLiteral("Načítání adresy z registru ARES\nprosím čekejte...");
inline const QString kMatchText = QStringLiteral("Adresní údaje na kartě odpovídají registru ARES.");
inline const QString kIcoMissingText =
    QStringLiteral("Chcete-li načíst/ověřit adresu z internetového registru ARES, zadejte nejprve IČ.");

} // namespace ares
