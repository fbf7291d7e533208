// The import wizard and the definition card, driven as a user would, on the demonstration company.
#include "TestSupport.h"
#include "core/users/Rights.h"
#include "import/ImportDefinition.h"
#include "import/MoneyImport.h"
#include "import/ui/DefinitionCard.h"
#include "import/ui/ImportWizard.h"
#include "import/ui/MoneyDefinitionCard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

using namespace import;

// Registers Definition with the meta-type system, so that QTest::addColumn<Definition> and QFETCH
// can carry a whole definition as one data column in cardKeepsEveryValue.
Q_DECLARE_METATYPE(import::Definition)

class TestImportUi : public QObject
{
    Q_OBJECT
private slots:
    // Drives the wizard through next() and back() alone on template 0003.res for company DEMO, so
    // the page order Welcome, Definitions, SourceFile, Protocol must stay as asserted; the second
    // next() from SourceFile runs the import and lands on Protocol, where 8 updated plus 190 added
    // gives the 198 that the protocol's total line reports.
    void wizardRunsTheSampleDefinition()
    {
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        ImportWizard w(*t);
        QCOMPARE(w.page(), int(ImportWizard::Welcome));
        w.next();
        QCOMPARE(w.page(), int(ImportWizard::Definitions));
        // findChild returns the first QListWidget it finds, so the Definitions page must hold only
        // one list, and the sample definition must already be current when the page opens.
        auto *list = w.findChild<QListWidget *>();
        QVERIFY(list);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("Ukázka - ceník dodavatele"));
        w.next();
        QCOMPARE(w.page(), int(ImportWizard::SourceFile));
        // The source file comes from the sample definition and must be resolved to an absolute
        // path that ends in the sample CSV under the RES folder.
        QVERIFY(w.sourceFileName().endsWith(QStringLiteral("RES/ukazky/cenik-dodavatele.csv")));
        QVERIFY(QFileInfo(w.sourceFileName()).isAbsolute());
        // Going back must keep the current list item, because the two next() calls that follow run
        // the import without picking a definition again.
        w.back();
        QCOMPARE(w.page(), int(ImportWizard::Definitions));
        w.next();
        w.next();
        QCOMPARE(w.page(), int(ImportWizard::Protocol));
        // QVERIFY2 prints the whole protocol on failure, so a failed run shows its own messages in
        // the test log.
        QVERIFY2(w.lastResult().ok(), qPrintable(w.protocolText()));
        QCOMPARE(w.lastResult().updated, 8);
        QCOMPARE(w.lastResult().added, 190);
        // Matches one exact protocol line, including its two leading spaces and the trailing
        // newline, so any change to the protocol layout breaks this check.
        QVERIFY(w.protocolText().contains(QStringLiteral("  = počet naimportovaných záznamů celkem: 198\n")));
        // next() returns only after the run has finished; the wizard must no longer report that it
        // is running.
        QVERIFY(!w.running());
        // The protocol is saved as shown.
        const QString path = t.folders.root() + QStringLiteral("/protokol.TXT");
        // The file is read back as UTF-8 and compared whole, so saveProtocol must write exactly
        // the shown text in that encoding.
        QVERIFY(w.saveProtocol(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), w.protocolText());
        // The page shows the same lines.
        auto *view = w.findChild<QTextEdit *>();
        QVERIFY(view->toPlainText().contains(QStringLiteral("• II. fáze - přepočet cen importovaných záznamů")));
        // The waiting marker shown during the run must be replaced once the run is over.
        QVERIFY(!view->toPlainText().contains(QStringLiteral("[prosím čekejte]")));
    }

    // Enter takes the default "Další >" through the pages; Esc closes the wizard before the run.
    void wizardByKeyboard()
    {
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        ImportWizard w(*t);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Return goes to whichever widget holds focus, so the wizard must make "Další >" the
        // default button on each page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.page(), int(ImportWizard::Definitions));
        // After moving to Definitions, focus has to sit on the list; the next Return is sent from
        // the list and must still reach the default button.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w.findChild<QListWidget *>()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.page(), int(ImportWizard::SourceFile));
        // Escape on SourceFile closes the dialog before any import runs, leaving its result
        // Rejected.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
    }

    // Each row gives the template to open, the grade set for the Cenik module, whether the source
    // file name is then cleared, the message the prompter must show last, and the page the wizard
    // must stay on; template 0001.res yields the empty-list message, and grade 2 on 0003.res
    // yields the refusal.
    void wizardRefusals_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<int>("cenikRight");
        QTest::addColumn<bool>("emptyFile");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("page");
        QTest::newRow("empty list") << "0001.res" << 0 << false << kEmptyListText << int(ImportWizard::Definitions);
        QTest::newRow("price list read only") << "0003.res" << 2 << false << kRefusalText << int(ImportWizard::Definitions);
        QTest::newRow("no source file") << "0003.res" << 0 << true << "Zadejte název zdrojového souboru."
                                        << int(ImportWizard::SourceFile);
    }
    void wizardRefusals()
    {
        QFETCH(QString, templ);
        QFETCH(int, cenikRight);
        QFETCH(bool, emptyFile);
        QFETCH(QString, message);
        QFETCH(int, page);
        TestSession t;
        QVERIFY(t.openCompany(templ, QStringLiteral("DEMO")));
        // graded is indexed by the Module value cast to size_t; it is set before the wizard is
        // built, so every later check of the right sees the row's grade.
        t->user.graded[size_t(Module::Cenik)] = cenikRight;
        ImportWizard w(*t);
        // Two next() calls reach the point where the first two rows are refused and the wizard
        // stays on Definitions; the third row passes on to SourceFile.
        w.next();
        w.next();
        // Clearing the name and pressing next on SourceFile makes the wizard refuse to move on for
        // lack of a source file.
        if (emptyFile) {
            w.setSourceFileName(QString());
            w.next();
        }
        // prompter.last() holds the most recent message shown, so the check applies to the refusal
        // produced by the final next().
        QCOMPARE(t.prompter.last(), message);
        QCOMPARE(w.page(), page);
    }

    // A Money definition leads to its own page and from there to the run; the offer right counts.
    void wizardRunsMoneyDefinition_data()
    {
        // offerRight is the grade set for the Nabidky module; created is the number of records the
        // run must add, and 0 marks the row where the wizard refuses the definition instead.
        QTest::addColumn<int>("offerRight");
        QTest::addColumn<int>("created");
        QTest::newRow("offers writable") << 1 << 2;
        QTest::newRow("offers read only") << 2 << 0;
    }
    void wizardRunsMoneyDefinition()
    {
        QFETCH(int, offerRight);
        QFETCH(int, created);
        TestSession t;
        QVERIFY(t.openCompany());
        // KVINDAL_SOURCE_DIR is pasted as a string literal; the trailing slash matters, because
        // the Money page must show this exact folder in native form.
        const QString exchange = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/money/");
        Definition d = newMoneyDefinition();
        d.nazev = QStringLiteral("Doklady z Money");
        // Keys are separated by CR LF, the same form the Money card saves (see
        // moneyCardSavesSettings).
        d.rawSettings = "YearPath=" + exchange + "\r\nAgendaPath=" + exchange;
        QVERIFY(saveDefinition(*t, d));
        t->user.graded[size_t(Module::Nabidky)] = offerRight;
        ImportWizard w(*t);
        w.next();
        w.next();
        // A row expecting 0 created records is the refusal case: the wizard stays on Definitions,
        // shows kRefusalText, and the test stops here.
        if (!created) {
            QCOMPARE(t.prompter.last(), kRefusalText);
            QCOMPARE(w.page(), int(ImportWizard::Definitions));
            return;
        }
        // A Money definition replaces the SourceFile page with the Money page.
        QCOMPARE(w.page(), int(ImportWizard::Money));
        QStringList shown;
        // Only labels visible to the wizard are collected, so labels of hidden pages cannot
        // satisfy the checks below.
        for (const QLabel *l : w.findChildren<QLabel *>())
            if (l->isVisibleTo(&w))
                shown << l->text();
        // The page shows the exchange folder through QDir::toNativeSeparators, so on Windows the
        // expected text has backslashes.
        QVERIFY2(shown.contains(QDir::toNativeSeparators(exchange)), qPrintable(shown.join('\n')));
        QVERIFY(shown.join('\n').contains("<b>Důležité upozornění:</b> na žádné stanici v síti nesmí"));
        // Going back from Money returns to Definitions, and two next() calls enter Money again and
        // then start the run.
        w.back();
        QCOMPARE(w.page(), int(ImportWizard::Definitions));
        w.next();
        w.next();
        QCOMPARE(w.page(), int(ImportWizard::Protocol));
        QVERIFY2(w.lastResult().ok(), qPrintable(w.protocolText()));
        QCOMPARE(w.lastResult().added, created);
        // The protocol counts 2 imported documents, the same number the writable row expects as
        // added.
        QVERIFY(w.protocolText().contains("• celkem naimportovaných dokladů: 2\n"));
    }

    // The Money page by keyboard: Enter leads to it and starts the run.
    void moneyPageByKeyboard()
    {
        TestSession t;
        QVERIFY(t.openCompany());
        const QString exchange = QStringLiteral(KVINDAL_SOURCE_DIR "/tests/fixtures/money/");
        Definition d = newMoneyDefinition();
        d.nazev = QStringLiteral("Doklady z Money");
        d.rawSettings = "YearPath=" + exchange + "\r\nAgendaPath=" + exchange;
        QVERIFY(saveDefinition(*t, d));
        ImportWizard w(*t);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The first Return leaves Welcome; the second leaves Definitions with the saved Money
        // definition current and must open the Money page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.page(), int(ImportWizard::Money));
        // On the Money page, Return starts the run directly, with no further page before Protocol.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(w.page(), int(ImportWizard::Protocol));
        QCOMPARE(w.lastResult().added, 2);
    }

    // The card of a Money definition keeps the settings as CR LF lines; a name is required.
    void moneyCardSavesSettings()
    {
        TestSession t;
        QVERIFY(t.openCompany());
        // The last argument false gives an editable card; readOnlyCardSavesNothing passes true.
        MoneyDefinitionCard card(*t, newMoneyDefinition(), false);
        // The editor shows the default Money settings as LF lines, even though they are saved with
        // CR LF.
        QVERIFY(card.settingsEdit()->toPlainText().contains("ImportPC=-1\nDruhDokl=N"));
        // The input has an empty line, trailing blanks and a final newline; the saved text checked
        // below shows that the card drops empty lines, trims trailing blanks and joins the lines
        // with CR LF, with no final separator.
        card.settingsEdit()->setPlainText("YearPath=/data/rok 2026\n\nImportPC=0  \n");
        // Without a name, accept() shows kNameMissingText and leaves the card Rejected, so nothing
        // is saved yet.
        card.accept();
        QCOMPARE(t.prompter.last(), kNameMissingText);
        QCOMPARE(card.result(), int(QDialog::Rejected));
        // The first QLineEdit found is taken as the name field.
        card.findChild<QLineEdit *>()->setText("Money 2026");
        card.accept();
        QCOMPARE(card.result(), int(QDialog::Accepted));
        // accept() gave the definition an id, and reloading it from the company proves that it was
        // written.
        const std::optional<Definition> saved = loadDefinition(t->company, card.definition().id);
        QVERIFY(saved);
        QCOMPARE(saved->typOperace, kMoneyImport);
        QCOMPARE(saved->nazev, QStringLiteral("Money 2026"));
        QCOMPARE(saved->rawSettings, QStringLiteral("YearPath=/data/rok 2026\r\nImportPC=0"));
        // parse adds a trailing slash to YearPath: "/data/rok 2026" becomes "/data/rok 2026/".
        QCOMPARE(MoneySettings::parse(saved->rawSettings).yearPath, QStringLiteral("/data/rok 2026/"));
    }

    void importRightThreeRefusesTheWizard()
    {
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        // A grade of 3 on the Import module must make openImportWizard show the refusal, here
        // called with a null parent.
        t->user.graded[size_t(Module::Import)] = 3;
        openImportWizard(*t, nullptr);
        QCOMPARE(t.prompter.last(), kRefusalText);
    }

    // The card shows every value of a definition and gives it back unchanged.
    void cardKeepsEveryValue_data()
    {
        // Every value is set away from its default, so a value the card drops or alters shows up
        // as a difference in settingsText.
        QTest::addColumn<Definition>("definition");
        Definition p = Definition::newPriceList();
        p.nazev = QStringLiteral("Dodavatel");
        p.popis = QStringLiteral("Popis definice");
        p.dbSource = QStringLiteral("XLSX");
        p.dbFileName = QStringLiteral("/nikde/cenik.xlsx");
        p.dbTableName = QStringLiteral("List1");
        p.price.reference = 3;
        p.price.novaPolozka = true;
        p.price.idListu = 1;
        p.price.idSkup = 2;
        p.price.hledatPouzeV = true;
        p.price.idListuHledatV = 1;
        p.price.hledatVeSkup = true;
        p.price.idSkupHledatV = 3;
        // Field i is enabled when i is even, takes a fixed value when i is a multiple of 3, and
        // carries the unique text S<i>; for example, i = 3 gives {false, kFixedValue, "S3"}.
        for (int i = 0; i < PriceFieldCount; ++i)
            p.price.fields[size_t(i)] = {i % 2 == 0, i % 3 == 0 ? kFixedValue : kFromColumn, QStringLiteral("S%1").arg(i)};
        p.price.fields[PfZkratka] = {true, kFromColumn, QStringLiteral("Zkr")};  // the reference: "Zkratky"
        p.price.typHodnota = 1;
        p.price.prodCenaTypCeny = 1;
        p.price.nastavNaNove = true;
        p.price.checkCenSkup = true;
        p.price.cenSkupina = QStringLiteral("MAT");
        p.price.checkIdentif = true;
        p.price.identif = QStringLiteral("_A_");
        p.price.checkZaokrouhleni = true;
        p.price.zaokrouhleni = 2;
        p.price.checkTypCeny = true;
        p.price.typCeny = 1;
        p.price.checkPrepocitat = true;
        p.price.prepocitat = 1;
        p.price.prepocPodle = 1;
        QTest::newRow("price list") << p;
        Definition a = Definition::newAddressBook();
        a.nazev = QStringLiteral("Firmy");
        a.dbSource = QStringLiteral("DBF");
        a.dbFileName = QStringLiteral("/nikde/firmy.dbf");
        a.dbTableName = QStringLiteral("firmy");
        a.address.porovnavat = false;
        a.address.reference = 1;
        for (int i = 0; i < AddressFieldCount; ++i)
            a.address.fields[size_t(i)] = {i % 2 == 1, i % 4 == 0 ? kFixedValue : kFromColumn, QStringLiteral("A%1").arg(i)};
        a.address.nastavNaNove = true;
        a.address.checkCenHlad = true;
        a.address.cenHlad = QStringLiteral("VO");
        QTest::newRow("address book") << a;
    }
    void cardKeepsEveryValue()
    {
        QFETCH(Definition, definition);
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        DefinitionCard card(*t, definition, false);
        // Both the price-list and the address-book definitions are shown on four tabs.
        QCOMPARE(card.tabs()->count(), 4);
        Definition back = card.definition();
        // refField and refDbField are copied over from the input, which leaves them out of the
        // comparison that follows.
        back.refField = definition.refField;
        back.refDbField = definition.refDbField;
        // Comparing the serialized settings checks every value at once, rather than one field at a
        // time.
        QCOMPARE(settingsText(back), settingsText(definition));
        QCOMPARE(back.nazev, definition.nazev);
        QCOMPARE(back.popis, definition.popis);
        // OK saves it; the list finds it again.
        card.accept();
        QCOMPARE(card.result(), int(QDialog::Accepted));
        // Saving assigns an id greater than zero; a definition that has not been saved is not
        // expected to have one.
        QVERIFY(card.definition().id > 0);
        QVERIFY(loadDefinition(t->company, card.definition().id));
    }

    void cardRefusesWhatCannotBeSaved_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << "" << kNameMissingText;
        // A named definition with only the defaults of newPriceList is refused with
        // kReferenceMissingText.
        QTest::newRow("matching without a reference column") << "Nová" << kReferenceMissingText;
    }
    void cardRefusesWhatCannotBeSaved()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        Definition d = Definition::newPriceList();
        d.nazev = name;
        DefinitionCard card(*t, d, false);
        card.accept();
        QCOMPARE(t.prompter.last(), message);
        // Checks that the result is not Accepted, rather than a specific value, because the card
        // may stay open without ever being rejected.
        QVERIFY(card.result() != QDialog::Accepted);
        // The list still holds one definition, which shows that the refusal wrote nothing.
        QVERIFY(listDefinitions(t->company).size() == 1);  // only the sample definition
    }

    void readOnlyCardSavesNothing()
    {
        TestSession t;
        QVERIFY(t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO")));
        // The template must contain a definition with id 1, because the optional is dereferenced
        // without a check.
        const Definition d = *loadDefinition(t->company, 1);
        // With true, the card disables OK and its first line edit, so nothing can be edited or
        // saved.
        DefinitionCard card(*t, d, true);
        auto *box = card.findChild<QDialogButtonBox *>();
        QVERIFY(!box->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!card.findChild<QLineEdit *>()->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication that the wizard and card widgets need.
QTEST_MAIN(TestImportUi)
#include "tst_importui.moc"
