#include "addressbook/Ares.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace ares {

namespace {

const QString kNoAccessText = QStringLiteral("přístup k registru ARES selhal, ověřte připojení k internetu.");
const QString kLateText = QStringLiteral("registr ARES neodpověděl včas, zkuste to prosím později.");

QString failedText(const QString &ico)
{
    return QStringLiteral("IČ %1 se v registru ARES nepodařilo ověřit/načíst.").arg(ico);
}

QString notFoundText(const QString &ico)
{
    return QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ %1").arg(ico);
}

// A register value as one line of plain text: line breaks and tabs become spaces; other control
// characters and the bidirectional marks, embeddings, overrides and isolates (which could make a
// name read backwards on the card and on printed offers) are dropped; runs of spaces shrink to one.
QString clean(const QString &value)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == u'\n' || u == u'\r' || u == u'\t' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029)
            out += QLatin1Char(' ');
        else if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
                 || u == 0x200E || u == 0x200F || u == 0x061C)
            continue;
        else
            out += c;
    }
    return out.simplified();
}

// Post codes as the post writes them in an address: the five digits, no space.
QString postCodeText(const QString &value)
{
    QString code = clean(value).remove(QLatin1Char(' '));
    const bool digits = !code.isEmpty() && std::all_of(code.cbegin(), code.cend(), [](QChar c) {
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
    if (digits && code.size() < 5)
        code = code.rightJustified(5, QLatin1Char('0'));
    return code;
}

// The charset parameter of a Content-Type header, "" when there is none.
QByteArray charsetOf(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray part = parts[i].trimmed();
        if (part.toLower().startsWith("charset=")) {
            QByteArray name = part.mid(8).trimmed();
            if (name.size() >= 2 && name.startsWith('"') && name.endsWith('"'))
                name = name.mid(1, name.size() - 2);
            return name;
        }
    }
    return {};
}

// The body decoded by the charset of its header; false for a charset nobody knows.
bool decodeByHeader(const Answer &answer, QString &text)
{
    QStringDecoder decoder(charsetOf(answer.contentType).constData());
    if (!decoder.isValid())
        return false;
    text = decoder.decode(answer.body);
    return true;
}

// The elements read from the standard-data answer. Each is the first direct child of its name
// below the one before it; names are matched with their namespace prefixes.
enum Node : int {
    Other, Root, Odpoved, Pocet, Zaznam, ObchodniFirma, Ico, Identifikace, AdresaAres,
    Ulice, CisloDomovni, CisloDoAdresy, Psc, Obec, NodeCount
};
struct Step {
    Node parent;
    const char *name;
    Node node;
};
constexpr Step kSteps[] = {
    {Root, "are:Odpoved", Odpoved},
    {Odpoved, "are:Pocet_zaznamu", Pocet},
    {Odpoved, "are:Zaznam", Zaznam},
    {Zaznam, "are:Obchodni_firma", ObchodniFirma},
    {Zaznam, "are:ICO", Ico},
    {Zaznam, "are:Identifikace", Identifikace},
    {Identifikace, "are:Adresa_ARES", AdresaAres},
    {AdresaAres, "dtt:Nazev_ulice", Ulice},
    {AdresaAres, "dtt:Cislo_domovni", CisloDomovni},
    {AdresaAres, "dtt:Cislo_do_adresy", CisloDoAdresy},
    {AdresaAres, "dtt:PSC", Psc},
    {AdresaAres, "dtt:Nazev_obce", Obec},
};

// What was found of those elements, read in one pass without building a tree, so an answer
// nested a few hundred thousand levels deep costs a stack of small numbers and nothing more.
struct Found {
    bool present[NodeCount] = {};
    QString text[NodeCount];
    bool has(Node n) const { return present[n]; }
};

bool readAnswer(QXmlStreamReader &reader, Found &found)
{
    reader.setNamespaceProcessing(false);  // names are matched with their prefixes
    std::vector<Node> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            Node node = Other;
            if (open.empty()) {
                node = Root;
            } else if (open.back() != Other) {
                const QStringView name = reader.qualifiedName();
                for (const Step &step : kSteps)
                    if (step.parent == open.back() && !found.present[step.node] && name == QLatin1String(step.name)) {
                        node = step.node;
                        found.present[node] = true;
                        break;
                    }
            }
            open.push_back(node);
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty())
                open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty() && open.back() != Other)
                found.text[open.back()] += reader.text();
            break;
        default:
            break;
        }
    }
    return !reader.hasError();
}

