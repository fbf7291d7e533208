/*
 * Checks the register lookup at three levels. Raw XML and JSON answers are parsed into a Record
 * holding name, street, post code, town, IČO and DIČ, or into an error text. Query URLs are built
 * from the settings' protocol. A whole Lookup runs against CannedServer on the loopback interface.
 * Answers are either built here (xmlAnswer, cp1250) or loaded from saved fixtures. The HTTP test
 * writes an [ARES] section into Run.ini and reads Settings back from the session. It then shortens
 * the deadline, waits for the finished signal and checks the request seen, the outcome shown and
 * the progress window.
 */
#include "TestServer.h"
#include "AddressBookFixture.h"
#include "addressbook/Ares.h"

#include <QNetworkProxyFactory>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QtTest>

using namespace ares;

namespace {

// A standard-data answer of the register around one address element's content.
QByteArray xmlAnswer(const QByteArray &address, const QByteArray &count = "1", const QByteArray &encoding = "UTF-8",
                     const QByteArray &beforeAddress = {}, const QByteArray &name = "Stavby Šťastný s.r.o.")
{
    // The encoding argument only changes the declared encoding in the prologue, and the bytes stay
    // UTF-8 unless the caller passes the result through cp1250. beforeAddress lands between ICO
    // and Identifikace, so the deep-nesting rows can put extra elements inside the record itself.
    return "<?xml version=\"1.0\" encoding=\"" + encoding + "\"?>\n"
           "<are:Ares_odpovedi xmlns:are=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_answer/v_1.0.1\" "
           "xmlns:dtt=\"http://wwwinfo.mfcr.cz/ares/xml_doc/schemas/ares/ares_datatypes/v_1.0.4\">"
           "<are:Odpoved><are:Pocet_zaznamu>" + count + "</are:Pocet_zaznamu>"
           "<are:Zaznam><are:Obchodni_firma>" + name + "</are:Obchodni_firma><are:ICO>27074358</are:ICO>"
           + beforeAddress + "<are:Identifikace><are:Adresa_ARES>" + address + "</are:Adresa_ARES></are:Identifikace>"
           "</are:Zaznam></are:Odpoved></are:Ares_odpovedi>";
}

// UTF-8 text re-encoded as windows-1250.
QByteArray cp1250(const QByteArray &utf8)
{
    // The text is decoded as UTF-8 first and then encoded, so Š, ť or Ú each become one
    // windows-1250 byte. Read as UTF-8, those bytes would not give the expected letters, which is
    // what makes the encoding rows meaningful.
    QStringEncoder encoder("windows-1250");
    return encoder.encode(QString::fromUtf8(utf8));
}

QByteArray fixture(const QString &name)
{
    // KVINDAL_SOURCE_DIR is a string literal joined to the folder at compile time. A file that
    // cannot be opened gives an empty array rather than an error.
    QFile f(QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/ares/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Town, street and post code with no house number. Rows append number elements to see how the
// street line is composed from them.
const QByteArray kStreet = "<dtt:Nazev_obce>Brno</dtt:Nazev_obce><dtt:Nazev_ulice>Údolní</dtt:Nazev_ulice><dtt:PSC>60200</dtt:PSC>";

// Holds both a house number (567) and an orientation number (33), which the JSON path joins as
// "Údolní 567/33". It has no "dic" key, so rows built on it expect an empty DIČ.
const QByteArray kJson = R"({"ico":"27074358","obchodniJmeno":"Stavby Šťastný s.r.o.",
    "sidlo":{"nazevObce":"Brno","nazevUlice":"Údolní","cisloDomovni":567,"cisloOrientacni":33,"psc":60200}})";

// The generic failure text for IČO 27074358, the number passed to parseXml. The JSON rows pass
// 12345678 and therefore spell their own text out.
const QString kFailed = "IČ 27074358 se v registru ARES nepodařilo ověřit/načíst.";

} // namespace

