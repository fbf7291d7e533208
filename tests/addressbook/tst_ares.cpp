#include "AddressBookFixture.h"
#include "addressbook/Ares.h"

#include <QNetworkProxyFactory>
#include <QtTest>

using namespace ares;

namespace {

// A standard-data answer of the register around one address element's content.
QByteArray xmlAnswer(const QByteArray &address, const QByteArray &count = "1")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<are:Ares_odpovedi xmlns:are=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_answer/v_1.0.1\" "
           "xmlns:dtt=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_datatypes/v_1.0.4\">"
           "<are:Odpoved><are:Pocet_zaznamu>" + count + "</are:Pocet_zaznamu>"
           "<are:Zaznam><are:Obchodni_firma>Stavby Šťastný s.r.o.</are:Obchodni_firma><are:ICO>27074358</are:ICO>"
           "<are:Identifikace><are:Adresa_ARES>" + address + "</are:Adresa_ARES></are:Identifikace>"
           "</are:Zaznam></are:Odpoved></are:Ares_odpovedi>";
}

const QByteArray kStreet = "<dtt:Nazev_obce>Brno</dtt:Nazev_obce><dtt:Nazev_ulice>Údolní</dtt:Nazev_ulice><dtt:PSC>60200</dtt:PSC>";

const QByteArray kJson = R"({"ico":"27074358","obchodniJmeno":"Stavby Šťastný s.r.o.",
    "sidlo":{"nazevObce":"Brno","nazevUlice":"Údolní","cisloDomovni":567,"cisloOrientacni":33,"psc":60200}})";

} // namespace

// The register lookup: answers of both interfaces mapped to name, street, post code and town, and
// the query against a register on the loopback interface.
class TestAres : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QNetworkProxyFactory::setUseSystemConfiguration(false); }
    void xmlAnswers_data();
    void xmlAnswers();
    void jsonAnswers_data();
    void jsonAnswers();
    void queryUrls_data();
    void queryUrls();
    void lookupOverHttp_data();
    void lookupOverHttp();
};

void TestAres::xmlAnswers_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("record");  // name, street, post code, town, IČO; or the error text
    const QStringList company = {"Stavby Šťastný s.r.o.", "Údolní 567", "60200", "Brno", "27074358"};
    QTest::newRow("house number first")
        << xmlAnswer(kStreet + "<dtt:Cislo_domovni>567</dtt:Cislo_domovni><dtt:Cislo_do_adresy>33</dtt:Cislo_do_adresy>")
        << company;
    QTest::newRow("only the address number")
        << xmlAnswer(kStreet + "<dtt:Cislo_do_adresy>567</dtt:Cislo_do_adresy>") << company;
    QTest::newRow("street alone") << xmlAnswer(kStreet)
                                  << QStringList{"Stavby Šťastný s.r.o.", "Údolní", "60200", "Brno", "27074358"};
    QTest::newRow("no record") << xmlAnswer(kStreet, "0")
                               << QStringList{"v registru ARES nebyl nalezen žádný záznam pro IČ 27074358"};
    QTest::newRow("no count") << QByteArray("<are:Ares_odpovedi><are:Odpoved/></are:Ares_odpovedi>")
                              << QStringList{"IČ 27074358 se v registru ARES nepodařilo ověřit/načíst."};
    QTest::newRow("error page")
        << QByteArray("<!DOCTYPE html><html><body><p>Služba není dostupná&nbsp;<br></body></html>")
        << QStringList{"IČ 27074358 se v registru ARES nepodařilo ověřit/načíst."};
}

void TestAres::xmlAnswers()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, record);
    Record r;
    const bool found = parseXml(body, "27074358", r);
    QCOMPARE(found, record.size() == 5);
    const QStringList actual = found ? QStringList{r.name, r.street, r.postCode, r.town, r.ico} : QStringList{r.error};
    QCOMPARE(actual, record);
}

void TestAres::jsonAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("record");
    QTest::newRow("found") << 200 << kJson
                           << QStringList{"Stavby Šťastný s.r.o.", "Údolní 567/33", "60200", "Brno", "27074358"};
    QTest::newRow("without orientation number")
        << 200 << QByteArray(R"({"obchodniJmeno":"Malá","sidlo":{"nazevObce":"Lhota","cisloDomovni":12,"psc":"56301"}})")
        << QStringList{"Malá", "12", "56301", "Lhota", "12345678"};
    QTest::newRow("not found") << 404
                               << QByteArray(R"({"kod":"NENALEZENO","popis":"Ekonomický subjekt nenalezen."})")
                               << QStringList{"v registru ARES nebyl nalezen žádný záznam pro IČ 12345678"};
    QTest::newRow("refused input") << 400 << QByteArray(R"({"kod":"CHYBA_VSTUPU"})")
                                   << QStringList{"IČ 12345678 se v registru ARES nepodařilo ověřit/načíst."};
    QTest::newRow("error page") << 500 << QByteArray("<html><body>Chyba</body></html>")
                                << QStringList{"IČ 12345678 se v registru ARES nepodařilo ověřit/načíst."};
}

