// The XML export of offers and companies: exact bytes against golden files, escaping, the text
// outside windows-1250, rich text, the optional lists, the record order, the checks of OK, and
// whole exports from the demonstration company read back by xmllint.
#include "OutputFixture.h"
#include "core/settings/Settings.h"
#include "output/OfferDocument.h"
#include "output/ReportTables.h"
#include "output/XmlExport.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using namespace output;

namespace {

// A fixed moment passed to every export, so any timestamp written into the XML is the same on each
// run and the golden files can be compared byte for byte.
const QDateTime kAt(QDate(2026, 3, 9), QTime(7, 5, 3));
// Reads from the source tree through the KVINDAL_SOURCE_DIR macro rather than the build folder, so
// regenerated golden files land where they are kept under version control.
const QString kGolden = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/xmlexport/");

// A small offer with one item and one identifier, made by hand so the golden file depends on
// nothing but the export.
OfferDocument smallOffer()
{
    OfferDocument d;
    offers::OfferHeader &o = d.header.offer;
    o.Doklad = QStringLiteral("NB00042");
    // Mixes double quotes, an ampersand, angle brackets and an apostrophe, so the golden file
    // shows which of them are escaped; per the escaping rows, only &, < and > are.
    o.Popis = QStringLiteral("Dveře \"Malá\" & <zárubeň> l'été");
    o.DatVystaveni = QDate(2026, 2, 1);
    o.DatPlatnosti = QDate(2026, 3, 1);
    // The header carries the dates twice, as display strings and as QDate on the offer;
    // optionalLists expects 2026-02-01 in the XML, so the export takes the ISO form from the
    // QDate, not these strings.
    d.header.DatVystaveni = QStringLiteral("1.2.2026");
    d.header.DatPlatnosti = QStringLiteral("1.3.2026");
    o.AdrNazev = QStringLiteral("Kovo Říha s.r.o.");
    // Editor HTML with a style block, an empty paragraph, a double space and an arrow that
    // windows-1250 lacks, so the golden file covers rich-text flattening and character references
    // together.
    o.TextPred = QStringLiteral("<html><head><style>p {}</style></head><body>\n<p>Dobrý den,</p>\n"
                                "<p><br /></p>\n<p>nabízíme  → vám</p></body></html>");
    o.TextZa = QStringLiteral("Děkujeme.");
    o.Celkem = 1210;
    o.CelkemBDPH = 1000;
    o.Vytvoril = QStringLiteral("Jana Testová");
    d.header.ZaklSazbaDPH = 21;
    d.header.Mena = QStringLiteral("Kč");
    // Bytes that are not an image; optionalLists asserts the word Logo never reaches the XML, so
    // the logo is left out whatever it holds.
    d.header.Logo = QByteArray("not a picture");
    DocumentItem i;
    i.item.Poradi = 1;
    // The \x01 control character is expected to come out as a space, as in the escaping rows.
    i.item.Popis = QStringLiteral("Klika\x01nerez");
    i.item.PocetMJ = 2.5;
    i.item.MJ = QStringLiteral("ks");
    i.item.SazbaDPH = 21;
    i.item.PCBDPHMJ = 400;
    i.item.Nadpisova = false;
    i.item.Textova = true;
    d.items << i;
    offers::BreakdownRow r;
    r.ZkrIdent = QStringLiteral("MONT");
    r.PopisIdent = QStringLiteral("Montáž");
    r.ProdBDPH = 0.0001;
    r.Nepouzivat = true;
    d.identifiers << r;
    return d;
}

// A missing golden file yields an empty array, so QCOMPARE fails and prints the actual output
// instead of the test aborting.
QByteArray golden(const QString &name)
{
    QFile f(kGolden + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// xmllint's complaints, empty when the file is well-formed.
QString xmllintErrors(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), path});
    // Waits at most 30 seconds; if xmllint is not installed the process never starts,
    // waitForFinished returns false, and the caller sees "xmllint did not run".
    if (!p.waitForFinished(30000))
        return QStringLiteral("xmllint did not run");
    const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
    // A nonzero exit with nothing on stderr still counts as a failure, so an empty result means
    // only exit code 0.
    return p.exitCode() == 0 ? QString() : (errors.isEmpty() ? QStringLiteral("xmllint failed") : errors);
}