// The register lookup: answers of both interfaces mapped to name, street, post code and town,
// hostile answers refused or cleaned, and the query against a register on the loopback interface.
class TestAres : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function, so the skip condition covers each of them, not only the
    // network test.
    void init() { KVINDAL_SKIP_WITHOUT_SERVER(); }
    // Without this, a proxy configured on the machine could take the requests meant for
    // CannedServer on the loopback interface.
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
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("record");  // name, street, post code, town, IČO; or the error text
    const QStringList company = {"Stavby Šťastný s.r.o.", "Údolní 567", "60200", "Brno", "27074358"};
    const QByteArray number = "<dtt:Cislo_domovni>567</dtt:Cislo_domovni>";
    // Given both Cislo_domovni 567 and Cislo_do_adresy 33, the XML path yields "Údolní 567" with
    // no "/33", unlike the JSON path.
    QTest::newRow("house number first")
        << QByteArray("text/xml")
        << xmlAnswer(kStreet + "<dtt:Cislo_domovni>567</dtt:Cislo_domovni><dtt:Cislo_do_adresy>33</dtt:Cislo_do_adresy>")
        << company;
    // No content type is given, and only Cislo_do_adresy carries 567, yet the street still reads
    // "Údolní 567".
    QTest::newRow("only the address number")
        << QByteArray() << xmlAnswer(kStreet + "<dtt:Cislo_do_adresy>567</dtt:Cislo_do_adresy>") << company;
    QTest::newRow("street alone") << QByteArray() << xmlAnswer(kStreet)
                                  << QStringList{"Stavby Šťastný s.r.o.", "Údolní", "60200", "Brno", "27074358"};
    // A count of "0" gives the not-found text, which differs from kFailed, so the two failure
    // paths stay apart.
    QTest::newRow("no record") << QByteArray() << xmlAnswer(kStreet, "0")
                               << QStringList{"v registru ARES nebyl nalezen žádný záznam pro IČ 27074358"};
    // An answer with no Pocet_zaznamu is a failure to read, not an empty result.
    QTest::newRow("no count") << QByteArray() << QByteArray("<are:Ares_odpovedi><are:Odpoved/></are:Ares_odpovedi>")
                              << QStringList{kFailed};
    // &nbsp; is not an XML entity and the tags are left open, so the page is not well-formed XML
    // and must end in kFailed.
    QTest::newRow("error page")
        << QByteArray("text/html") << QByteArray("<!DOCTYPE html><html><body><p>Služba není dostupná&nbsp;<br></body></html>")
        << QStringList{kFailed};

    // Encodings: the XML declaration, or the HTTP header, which wins over the declaration.
    QTest::newRow("windows-1250 declared in the document")
        << QByteArray("text/xml") << cp1250(xmlAnswer(kStreet + number, "1", "windows-1250")) << company;
    // The bytes are windows-1250 while the prologue says UTF-8. Getting the company back proves
    // the header charset wins over the declaration.
    QTest::newRow("windows-1250 in the header, the document says UTF-8")
        << QByteArray("text/xml; charset=windows-1250") << cp1250(xmlAnswer(kStreet + number)) << company;
    // Both the parameter name's case ("Charset") and the quotes around the value must be tolerated
    // when the header is read.
    QTest::newRow("quoted charset in the header")
        << QByteArray("text/xml;Charset=\"Windows-1250\"") << cp1250(xmlAnswer(kStreet + number, "1", "windows-1250"))
        << company;
    // The body is valid UTF-8 with a matching declaration, yet an unknown charset in the header
    // makes the whole answer refused.
    QTest::newRow("header names an unknown charset")
        << QByteArray("text/xml; charset=x-nonsense") << xmlAnswer(kStreet + number) << QStringList{kFailed};

    // Values lose line breaks, control characters and bidirectional overrides.
    QTest::newRow("line breaks and bidirectional overrides")
        << QByteArray()
        << xmlAnswer("<dtt:Nazev_obce>\u202EonrB\u202C</dtt:Nazev_obce><dtt:Nazev_ulice>Údolní\r\n\t</dtt:Nazev_ulice>"
                     "<dtt:PSC> 602 00\n</dtt:PSC>" + number,
                     "1", "UTF-8", {}, "Stavby\n  Šťastný&#13;&#10;s.r.o.\u2067\u200F")
        << QStringList{"Stavby Šťastný s.r.o.", "Údolní 567", "60200", "onrB", "27074358"};

    // Deep nesting: read without a tree, so neither parsing nor cleaning up recurses.
    QTest::newRow("deep nesting, never closed")
        << QByteArray() << xmlAnswer(kStreet + number, "1", "UTF-8", QByteArray("<x>").repeated(300000))
        << QStringList{kFailed};
    // Unlike the row above, the 100000 elements are all closed, so the answer stays well formed
    // and the record is still read past them.
    QTest::newRow("deep nesting inside the record")
        << QByteArray()
        << xmlAnswer(kStreet + number, "1", "UTF-8", QByteArray("<x>").repeated(100000) + QByteArray("</x>").repeated(100000))
        << company;
}