QString jsonText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return clean(v.toString());
}

} // namespace

Settings settings(const Session &s)
{
    IniFile ini;
    ini.load(Paths::findNoCase(s.programFolder, QStringLiteral("Run.ini")));
    Settings out;
    const QString base = ini.value(QStringLiteral("ARES"), QStringLiteral("Adresa")).trimmed();
    if (!base.isEmpty())
        out.base = base;
    if (ini.value(QStringLiteral("ARES"), QStringLiteral("Rozhrani")).trimmed().compare(QLatin1String("XML"), Qt::CaseInsensitive) == 0)
        out.protocol = Protocol::Xml;
    return out;
}

QString normaliseIco(const QString &ico) { return QString(ico).remove(QLatin1Char(' ')); }

QUrl queryUrl(const Settings &settings, const QString &ico)
{
    QString base = settings.base;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(ico));
    if (settings.protocol == Protocol::Json)
        return QUrl(base + QStringLiteral("/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/") + encoded);
    QUrl url(base + QStringLiteral("/cgi-bin/ares/darv_std.cgi"));
    url.setQuery(QStringLiteral("ico=") + encoded);
    return url;
}

bool parseXml(const Answer &answer, const QString &ico, Record &record)
{
    record.error = failedText(ico);
    // The charset of the HTTP header wins; without one the XML declaration names the encoding
    // (UTF-8 when it names none) and the reader decodes by it.
    Found found;
    if (!charsetOf(answer.contentType).isEmpty()) {
        QString text;
        if (!decodeByHeader(answer, text))
            return false;
        QXmlStreamReader reader(text);
        if (!readAnswer(reader, found))
            return false;
    } else {
        QXmlStreamReader reader(answer.body);
        if (!readAnswer(reader, found))
            return false;
    }
    if (!found.has(Pocet))
        return false;
    if (found.text[Pocet] == QLatin1String("0")) {
        record.error = notFoundText(ico);
        return false;
    }
    if (!found.has(Zaznam))
        return false;
    record.name = clean(found.text[ObchodniFirma]);
    record.ico = clean(found.text[Ico]);
    record.dic.clear();
    record.street = clean(found.text[Ulice]);
    if (found.has(CisloDomovni))
        record.street += QLatin1Char(' ') + clean(found.text[CisloDomovni]);
    else if (found.has(CisloDoAdresy))
        record.street += QLatin1Char(' ') + clean(found.text[CisloDoAdresy]);
    record.postCode = postCodeText(found.text[Psc]);
    record.town = clean(found.text[Obec]);
    record.error.clear();
    return true;
}

bool parseJson(const Answer &answer, const QString &ico, Record &record)
{
    record.error = failedText(ico);
    QByteArray body = answer.body;
    const QByteArray charset = charsetOf(answer.contentType).toLower();
    if (!charset.isEmpty() && charset != "utf-8" && charset != "utf8") {
        QString text;
        if (!decodeByHeader(answer, text))
            return false;
        body = text.toUtf8();
    }
    const QJsonObject o = QJsonDocument::fromJson(body).object();
    if (answer.status == 404 || o.value(QLatin1String("kod")).toString() == QLatin1String("NENALEZENO")) {
        record.error = notFoundText(ico);
        return false;
    }
    if (answer.status != 200 || !o.value(QLatin1String("obchodniJmeno")).isString())
        return false;
    const QJsonObject sidlo = o.value(QLatin1String("sidlo")).toObject();
    const auto field = [&sidlo](const char *key) { return jsonText(sidlo.value(QLatin1String(key))); };

    // Addresses as the post writes them: "Údolní 567/33", "Lhota 123" where the place has no
    // streets (the part of the municipality, else the municipality), "Praha 1" as the town.
    QString number = field("cisloDomovni");
    const QString orientation = field("cisloOrientacni") + field("cisloOrientacniPismeno");
    if (!orientation.isEmpty())
        number += (number.isEmpty() ? QString() : QStringLiteral("/")) + orientation;
    QString place = field("nazevUlice");
    if (place.isEmpty() && !number.isEmpty()) {
        place = field("nazevCastiObce");
        if (place.isEmpty())
            place = field("nazevObce");
    }
    QString town = field("nazevObce");
    if (town == QLatin1String("Praha") && !field("nazevMestskehoObvodu").isEmpty())
        town = field("nazevMestskehoObvodu");

    record.name = clean(o.value(QLatin1String("obchodniJmeno")).toString());
    record.ico = jsonText(o.value(QLatin1String("ico")));
    if (record.ico.isEmpty())
        record.ico = ico;
    record.dic = jsonText(o.value(QLatin1String("dic")));
    record.street = (place + QLatin1Char(' ') + number).trimmed();
    record.postCode = postCodeText(field("psc"));
    record.town = town;
    record.error.clear();
    return true;
}