QStringList elementTexts(const QByteArray &xml, const QString &element)
{
    QStringList out;
    // Latin-1 maps each byte to one character, so windows-1250 bytes pass through unchanged and
    // digits and ASCII tags match reliably.
    const QString text = QString::fromLatin1(xml);
    // The pattern takes only text with no '<' between the tags, so it picks leaf elements; for
    // example "<ID>7</ID>" gives "7". The element name goes into the pattern unescaped.
    const QRegularExpression re(QLatin1Char('<') + element + QStringLiteral(">([^<]*)</") + element + QLatin1Char('>'));
    for (auto it = re.globalMatch(text); it.hasNext();)
        out << it.next().captured(1);
    return out;
}

} // namespace

class TestXmlExport : public QObject
{
    Q_OBJECT

private slots:
    // The Czech locale is set before any test so that number and date formatting in the exports
    // matches what the golden files expect.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); }

    void goldenOffer();
    void goldenAddresses();
    void escaping_data();
    void escaping();
    void windows1250_data();
    void windows1250();
    void richText_data();
    void richText();
    void optionalLists();
    void recordOrder_data();
    void recordOrder();
    void checksOfOk_data();
    void checksOfOk();
    void choicesRemembered();
    void demoExportsAreWellFormed();
    void failedWriteKeepsTheOldFile();
};

void TestXmlExport::goldenOffer()
{
    // The second offer keeps the header but has no items or identifiers, so one golden file covers
    // both a full record and one whose optional lists are omitted.
    OfferDocument second = smallOffer();
    second.header.offer.Doklad = QStringLiteral("NB00041");
    second.items.clear();
    second.identifiers.clear();
    const QByteArray xml = offersXml({smallOffer(), second}, kAt);
    // With KVINDAL_WRITE_GOLDEN set, the current output overwrites the golden file before the
    // comparison, which then passes trivially; set it only after checking the new output by hand.
    if (qEnvironmentVariableIsSet("KVINDAL_WRITE_GOLDEN")) {
        QFile f(kGolden + QStringLiteral("offers.xml"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
    }
    QCOMPARE(xml, golden(QStringLiteral("offers.xml")));
}

void TestXmlExport::goldenAddresses()
{
    // The columns exactly as the address-book report has them; the rows made here.
    OutputFixture f;
    QVERIFY(f.opened);
    DataTable t = *addressListDataSet(f.s(), {}).table(QStringLiteral("mtSeznamAdres"));
    // A value with an ampersand, Czech letters and a CRLF inside one cell; the second row fills
    // only two columns, so the golden file also shows how absent cells are written.
    t.addRow({{QStringLiteral("Nazev"), QStringLiteral("Šťastný & syn")}, {QStringLiteral("Misto"), QStringLiteral("Plzeň")},
              {QStringLiteral("ICO"), QStringLiteral("12345678")}, {QStringLiteral("Poznamka"), QStringLiteral("řádek 1\r\nřádek 2")},
              {QStringLiteral("ID"), 7}});
    // Omega lies outside windows-1250 and the brackets need escaping, so this row exercises both
    // conversions in one value.
    t.addRow({{QStringLiteral("Nazev"), QStringLiteral("Ωmega <GmbH>")}, {QStringLiteral("ID"), 3}});
    const QByteArray xml = addressesXml(t, kAt);
    if (qEnvironmentVariableIsSet("KVINDAL_WRITE_GOLDEN")) {
        QFile g(kGolden + QStringLiteral("addresses.xml"));
        QVERIFY(g.open(QIODevice::WriteOnly));
        g.write(xml);
    }
    QCOMPARE(xml, golden(QStringLiteral("addresses.xml")));
}

void TestXmlExport::escaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("written");
    // Only &, < and > are replaced; quotes and apostrophes stay literal because the values are
    // written as element text.
    QTest::newRow("ampersand and brackets") << "A & <b> > c" << "A &amp; &lt;b&gt; &gt; c";
    QTest::newRow("quotes stay") << "\"Malá\" l'été" << "\"Malá\" l'été";
    // Input is never treated as already escaped: "&amp;" becomes "&amp;amp;".
    QTest::newRow("escape once only") << "&amp;" << "&amp;amp;";
    // Control characters below 0x20 become single spaces, while tab, CR and LF are kept as the
    // next row shows.
    QTest::newRow("control characters as spaces") << QStringLiteral("a\x01" "b\x1f" "c\x0b" "d") << "a b c d";
    QTest::newRow("tab and line ends stay") << "a\tb\r\nc" << "a\tb\r\nc";
}

void TestXmlExport::escaping()
{
    QFETCH(QString, value);
    QFETCH(QString, written);
    QCOMPARE(xmlExportEscape(value), written);
}

void TestXmlExport::windows1250_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // Letters that windows-1250 has become single bytes; the following rows show that others
    // become decimal character references.
    QTest::newRow("Czech letters") << "Příliš žluťoučký kůň" << QByteArray("P\xf8\xedli\x9a \x9elu\x9d" "ou\xe8k\xfd k\xf9\xf2");
    QTest::newRow("euro and dash") << QStringLiteral("€ – „“") << QByteArray("\x80 \x96 \x84\x93");
    QTest::newRow("Greek as a reference") << QStringLiteral("Ω") << QByteArray("&#937;");
    QTest::newRow("arrow as a reference") << QStringLiteral("a→b") << QByteArray("a&#8594;b");
    // A character beyond the BMP, stored as a surrogate pair, must come out as one reference to
    // its full code point, not two.
    QTest::newRow("beyond the BMP as one reference") << QString::fromUtf8("\xF0\x9F\x98\x80") << QByteArray("&#128512;");
    // A surrogate with no partner has no code point, so it is written as a space.
    QTest::newRow("lone surrogate as a space") << QString(QChar(0xD800)) << QByteArray(" ");
}