void TestAres::xmlAnswers()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, record);
    // The 300000-element row alone is over 900000 bytes. This check makes kMaxAnswer larger than
    // every row, so a refusal can only come from the content, never from the size limit.
    QVERIFY(body.size() < kMaxAnswer);
    Record r;
    // The IČO passed here is the one named in the error texts. The brace list fills the answer's
    // status, body and content type, with status 200 for every XML row.
    const bool found = parseXml({200, body, contentType}, "27074358", r);
    // On failure only r.error is compared, so a one-string row states an expected error.
    const QStringList actual = found ? QStringList{r.name, r.street, r.postCode, r.town, r.ico} : QStringList{r.error};
    QCOMPARE(actual, record);
    // Ties the return value to the row's shape: five strings mean found, one means not found. A
    // false result with filled fields, or a true result carrying an error, fails.
    QCOMPARE(found, record.size() == 5);
}

void TestAres::jsonAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("record");  // name, street, post code, town, IČO, DIČ; or the error text
    const QByteArray json = "application/json";

    // Saved answers of the register: addresses as the post writes them.
    QTest::newRow("company in a street")
        << 200 << json << fixture("street.json")
        << QStringList{"Stavby Šťastný s.r.o.", "Údolní 567/33", "60200", "Brno", "27074358", "CZ27074358"};
    // The answer has no street. The part of the municipality goes before the house number as the
    // street line, while the town stays the municipality.
    QTest::newRow("village: part of the municipality before the number")
        << 200 << json << fixture("village.json")
        << QStringList{"Truhlářství Kocián s.r.o.", "Kociánov 123", "78811", "Loučná nad Desnou", "63217066", "CZ63217066"};
    // The Prague district is used as the town, and a letter on the orientation number is kept
    // ("42/14a").
    QTest::newRow("Prague: the district as the town, the orientation letter")
        << 200 << json << fixture("prague.json")
        << QStringList{"Pražská světla a.s.", "Průběžná 42/14a", "10000", "Praha 10", "04528123", "CZ04528123"};
    // A missing DIČ gives an empty string and does not stop the record from being found.
    QTest::newRow("sole trader without DIČ")
        << 200 << json << fixture("sole-trader.json")
        << QStringList{"Jan Novák", "Jablonecká 318/7", "46001", "Liberec", "71409891", ""};
    // There is no "ico" key, so the record takes the queried 12345678. The post code given as the
    // string "563 01" comes out as "56301". With no street and no part, the municipality name
    // forms the street line.
    QTest::newRow("village without a part: the municipality")
        << 200 << json
        << QByteArray(R"({"obchodniJmeno":"Malá","sidlo":{"nazevObce":"Lhota","cisloDomovni":12,"psc":"563 01"}})")
        << QStringList{"Malá", "Lhota 12", "56301", "Lhota", "12345678", ""};
    // With no numbers and no psc, the street is the bare name and the post code stays empty.
    QTest::newRow("no number: the street alone")
        << 200 << json << QByteArray(R"({"obchodniJmeno":"Malá","sidlo":{"nazevObce":"Lhota","nazevUlice":"Návsí"}})")
        << QStringList{"Malá", "Návsí", "", "Lhota", "12345678", ""};

    // Hostile values and encodings.
    QTest::newRow("windows-1250 in the header")
        << 200 << QByteArray("application/json; charset=windows-1250") << cp1250(kJson)
        << QStringList{"Stavby Šťastný s.r.o.", "Údolní 567/33", "60200", "Brno", "27074358", ""};
    QTest::newRow("control, line-break and bidirectional characters")
        << 200 << json
        << QByteArray(R"({"ico":"27074358","obchodniJmeno":"Stavby\u0007 \u202eŠťastný\r\ns.r.o.\u0000","dic":"CZ\u200e27074358",)"
                      R"("sidlo":{"nazevObce":"Br\u0085no\u2066","nazevUlice":"Údolní\u001b[2J","cisloDomovni":567,"psc":60200}})")
        << QStringList{"Stavby Šťastný s.r.o.", "Údolní[2J 567", "60200", "Br no", "27074358", "CZ27074358"};

    // Status 404 alone maps to the not-found text, whatever the body's code says.
    QTest::newRow("not found") << 404 << json
                               << QByteArray(R"({"kod":"NENALEZENO","popis":"Ekonomický subjekt nenalezen."})")
                               << QStringList{"v registru ARES nebyl nalezen žádný záznam pro IČ 12345678"};
    // A 400 refusal and the 500 HTML page below both give the generic failure text, not the
    // not-found one.
    QTest::newRow("refused input") << 400 << json << QByteArray(R"({"kod":"CHYBA_VSTUPU"})")
                                   << QStringList{"IČ 12345678 se v registru ARES nepodařilo ověřit/načíst."};
    QTest::newRow("error page") << 500 << QByteArray("text/html") << QByteArray("<html><body>Chyba</body></html>")
                                << QStringList{"IČ 12345678 se v registru ARES nepodařilo ověřit/načíst."};
}

