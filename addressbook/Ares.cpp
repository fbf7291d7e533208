#include "addressbook/Ares.h"

#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"
#include "core/fs/Paths.h"
#include "core/ini/IniFile.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QXmlStreamReader>
#include <memory>
#include <vector>

namespace ares {

namespace {

const QString kNoAccessText = QStringLiteral("přístup k registru ARES selhal, ověřte připojení k internetu.");

QString failedText(const QString &ico)
{
    return QStringLiteral("IČ %1 se v registru ARES nepodařilo ověřit/načíst.").arg(ico);
}

QString notFoundText(const QString &ico)
{
    return QStringLiteral("v registru ARES nebyl nalezen žádný záznam pro IČ %1").arg(ico);
}

// The little of a DOM the register's XML needs: elements by their qualified names and texts.
struct Element {
    QString name;
    QString text;
    std::vector<std::unique_ptr<Element>> children;

    const Element *child(const char *qualified) const
    {
        for (const auto &c : children)
            if (c->name == QLatin1String(qualified))
                return c.get();
        return nullptr;
    }
    QString childText(const char *qualified) const
    {
        const Element *c = child(qualified);
        return c ? c->text : QString();
    }
};

std::unique_ptr<Element> parseTree(const QString &xml)
{
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);  // names are matched with their prefixes
    std::unique_ptr<Element> root;
    std::vector<Element *> open;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            auto e = std::make_unique<Element>();
            e->name = reader.qualifiedName().toString();
            Element *raw = e.get();
            if (open.empty()) {
                if (root)
                    return nullptr;
                root = std::move(e);
            } else {
                open.back()->children.push_back(std::move(e));
            }
            open.push_back(raw);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                open.back()->text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !root)
        return nullptr;
    return root;
}

QString jsonText(const QJsonValue &v)
{
    if (v.isDouble())
        return QString::number(v.toDouble(), 'f', 0);
    return v.toString();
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

Answer fetch(const QUrl &url)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setTransferTimeout(kTimeoutMs);
    QNetworkReply *reply = manager.get(request);
    Answer answer;
    bool tooLong = false;
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        answer.body += reply->readAll();
        if (answer.body.size() > kMaxAnswer) {
            tooLong = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!tooLong)
        answer.body += reply->readAll();
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (tooLong)
        answer.body.clear();  // an answer, but not one to read
    reply->deleteLater();
    return answer;
}

bool parseXml(const QByteArray &body, const QString &ico, Record &record)
{
    record.error = failedText(ico);
    QString xml = QString::fromUtf8(body);
    if (xml.trimmed().startsWith(QLatin1String("<?xml"))) {  // the declaration may name another encoding
        const qsizetype end = xml.indexOf(QLatin1Char('>'));
        xml.remove(0, end + 1);
    }
    const std::unique_ptr<Element> root = parseTree(xml);
    if (!root)
        return false;
    const Element *odpoved = root->child("are:Odpoved");
    const Element *pocet = odpoved ? odpoved->child("are:Pocet_zaznamu") : nullptr;
    if (!pocet)
        return false;
    if (pocet->text == QLatin1String("0")) {
        record.error = notFoundText(ico);
        return false;
    }
    const Element *zaznam = odpoved->child("are:Zaznam");
    if (!zaznam)
        return false;
    record.name = zaznam->childText("are:Obchodni_firma");
    record.ico = zaznam->childText("are:ICO");
    record.street.clear();
    record.postCode.clear();
    record.town.clear();
    const Element *identifikace = zaznam->child("are:Identifikace");
    if (const Element *adresa = identifikace ? identifikace->child("are:Adresa_ARES") : nullptr) {
        record.street = adresa->childText("dtt:Nazev_ulice");
        if (const Element *n = adresa->child("dtt:Cislo_domovni"))
            record.street += QLatin1Char(' ') + n->text;
        else if (const Element *n = adresa->child("dtt:Cislo_do_adresy"))
            record.street += QLatin1Char(' ') + n->text;
        record.postCode = adresa->childText("dtt:PSC");
        record.town = adresa->childText("dtt:Nazev_obce");
    }
    record.error.clear();
    return true;
}

bool parseJson(const Answer &answer, const QString &ico, Record &record)
{
    record.error = failedText(ico);
    const QJsonObject o = QJsonDocument::fromJson(answer.body).object();
    if (answer.status == 404 || o.value(QLatin1String("kod")).toString() == QLatin1String("NENALEZENO")) {
        record.error = notFoundText(ico);
        return false;
    }
    if (answer.status != 200 || !o.value(QLatin1String("obchodniJmeno")).isString())
        return false;
    const QJsonObject sidlo = o.value(QLatin1String("sidlo")).toObject();
    QString number = jsonText(sidlo.value(QLatin1String("cisloDomovni")));
    const QString orientation = jsonText(sidlo.value(QLatin1String("cisloOrientacni")));
    if (!orientation.isEmpty())
        number += (number.isEmpty() ? QString() : QStringLiteral("/")) + orientation;
    record.name = o.value(QLatin1String("obchodniJmeno")).toString();
    record.ico = jsonText(o.value(QLatin1String("ico")));
    if (record.ico.isEmpty())
        record.ico = ico;
    record.street = (jsonText(sidlo.value(QLatin1String("nazevUlice"))) + QLatin1Char(' ') + number).trimmed();
    record.postCode = jsonText(sidlo.value(QLatin1String("psc")));
    record.town = jsonText(sidlo.value(QLatin1String("nazevObce")));
    record.error.clear();
    return true;
}

bool interpret(Protocol protocol, const Answer &answer, const QString &ico, Record &record)
{
    if (answer.status == 0) {
        record.error = kNoAccessText;
        return false;
    }
    return protocol == Protocol::Json ? parseJson(answer, ico, record) : parseXml(answer.body, ico, record);
}

std::optional<Record> lookup(Session &s, const QString &ico)
{
    const QString number = normaliseIco(ico);
    const Settings config = settings(s);
    Record record;
    bool ok;
    {
        ProgressScope wait(s.progress, QStringLiteral("Načítání adresy z registru ARES\nprosím čekejte..."));
        ok = interpret(config.protocol, fetch(queryUrl(config, number)), number, record);
    }
    if (!ok) {
        s.prompter.information(QStringLiteral("Adresu z internetu nelze načíst: %1").arg(record.error));
        return std::nullopt;
    }
    return record;
}

} // namespace ares