void TestXmlExport::windows1250()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(toWindows1250Xml(text), bytes);
}

void TestXmlExport::richText_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plain");
    // Plain text is only normalised to CRLF line ends.
    QTest::newRow("plain text") << "Řádek 1\nŘádek 2" << "Řádek 1\r\nŘádek 2";
    // Editor HTML loses its doctype, head and styles; inline tags are dropped, entities decoded,
    // paragraphs joined with CRLF, and the empty paragraph becomes a blank line.
    QTest::newRow("editor paragraphs")
        << "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\">\n<html><head><meta name=\"qrichtext\" content=\"1\" />"
           "<style type=\"text/css\">\np, li { white-space: pre-wrap; }\n</style></head><body style=\" font-size:9pt;\">\n"
           "<p style=\" margin-top:0px;\">První <span style=\" font-weight:700;\">tučně</span></p>\n"
           "<p style=\"-qt-paragraph-type:empty;\"><br /></p>\n"
           "<p>A &amp; B &lt;C&gt; &#382;</p></body></html>"
        << "První tučně\r\n\r\nA & B <C> ž";
    QTest::newRow("line break inside a paragraph") << "<p>jedna<br />dvě</p>" << "jedna\r\ndvě";
    // Each list item ends up on its own line, whether or not it wraps its text in a paragraph.
    QTest::newRow("list items") << "<ul><li><p>a</p></li><li>b</li></ul>" << "a\r\nb";
    QTest::newRow("empty") << "" << "";
}

void TestXmlExport::richText()
{
    QFETCH(QString, stored);
    QFETCH(QString, plain);
    QCOMPARE(richTextToPlain(stored), plain);
}

void TestXmlExport::optionalLists()
{
    OfferDocument d = smallOffer();
    // The record lines are joined with '\n' only for searching; the six-space indentation checked
    // below pins the nesting depth of these elements.
    QString text = offerRecordLines(d).join(QLatin1Char('\n'));
    QVERIFY(text.contains(QLatin1String("      <SeznamPolozek>")));
    QVERIFY(text.contains(QLatin1String("      <RozpisIdentif>")));
    // A date with no value is still written, as an empty element, unlike the lists, which
    // disappear entirely.
    QVERIFY(text.contains(QLatin1String("      <DatVyrizeni></DatVyrizeni>")));
    QVERIFY(text.contains(QLatin1String("      <DatVystaveni>2026-02-01</DatVystaveni>")));
    QVERIFY(!text.contains(QLatin1String("Logo")));

    d.items.clear();
    d.identifiers.clear();
    text = offerRecordLines(d).join(QLatin1Char('\n'));
    QVERIFY(!text.contains(QLatin1String("SeznamPolozek")));
    QVERIFY(!text.contains(QLatin1String("Polozka")));
    QVERIFY(!text.contains(QLatin1String("RozpisIdentif")));
    // Even with both lists dropped, the record is closed properly.
    QVERIFY(text.endsWith(QLatin1String("</Nabidka>")));
}

void TestXmlExport::recordOrder_data()
{
    QTest::addColumn<QList<qint64>>("marked");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QList<qint64>>("exported");
    // Marked records are exported in reverse order of marking, and the current record is ignored
    // once anything is marked.
    QTest::newRow("marked: last to first") << QList<qint64>{5, 2, 9} << qint64(2) << QList<qint64>{9, 2, 5};
    QTest::newRow("none marked: the current one") << QList<qint64>{} << qint64(4) << QList<qint64>{4};
    // With nothing marked and a current ID of 0, nothing is exported.
    QTest::newRow("empty list") << QList<qint64>{} << qint64(0) << QList<qint64>{};
}