bool interpret(Protocol protocol, const Answer &answer, const QString &ico, Record &record)
{
    if (answer.late) {
        record.error = kLateText;
        return false;
    }
    if (answer.status == 0) {
        record.error = kNoAccessText;
        return false;
    }
    return protocol == Protocol::Json ? parseJson(answer, ico, record) : parseXml(answer, ico, record);
}

Lookup::Lookup(Prompter &prompter, Progress &progress, QObject *parent)
    : QObject(parent), m_prompter(prompter), m_progress(progress)
{
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_answer.late = true;
        conclude(false);
    });
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &Lookup::pollCancel);
}

Lookup::~Lookup()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    if (m_state == State::Running)
        m_progress.hide();
}

void Lookup::start(const Settings &settings, const QString &ico)
{
    if (m_state != State::Idle)
        return;
    m_state = State::Running;
    m_settings = settings;
    m_ico = normaliseIco(ico);
    m_answer = {};
    m_tooLong = false;
    m_record = {};
    m_progress.clearCancel();
    m_progress.show(kWaitText, true);
    m_reply = m_manager.get(QNetworkRequest(queryUrl(settings, m_ico)));
    connect(m_reply, &QNetworkReply::readyRead, this, &Lookup::received);
    connect(m_reply, &QNetworkReply::finished, this, [this] { conclude(false); });
    m_deadline.start(settings.deadlineMs);
    m_poll.start();
}

void Lookup::cancel() { conclude(true); }

void Lookup::received()
{
    if (!m_reply)
        return;
    m_answer.body += m_reply->readAll();
    if (m_answer.body.size() > kMaxAnswer) {
        m_tooLong = true;
        m_reply->abort();  // finishes the reply at once
    }
}

void Lookup::pollCancel()
{
    // The working window lets the user's click through while it is asked.
    if (m_progress.cancelRequested() && m_state == State::Running)
        conclude(true);
}

void Lookup::conclude(bool cancelled)
{
    if (m_state != State::Running)
        return;
    m_state = State::Reporting;
    m_deadline.stop();
    m_poll.stop();
    if (QNetworkReply *reply = m_reply) {
        m_reply = nullptr;
        reply->disconnect(this);
        const bool complete = !cancelled && !m_answer.late && !m_tooLong;
        if (complete)
            m_answer.body += reply->readAll();
        m_answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_answer.contentType = reply->rawHeader("Content-Type");
        if (m_tooLong)
            m_answer.body.clear();  // an answer, but not one to read
        if (reply->isRunning())
            reply->abort();
        reply->deleteLater();
    }
    const bool found = !cancelled && interpret(m_settings.protocol, m_answer, m_ico, m_record);
    m_progress.hide();
    // Reported from the event loop, not from inside the network code or the cancel poll.
    QMetaObject::invokeMethod(
        this,
        [this, cancelled, found] {
            m_state = State::Idle;
            if (!cancelled && !found)
                m_prompter.information(QStringLiteral("Adresu z internetu nelze načíst: %1").arg(m_record.error));
            emit finished(found);
        },
        Qt::QueuedConnection);
}

} // namespace ares