void TestAres::jsonAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, record);
    // An empty body here means fixture() could not open the saved file. Checking it first makes
    // that show as a missing fixture rather than as a wrong parse.
    QVERIFY(!body.isEmpty());
    Record r;
    // 12345678 is the IČO that inline rows without an "ico" key report, and the one the error
    // texts name.
    const bool found = parseJson({status, body, contentType}, "12345678", r);
    const QStringList actual =
        found ? QStringList{r.name, r.street, r.postCode, r.town, r.ico, r.dic} : QStringList{r.error};
    QCOMPARE(actual, record);
    // Six strings mean found here, because the JSON record also carries the DIČ.
    QCOMPARE(found, record.size() == 6);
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
    // &, = and # are percent-encoded, so the typed value stays one ico parameter and cannot add
    // parameters or a fragment.
    QTest::newRow("xml, parameters encoded") << int(Protocol::Xml) << "1&x=2#"
                                             << "https://ares.gov.cz/cgi-bin/ares/darv_std.cgi?ico=1%26x%3D2%23";
    // The / and ? are encoded, so "../1?" remains a single path segment and cannot climb the path
    // or start a query.
    QTest::newRow("json, path encoded") << int(Protocol::Json) << "../1?"
                                        << "https://ares.gov.cz/ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/..%2F1%3F";
}

void TestAres::queryUrls()
{
    QFETCH(int, protocol);
    QFETCH(QString, ico);
    QFETCH(QString, url);
    // A default-built Settings supplies the register's base address; only the protocol is changed.
    Settings settings;
    settings.protocol = Protocol(protocol);
    // toEncoded gives the percent-encoded form that the rows spell out.
    QCOMPARE(QString::fromLatin1(queryUrl(settings, ico).toEncoded()), url);
}