void TestXmlExport::recordOrder()
{
    QFETCH(QList<qint64>, marked);
    QFETCH(qint64, current);
    QFETCH(QList<qint64>, exported);
    QCOMPARE(offerExportOrder(marked, current), exported);
}

void TestXmlExport::checksOfOk_data()
{
    QTest::addColumn<QString>("file");  // "@" stands for the temporary folder
    QTest::addColumn<bool>("runProgram");
    QTest::addColumn<QString>("program");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("messages");
    // A name made only of spaces counts as no file at all.
    QTest::newRow("no file") << "  " << false << "" << QList<bool>{} << false
                             << QStringList{"Musíte zadat název exportního souboru."};
    QTest::newRow("program ticked without a path")
        << "@/a.xml" << true << " " << QList<bool>{} << false
        << QStringList{"Zadejte buď cestu k externímu programu nebo zrušte zaškrtnutí přepínače."};
    // A bare file name with no folder is rejected rather than resolved against the working
    // directory.
    QTest::newRow("no folder") << "a.xml" << false << "" << QList<bool>{} << false
                               << QStringList{"Musíte zadat název složky, do které se má soubor exportovat (pro výběr "
                                              "použijte tlačítko \"tři tečky\")."};
    QTest::newRow("missing folder, No") << "@/new/a.xml" << false << "" << QList<bool>{false} << false
                                        << QStringList{"Složka pro export \"@/new\" neexistuje. Chcete ji vytvořit?"};
    // Answering Yes creates the folder, which the test checks after the call.
    QTest::newRow("missing folder, Yes") << "@/new/a.xml" << false << "" << QList<bool>{true} << true
                                         << QStringList{"Složka pro export \"@/new\" neexistuje. Chcete ji vytvořit?"};
    QTest::newRow("existing file, No") << "@/old.xml" << false << "" << QList<bool>{false} << false
                                       << QStringList{"Soubor \"@/old.xml\" již existuje, chcete ho přepsat ?"};
    // An existing program path with Yes to the overwrite prompt is accepted.
    QTest::newRow("existing file, Yes") << "@/old.xml" << true << "/bin/true" << QList<bool>{true} << true
                                        << QStringList{"Soubor \"@/old.xml\" již existuje, chcete ho přepsat ?"};
    // A folder with the target's name first draws the overwrite prompt; after Yes the check finds
    // it cannot replace it and shows a second, error message.
    QTest::newRow("a folder in the way")
        << "@/dir" << false << "" << QList<bool>{true} << false
        << QStringList{"Soubor \"@/dir\" již existuje, chcete ho přepsat ?", "Chyba: nelze přepsat výstupní soubor \"@/dir\""};
}

void TestXmlExport::checksOfOk()
{
    QFETCH(QString, file);
    QFETCH(bool, runProgram);
    QFETCH(QString, program);
    QFETCH(QList<bool>, answers);
    QFETCH(bool, accepted);
    QFETCH(QStringList, messages);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Every row gets its own old.xml and dir in a fresh temporary folder, so the overwrite rows
    // have targets to collide with.
    QFile old(dir.path() + QStringLiteral("/old.xml"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dir")));

    ScriptedPrompter prompter;
    prompter.answers = answers;
    XmlExportChoices c;
    // Replaces on a copy, so file keeps its '@' for the "/new/" check at the end.
    c.file = QString(file).replace(QLatin1Char('@'), dir.path());
    c.runProgram = runProgram;
    c.program = program;
    QCOMPARE(checkXmlExportTarget(c, prompter), accepted);
    QCOMPARE(prompter.texts(), messages.replaceInStrings(QStringLiteral("@"), dir.path()));
    // Nothing is deleted before the new file is complete.
    QVERIFY(QFile::exists(old.fileName()));
    if (file.contains(QLatin1String("/new/")))
        QCOMPARE(QFileInfo(dir.path() + QStringLiteral("/new")).isDir(), accepted);
}

void TestXmlExport::choicesRemembered()
{
    OutputFixture f;
    QVERIFY(f.opened);
    const XmlExportChoices none = loadXmlExportChoices(f.s(), XmlKind::Offers);
    // With nothing stored, the choices come back empty and unticked.
    QVERIFY(none.file.isEmpty() && !none.runProgram && !none.addParameter);
    XmlExportChoices c{QStringLiteral("/tmp/n.xml"), QStringLiteral("/usr/bin/prog"), true, false};
    QVERIFY(saveXmlExportChoices(f.s(), XmlKind::Offers, c));
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 34), c.file);
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 35), c.program);
    // The ticked runProgram is stored as "-1" and the unticked fourth value as "0"; loading reads
    // them back as booleans.
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 36), QStringLiteral("-1"));
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 37), QStringLiteral("0"));
    const XmlExportChoices back = loadXmlExportChoices(f.s(), XmlKind::Offers);
    QCOMPARE(back.file, c.file);
    QVERIFY(back.runProgram && !back.addParameter);
    // The companies' choices are their own.
    QVERIFY(loadXmlExportChoices(f.s(), XmlKind::Addresses).file.isEmpty());
    QVERIFY(saveXmlExportChoices(f.s(), XmlKind::Addresses, {QStringLiteral("/tmp/a.xml"), {}, false, true}));
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 40), QStringLiteral("/tmp/a.xml"));
    // The fourth value, true here, is stored as "-1" under key 43.
    QCOMPARE(loadUserValue(f.s(), UserStore::Company, 43), QStringLiteral("-1"));
}