void TestAres::jsonAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, record);
    Record r;
    const bool found = parseJson({status, body}, "12345678", r);
    QCOMPARE(found, record.size() == 5);
    const QStringList actual = found ? QStringList{r.name, r.street, r.postCode, r.town, r.ico} : QStringList{r.error};
    QCOMPARE(actual, record);
}

void TestAres::queryUrls_data()
{
    QTest::addColumn<int>("protocol");
    QTest::addColumn<QString>("ico");
    QTest::addColumn<QString>("url");
    QTest::newRow("json") << int(Protocol::Json) << "27074358"
                          << "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/27074358";
    QTest::newRow("xml") << int(Protocol::Xml) << "27074358"
                         << "https://ares.gov.cz/cgi-bin/ares/darv_std.cgi?ico=27074358";
    QTest::newRow("xml, parameters encoded") << int(Protocol::Xml) << "1&x=2#"
                                             << "https://ares.gov.cz/cgi-bin/ares/darv_std.cgi?ico=1%26x%3D2%23";
    QTest::newRow("json, path encoded") << int(Protocol::Json) << "../1?"
                                        << "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/..%2F1%3F";
}

void TestAres::queryUrls()
{
    QFETCH(int, protocol);
    QFETCH(QString, ico);
    QFETCH(QString, url);
    QCOMPARE(QString::fromLatin1(queryUrl({kDefaultBase, Protocol(protocol)}, ico).toEncoded()), url);
}

void TestAres::lookupOverHttp_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("outcome");  // the street found, or the message shown
    const QString xmlRequest = "GET /cgi-bin/ares/darv_std.cgi?ico=27074358 HTTP/1.1";
    QTest::newRow("xml found")
        << "XML" << CannedServer::http(200, "text/xml", xmlAnswer(kStreet + "<dtt:Cislo_domovni>567</dtt:Cislo_domovni>"))
        << xmlRequest << "Údolní 567";
    QTest::newRow("xml, no record")
        << "xml" << CannedServer::http(200, "text/xml", xmlAnswer(kStreet, "0")) << xmlRequest
        << "Adresu z internetu nelze načíst: v registru ARES nebyl nalezen žádný záznam pro IČ 27074358";
    QTest::newRow("html error page")
        << "XML" << CannedServer::http(503, "text/html", "<html><body>Nedostupné</body></html>") << xmlRequest
        << "Adresu z internetu nelze načíst: IČ 27074358 se v registru ARES nepodařilo ověřit/načíst.";
    QTest::newRow("no answer") << "XML" << QByteArray() << xmlRequest
                               << "Adresu z internetu nelze načíst: přístup k registru ARES selhal, ověřte připojení "
                                  "k internetu.";
    QTest::newRow("json found") << "JSON" << CannedServer::http(200, "application/json", kJson)
                                << "GET /ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/27074358 HTTP/1.1"
                                << "Údolní 567/33";
    QTest::newRow("answer too long")
        << "JSON" << CannedServer::http(200, "application/json", QByteArray(kMaxAnswer + 10, ' ') + kJson)
        << "GET /ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/27074358 HTTP/1.1"
        << "Adresu z internetu nelze načíst: IČ 27074358 se v registru ARES nepodařilo ověřit/načíst.";
}

void TestAres::lookupOverHttp()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, response);
    QFETCH(QString, request);
    QFETCH(QString, outcome);
    AddressBookFixture f;
    CannedServer server(response);
    QVERIFY(server.isListening());
    QFile ini(f.session.programFolder + "Run.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[ARES]\nAdresa=%1/\nRozhrani=%2\n").arg(server.base(), protocol).toUtf8());
    ini.close();

    const std::optional<Record> r = lookup(f.session, "270 743 58");  // sent without the spaces
    server.requests.removeDuplicates();  // a connection closed without an answer is tried twice
    QCOMPARE(server.requests, QStringList{request});
    QCOMPARE(r ? r->street : f.prompter.last(), outcome);
    QCOMPARE(f.progress.shown, QStringList{"Načítání adresy z registru ARES\nprosím čekejte..."});
    QVERIFY(!f.progress.visible);
}

QTEST_GUILESS_MAIN(TestAres)
#include "tst_ares.moc"