void TestAres::lookupOverHttp_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<int>("trickleMs");  // one byte every so many milliseconds; 0: all at once
    QTest::addColumn<bool>("cancel");    // the user cancels once the request has arrived
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("outcome");  // the street found, or the message shown ("" none)
    // The request lines CannedServer records; the IČO appears with its spaces already removed.
    const QString xmlRequest = "GET /cgi-bin/ares/darv_std.cgi?ico=27074358 HTTP/1.1";
    const QString jsonRequest = "GET /ekonomicke-subjekty-v-be/rest/ekonomicke-subjekty/27074358 HTTP/1.1";
    const QString late = "Adresu z internetu nelze načíst: registr ARES neodpověděl včas, zkuste to prosím později.";
    const QByteArray json = CannedServer::http(200, "application/json", kJson);
    // "XML" here and "xml" in the next row show that the Rozhrani value is read regardless of
    // case.
    QTest::newRow("xml found")
        << "XML" << CannedServer::http(200, "text/xml", xmlAnswer(kStreet + "<dtt:Cislo_domovni>567</dtt:Cislo_domovni>"))
        << 0 << false << xmlRequest << "Údolní 567";
    QTest::newRow("xml, no record") << "xml" << CannedServer::http(200, "text/xml", xmlAnswer(kStreet, "0")) << 0 << false
                                    << xmlRequest
                                    << "Adresu z internetu nelze načíst: v registru ARES nebyl nalezen žádný záznam pro IČ 27074358";
    QTest::newRow("xml, windows-1250 in the header")
        << "XML"
        << CannedServer::http(200, "text/xml; charset=windows-1250",
                              cp1250(xmlAnswer(kStreet + "<dtt:Cislo_domovni>567</dtt:Cislo_domovni>")))
        << 0 << false << xmlRequest << "Údolní 567";
    // A 503 HTML page ends in the parse failure text, prefixed as every lookup message is.
    QTest::newRow("html error page") << "XML" << CannedServer::http(503, "text/html", "<html><body>Nedostupné</body></html>")
                                     << 0 << false << xmlRequest << "Adresu z internetu nelze načíst: " + kFailed;
    // An empty response closes the connection without an answer, which is reported as a connection
    // failure rather than a parse failure.
    QTest::newRow("no answer") << "XML" << QByteArray() << 0 << false << xmlRequest
                               << "Adresu z internetu nelze načíst: přístup k registru ARES selhal, ověřte připojení "
                                  "k internetu.";
    QTest::newRow("json found") << "JSON" << json << 0 << false << jsonRequest << "Údolní 567/33";
    // The ten extra spaces push the answer over kMaxAnswer. Leading whitespace would still be
    // valid JSON, so only the size limit refuses it.
    QTest::newRow("answer too long")
        << "JSON" << CannedServer::http(200, "application/json", QByteArray(kMaxAnswer + 10, ' ') + kJson) << 0 << false
        << jsonRequest << "Adresu z internetu nelze načíst: " + kFailed;
    // Every byte arrives well within any transfer time-out; only the deadline of the whole
    // query ends it.
    QTest::newRow("answer trickling past the deadline") << "JSON" << json << 40 << false << jsonRequest << late;
    // One byte per ten minutes means nothing at all arrives before the 1500 ms deadline.
    QTest::newRow("connected, never a byte") << "JSON" << json << 600000 << false << jsonRequest << late;
    // A cancelled query shows no message at all, hence the empty outcome.
    QTest::newRow("cancelled while trickling") << "JSON" << json << 40 << true << jsonRequest << "";
}

void TestAres::lookupOverHttp()
{
    QFETCH(QString, protocol);
    QFETCH(QByteArray, response);
    QFETCH(int, trickleMs);
    QFETCH(bool, cancel);
    QFETCH(QString, request);
    QFETCH(QString, outcome);
    AddressBookFixture f;
    // Sends the canned response, one byte every trickleMs milliseconds when that is not zero.
    CannedServer server(response, trickleMs);
    QVERIFY(server.isListening());
    QFile ini(f.session.programFolder + "Run.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Points the [ARES] section at the canned server and picks the protocol, so settings() below
    // reads the same path the program uses.
    ini.write(QStringLiteral("[ARES]\nAdresa=%1/\nRozhrani=%2\n").arg(server.base(), protocol).toUtf8());
    ini.close();
    Settings config = settings(f.session);
    // kJson alone is over 150 bytes, so at 40 ms a byte it needs more than 6 s, well past this
    // 1500 ms deadline.
    config.deadlineMs = 1500;
    // The callback fires when the request arrives and asks the progress to cancel, as a user
    // pressing Storno would.
    if (cancel)
        server.onRequest = [&f] { f.progress.requestCancel(); };

    Lookup query(f.prompter, f.progress);
    QSignalSpy finished(&query, &Lookup::finished);
    query.start(config, "270 743 58");  // sent without the spaces
    // start returns at once and the query runs on, so the test must wait for finished.
    QVERIFY(query.isRunning());
    // The 30 s limit is far above the deadline, so a query that never ends fails the test instead
    // of blocking it.
    QVERIFY(finished.wait(30000));
    QVERIFY(!query.isRunning());
    server.requests.removeDuplicates();  // a connection closed without an answer is tried twice
    QCOMPARE(server.requests, QStringList{request});
    // The first argument of the first finished emission is the found flag.
    const bool found = finished.first().first().toBool();
    QCOMPARE(found ? query.record().street : f.prompter.last(), outcome);
    if (!found)
        QCOMPARE(f.prompter.messages.size(), outcome.isEmpty() ? 0 : 1);
    // The wait text is shown once and hidden again by the end, on success, failure and cancel
    // alike.
    QCOMPARE(f.progress.shown, QStringList{kWaitText});
    QVERIFY(!f.progress.visible);
}

QTEST_GUILESS_MAIN(TestAres)
#include "tst_ares.moc"