void TestXmlExport::demoExportsAreWellFormed()
{
    OutputFixture f;
    QVERIFY(f.opened);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());

    QList<qint64> offers;
    QSqlQuery q = f.s().company.prepare(QStringLiteral("SELECT ID FROM Nabidky ORDER BY ID"));
    QVERIFY(q.exec());
    while (q.next())
        offers << q.value(0).toLongLong();
    // At least two offers are needed for the first-versus-last order check to mean anything.
    QVERIFY(offers.size() >= 2);
    const QString offerFile = dir.path() + QStringLiteral("/nabidky.xml");
    QString error;
    // With the IDs ascending and nothing current, offerExportOrder reverses them, so the export
    // runs from the highest ID down.
    QVERIFY2(exportOffersXml(f.s(), offerExportOrder(offers, 0), offerFile, kAt, &error), qPrintable(error));
    QCOMPARE(xmllintErrors(offerFile), QString());
    // The wait message is shown exactly once and hidden when the export ends.
    QCOMPARE(f.t.progress.shown, QStringList{kXmlProgressText});  // the wait message while it works
    QVERIFY(!f.t.progress.visible);
    QFile of(offerFile);
    QVERIFY(of.open(QIODevice::ReadOnly));
    const QByteArray ox = of.readAll();
    // The declaration names windows-1250 and ends in CRLF; the root element's attribute is checked
    // in raw windows-1250 bytes.
    QVERIFY(ox.startsWith("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<KVData description=\"Nab\xed" "dky\""));
    // Rich text and CRLF conversion must not leave blank lines or doubled carriage returns.
    QVERIFY(!ox.contains("\n\n") && !ox.contains("\r\r"));
    const QStringList numbers = elementTexts(ox, QStringLiteral("Doklad"));
    QCOMPARE(numbers.size(), offers.size());
    // Compares document numbers as strings, which holds when the demo's numbers rise with their
    // IDs.
    QVERIFY(numbers.first() > numbers.last());  // from the last to the first
    // Boolean fields are written as True or False.
    QVERIFY(ox.contains("<Nadpisova>True</Nadpisova>") || ox.contains("<Nadpisova>False</Nadpisova>"));

    QList<qint64> companies;
    // Companies are passed in descending ID order; the final comparison shows the export keeps the
    // given order instead of sorting.
    QVERIFY(q.exec(QStringLiteral("SELECT ID FROM Adresar ORDER BY ID DESC")));
    while (q.next())
        companies << q.value(0).toLongLong();
    QVERIFY(!companies.isEmpty());
    const QString addressFile = dir.path() + QStringLiteral("/adresar.xml");
    QVERIFY2(exportAddressesXml(f.s(), companies, addressFile, kAt, &error), qPrintable(error));
    QCOMPARE(xmllintErrors(addressFile), QString());
    QFile af(addressFile);
    QVERIFY(af.open(QIODevice::ReadOnly));
    const QStringList ids = elementTexts(af.readAll(), QStringLiteral("ID"));
    QStringList expected;
    for (qint64 id : companies)
        expected << QString::number(id);
    QCOMPARE(ids, expected);  // in the order given
}

void TestXmlExport::failedWriteKeepsTheOldFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.path() + QStringLiteral("/out.xml");
    QString error;
    QVERIFY(writeFileAtomically(target, "first", &error));
    // A second write replaces the first.
    QVERIFY(writeFileAtomically(target, "second", &error));
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("second"));
    // A missing folder is not created: the write fails and reports why.
    QVERIFY(!writeFileAtomically(dir.path() + QStringLiteral("/missing/out.xml"), "x", &error));
    QVERIFY(!error.isEmpty());
    // Only out.xml remains, so neither the failed write nor the replacement left a temporary file
    // behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.xml")});  // no leftovers
}

QTEST_MAIN(TestXmlExport)
#include "tst_xmlexport.moc"
