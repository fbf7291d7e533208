// The print form "Tisk" and the properties dialog: list and defaults, PDF and the question that
// marks the offer as sent, copies, deletion and what is stored when the form closes.
#include "OutputFixture.h"
#include "core/settings/Settings.h"
#include "output/ui/ReportPropertiesDialog.h"
#include "output/ui/PrintDialog.h"
#include "output/ui/SendMailDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

using namespace output;

namespace {

// Runs f on the next modal dialog once it is shown.
void onNextDialog(const std::function<void(QDialog *)> &f)
{
    // The zero-delay timer fires only once an event loop runs, so it has to be armed before the
    // call that opens the dialog. By then that dialog is the active modal widget, and f runs while
    // it is up.
    QTimer::singleShot(0, [f] {
        // If no modal dialog is active when the timer fires, the cast gives null and f is skipped.
        // The checks inside f then never run, and this helper itself does not fail the test.
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d)
            f(d);
    });
}

// Searches form.reports() in order for an exact, case-sensitive match on Soubor. It returns the
// row index, or -1 when no row has that file name.
int rowOf(const PrintDialog &form, const QString &soubor)
{
    // The row index doubles as the tree's top-level item index, which select() relies on.
    for (int i = 0; i < form.reports().size(); ++i)
        if (form.reports()[i].Soubor == soubor)
            return i;
    // A name that is not listed ends up here, and select() then asks the tree for item -1, which
    // gives no item.
    return -1;
}

// Makes the report with the given file name current in the form's tree. This assumes the tree's
// top-level items are in the same order as reports().
void select(PrintDialog &form, const QString &soubor)
{
    form.reportList()->setCurrentItem(form.reportList()->topLevelItem(rowOf(form, soubor)));
}

} // namespace

// Each test slot gets its own fixture: init builds it and cleanup destroys it, so no stored
// report, setting or offer state carries from one test to the next.
class TestPrintForm : public QObject
{
    Q_OBJECT

private slots:
    // Builds a fresh fixture in place and fails the test at once if it did not open.
    void init();
    // Resetting the optional destroys the fixture, so the next init starts from a new one.
    void cleanup() { f.reset(); }

    void listAndDefaults();
    void pdfAsksToMarkTheOfferSent_data();
    void pdfAsksToMarkTheOfferSent();
    void failedRunIsShown();
    void copyDeleteAndSave();
    void builtInReportsStayAsTheyAre();
    void mailLine_data();
    void mailLine();
    void sendByMail();

private:
    // Held in an optional so that it can be built and destroyed per test rather than once for the
    // whole object. s() and prompter() are valid only between init and cleanup.
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
    ScriptedPrompter &prompter() { return f->t.prompter; }
};

void TestPrintForm::init()
{
    f.emplace();
    QVERIFY(f->opened);
}

void TestPrintForm::listAndDefaults()
{
    // One user report for the offers module, of TypSest 2, next to the built-in ones, plus the
    // company's default form and printer stored beforehand.
    QVERIFY(saveUserReports(s(), ModuleNabidky, {ReportRow{false, QStringLiteral("Moje"), QStringLiteral("MOJE"), {}, 2}}));
    QVERIFY(saveUserValue(s(), UserStore::Company, UserKey::NabidkyFormular, QStringLiteral("_NABKP")));
    QVERIFY(saveUserValue(s(), UserStore::Company, UserKey::NabidkyTiskarna, QStringLiteral("7")));
    PrintSource source;
    source.offerId = 1;
    {
        PrintDialog form(s(), source);
        // 9 rows: the 8 built-in offer reports and the one user row.
        QCOMPARE(form.reports().size(), 9);
        // The user row comes after the built-in ones, at index 8.
        QCOMPARE(form.reportList()->topLevelItem(8)->text(0), QStringLiteral("Moje"));
        // The stored company default "_NABKP" becomes the current report when the form opens.
        QCOMPARE(form.reports()[form.currentReport()].Soubor, QStringLiteral("_NABKP"));
        // The preparation text is shown exactly once while the form loads.
        QCOMPARE(f->t.progress.shown, QStringList{QStringLiteral("Příprava tiskového procesu...\n[čekejte prosím]")});

        // Makes "_NABK" current and then the default. The confirmation names the report by its
        // title, not by its file.
        select(form, QStringLiteral("_NABK"));
        form.setDefaultReport();
        QCOMPARE(prompter().last(), QStringLiteral("Sestava \"Nabídka bez tisku slev a poznámek\" byla nastavena jako výchozí."));
        // The form is rejected, yet the check after the block shows that the new default is stored
        // all the same.
        form.reject();
    }
    QCOMPARE(loadUserValue(s(), UserStore::Company, UserKey::NabidkyFormular), QStringLiteral("_NABK"));
    // Nothing changed in the list: nothing rewritten.
    QCOMPARE(loadUserReports(s().global, ModuleNabidky).size(), 1);

    // After a new offer only single-offer reports.
    PrintDialog single(s(), source, KindNabidka);
    // With KindNabidka only TypSest 1 rows are listed. That is 7 of the 8 built-ins (all but the
    // list report "_NABSZ"), and the user row of type 2 drops out as well.
    QCOMPARE(single.reports().size(), 7);
    // The stored default "_NABK" is a single-offer report, so it stays current in the filtered
    // list.
    QCOMPARE(single.reports()[single.currentReport()].Soubor, QStringLiteral("_NABK"));
}

void TestPrintForm::failedRunIsShown()
{
    // The runner fails: the reason is shown, the offer is not offered as sent, the form stays open.
    const QString runner = s().programFolder + QStringLiteral("efrprint");
    // Replaces the runner in the program folder with a shell script that writes a reason to stderr
    // and exits with code 1.
    QFile::remove(runner);
    QFile script(runner);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho 'efrprint: Formulář je poškozený.' >&2\nexit 1\n");
    script.close();
    // Owner read, write and execute are set so that the script can be started.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    PrintSource source;
    source.offerId = 4;
    source.offerIds = {4};
    PrintDialog form(s(), source);
    select(form, QStringLiteral("_NABKSP"));
    // A yes is queued for the "mark as sent" question. The single message checked below shows that
    // the question is never put.
    prompter().answers = {true};
    const QString pdf = f->t.folders.root() + QStringLiteral("/vystup.pdf");
    form.exportPdf(pdf);
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(prompter().messages.size(), 1);
    // The message is a fixed heading, a blank line, and the runner's stderr text without its
    // "efrprint: " prefix.
    QCOMPARE(prompter().last(), QStringLiteral("Sestavu se nepodařilo vytvořit.\n\nFormulář je poškozený."));
    QCOMPARE(form.offerMarkedSent(), false);
    // A failed export leaves the result at 0, whereas a successful one accepts the form.
    QCOMPARE(form.result(), 0);
    // Offer 4 keeps state 0 because nothing was answered.
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 4")).toInt(), 0);
}

void TestPrintForm::pdfAsksToMarkTheOfferSent_data()
{
    QTest::addColumn<QString>("report");
    QTest::addColumn<qint64>("offer");
    QTest::addColumn<bool>("asked");
    // Columns: report file, offer ID, and whether the "mark as sent" question is expected. Per the
    // row names, only single-offer reports of an offer not yet sent ask it.
    QTest::newRow("offer in progress") << "_NABKSP" << qint64(4) << true;
    QTest::newRow("offer in correction") << "_NABK" << qint64(5) << true;
    QTest::newRow("offer already sent") << "_NABKSP" << qint64(3) << false;
    // "_NABSZ" is the list report (TypSest 2), so it never asks, whatever the offer's state.
    QTest::newRow("list of offers") << "_NABSZ" << qint64(4) << false;
}

void TestPrintForm::pdfAsksToMarkTheOfferSent()
{
    QFETCH(QString, report);
    QFETCH(qint64, offer);
    QFETCH(bool, asked);
    // The state is read before the export so that the rows without a question can check it is
    // unchanged.
    const int before = s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), offer}}).toInt();
    PrintSource source;
    source.offerId = offer;
    // Several offer IDs are given so that the list report has more than one offer to print.
    source.offerIds = {1, 2, offer};
    PrintDialog form(s(), source);
    select(form, report);
    // Yes is queued. Rows that ask therefore end with state 1.
    prompter().answers = {true};
    const QString pdf = f->t.folders.root() + QStringLiteral("/vystup.pdf");
    form.exportPdf(pdf);

    QVERIFY(QFileInfo(pdf).size() > 0);
    // A successful export accepts the form.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(form.offerMarkedSent(), asked);
    QCOMPARE(prompter().messages.size(), asked ? 1 : 0);
    // IDStav 1 after a yes to the question; otherwise the state read before the export.
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = :ID"), {{QStringLiteral("ID"), offer}}).toInt(),
             asked ? 1 : before);
    // The data files of the run are deleted when the form closes.
    QCOMPARE(QDir(s().tempFolder).entryList(QDir::Files).size(), 0);
}

void TestPrintForm::copyDeleteAndSave()
{
    PrintSource source;
    source.offerId = 1;
    {
        PrintDialog form(s(), source);
        select(form, QStringLiteral("_NABKSP"));
        // This no answers the question about editing the copy in the form editor, which is asked
        // after its properties dialog is accepted.
        prompter().answers = {false};  // no editing of the copy
        // Armed before copyReport opens the properties dialog. It checks the title and accepts the
        // proposed values unchanged.
        onNextDialog([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Vlastnosti tiskové sestavy"));
            d->accept();
        });
        form.copyReport();
        QCOMPARE(form.reports().size(), 9);
        // The copy drops the leading underscore and appends "[2]" to both the file name and the
        // title, as copyNaming checks in detail.
        QCOMPARE(form.reports().last().Soubor, QStringLiteral("NABKSP[2]"));
        QCOMPARE(form.reports().last().Nazev, QStringLiteral("Nabídka standardní[2]"));
        QCOMPARE(prompter().last(), QStringLiteral("Chcete zkopírovanou sestavu upravit pomocí editoru formulářů ?"));
        // The copy's form file is created in the print folder straight away.
        QVERIFY(QFileInfo(formPath(s(), QStringLiteral("NABKSP[2]"))).isFile());

        // A second copy, whose target file then is taken by someone else: replacing it is declined,
        // the dialog stays open with the name, and is cancelled.
        select(form, QStringLiteral("_NABKSP"));
        // The proposed name is now NABKSP[3], because [2] exists. The file is created only after
        // the dialog is open, so the clash is found when OK is pressed, not when the name is
        // proposed.
        onNextDialog([this](QDialog *d) {
            QFile taken(s().printFolder + QStringLiteral("NABKSP[3].frx"));
            QVERIFY(taken.open(QIODevice::WriteOnly));
            taken.close();
            // A no answers the overwrite question.
            prompter().answers = {false};
            d->accept();
            // Because the overwrite was declined, accept() leaves the dialog open.
            QVERIFY(d->isVisible());
            QCOMPARE(prompter().last(), QStringLiteral("Soubor ") + s().printFolder
                                            + QStringLiteral("NABKSP[3].frx již existuje, opravdu ho chcete přepsat ?"));
            // Cancelling the dialog cancels the copy, so the list keeps 9 rows.
            d->reject();
        });
        form.copyReport();
        QCOMPARE(form.reports().size(), 9);
        // Closing with OK stores the changed list: only the user row NABKSP[2].
        form.accept();
    }
    QCOMPARE(loadUserReports(s().global, ModuleNabidky).size(), 1);

    // A new form reads the stored list back, so the copy is listed again.
    PrintDialog form(s(), source);
    select(form, QStringLiteral("NABKSP[2]"));
    // Yes to the question that confirms removal.
    prompter().answers = {true};
    form.deleteReport();
    QCOMPARE(prompter().last(), QStringLiteral("Opravdu chcete vyjmout tiskovou sestavu ?"));
    QCOMPARE(form.reports().size(), 8);
    // The list is stored even though the form is rejected: the removed row leaves no user rows for
    // the module.
    form.reject();
    QCOMPARE(loadUserReports(s().global, ModuleNabidky).size(), 0);
    // The form file is kept.
    QVERIFY(QFileInfo(formPath(s(), QStringLiteral("NABKSP[2]"))).isFile());
}

void TestPrintForm::builtInReportsStayAsTheyAre()
{
    PrintSource source;
    // The address book module has two built-in reports and none of the user's.
    source.module = ModuleAdresar;
    PrintDialog form(s(), source);
    QCOMPARE(form.reports().size(), 2);
    // No report is selected here, and delete refuses a built-in report with a message.
    form.deleteReport();
    QCOMPARE(prompter().last(), QStringLiteral("Tato sestava je součástí programu a nelze ji smazat."));
    // Editing is refused too. Only the start of the message is fixed.
    form.editReport();
    QVERIFY(prompter().last().startsWith(QStringLiteral("Tato sestava je součástí programu a nelze ji editovat přímo")));

    // The properties of a built-in report are shown without OK.
    ReportPropertiesDialog properties(s(), ModuleAdresar, ReportPropertiesDialog::Mode::Edit, form.reports().first());
    const QList<QLineEdit *> edits = properties.findChildren<QLineEdit *>();
    QCOMPARE(edits[0]->text(), QStringLiteral("Seznam adresáře"));
    // The file field of a built-in report cannot be edited.
    QVERIFY(!edits[2]->isEnabled());
    // OK on a built-in report leaves the dialog rejected.
    properties.accept();
    QCOMPARE(properties.result(), int(QDialog::Rejected));

    // Add mode wants a form file that exists.
    ReportPropertiesDialog add(s(), ModuleAdresar, ReportPropertiesDialog::Mode::Add, ReportRow{});
    add.findChildren<QLineEdit *>()[0]->setText(QStringLiteral("Moje adresy"));
    add.findChildren<QLineEdit *>()[2]->setText(QStringLiteral("adresy"));
    add.accept();
    // The message repeats the file name as typed, with ".frx" appended.
    QCOMPARE(prompter().last(), QStringLiteral("Soubor ") + s().printFolder + QStringLiteral("adresy.frx neexistuje! Zadejte existující název souboru."));
    // The form exists only as "ADRESY.frx" in upper case, and the second accept finds it, so the
    // lookup ignores case.
    QVERIFY(QFile::copy(s().printFolder + QStringLiteral("_ADRSZ.frx"), s().printFolder + QStringLiteral("ADRESY.frx")));
    add.accept();
    QCOMPARE(add.result(), int(QDialog::Accepted));
    // The row keeps the name as typed and gets TypSest 1.
    QCOMPARE(add.row().Soubor, QStringLiteral("adresy"));
    QCOMPARE(add.row().TypSest, 1);
}

void TestPrintForm::mailLine_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<QString>("report");
    QTest::addColumn<bool>("shown");
    // The mail line is expected only for single-offer reports of the offers module: not for the
    // list report, nor for the address book.
    QTest::newRow("one offer") << int(ModuleNabidky) << "_NABKSP" << true;
    QTest::newRow("one offer without prices") << int(ModuleNabidky) << "_NABKC" << true;
    QTest::newRow("list of offers") << int(ModuleNabidky) << "_NABSZ" << false;
    QTest::newRow("address book") << int(ModuleAdresar) << "_ADRSZ" << false;
}

void TestPrintForm::mailLine()
{
    QFETCH(int, module);
    QFETCH(QString, report);
    QFETCH(bool, shown);
    PrintSource source;
    source.module = module;
    source.offerId = 4;
    PrintDialog form(s(), source);
    select(form, report);
    // isHidden rather than isVisible is used because the form is never shown, so isVisible would
    // be false for every row.
    QCOMPARE(!form.mailLine()->isHidden(), shown);
    // The link text is the same whether the line is shown or hidden.
    QCOMPARE(form.mailLine()->text(), QStringLiteral("Chcete-li poslat nabídku e-mailem, klepněte <a href=\"mail\">zde</a>"));
}

namespace {
// Records each message handed to it and reports success without sending anything. It leaves the
// error text untouched.
class RecordingHandOff : public MailHandOff
{
public:
    bool handOver(const MailMessage &message, QString &) override
    {
        received << message;
        return true;
    }
    QList<MailMessage> received;
};
} // namespace

void TestPrintForm::sendByMail()
{
    // Offer 4 is reset to state 0 and unlocked so that the later question can mark it as sent.
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 0, Zamek = 0 WHERE ID = 4")));
    // The e-mail of the offer's customer, read here so that the test can check the dialog is
    // prefilled with it.
    const QString stored = s().company.scalar(QStringLiteral("SELECT a.Email FROM Nabidky n JOIN Adresar a ON a.ID = n.AdrCislo WHERE n.ID = 4")).toString();
    QVERIFY(!stored.isEmpty());
    PrintSource source;
    source.offerId = 4;
    source.offerIds = {4};
    PrintDialog form(s(), source);
    select(form, QStringLiteral("_NABKSP"));
    RecordingHandOff handOff;
    // The form hands the finished message to this object.
    form.setMailHandOff(&handOff);
    // Yes answers the "mark as sent" question that comes after the message is handed over.
    prompter().answers = {true};
    QString prefilled;
    bool stayedOpen = false;
    bool documentsTicked = true;
    // The send dialog opens only after the runner made the PDF: wait for it.
    auto *poll = new QTimer(&form);
    // The dialog is looked for every 20 ms, because it appears only after the runner has made the
    // PDF. The timer is parented to the form and goes with it.
    poll->setInterval(20);
    // Records what the dialog was prefilled with, tries an address that must be refused, and then
    // sends to a valid address padded with blanks.
    const auto handle = [&](SendMailDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("TfrmPoslatMail"));
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Odeslat e-mail"));
        prefilled = dialog->addressEdit()->text();
        documentsTicked = dialog->documentsBox()->isChecked();
        // A crafted address is refused and the dialog stays open.
        dialog->addressEdit()->setText(QStringLiteral("eva@jinde.example?attach=/etc/passwd"));
        dialog->accept();
        // True only when the refused address left the dialog shown and not accepted.
        stayedOpen = dialog->isVisible() && dialog->result() != QDialog::Accepted;
        // The surrounding blanks are trimmed: the recorded recipient has none.
        dialog->addressEdit()->setText(QStringLiteral(" eva@jinde.example "));
        dialog->accept();
    };
    connect(poll, &QTimer::timeout, &form, [&] {
        if (auto *dialog = qobject_cast<SendMailDialog *>(QApplication::activeModalWidget())) {
            // Stopped at the first sight of the dialog, so that the handler runs once.
            poll->stop();
            handle(dialog);
        }
    });
    poll->start();
    // Blocks while the PDF is made and the dialog runs. The poll timer fires inside those nested
    // event loops.
    form.sendByMail();
    poll->stop();

    QCOMPARE(prefilled, stored);
    // The box for attaching documents starts unticked.
    QVERIFY(!documentsTicked);
    QVERIFY(stayedOpen);
    // The first prompt is the refusal of the crafted address, which comes before the "mark as
    // sent" question.
    QCOMPARE(prompter().texts().first(), QStringLiteral("Zadejte platnou e-mailovou adresu."));
    QCOMPARE(handOff.received.size(), 1);
    QCOMPARE(handOff.received.first().to, QStringLiteral("eva@jinde.example"));
    // The only attachment is the PDF at mailPdfPath, and it has real content (over 1000 bytes).
    QCOMPARE(handOff.received.first().attachments, QStringList{mailPdfPath(s())});
    QVERIFY(QFileInfo(mailPdfPath(s())).size() > 1000);
    QVERIFY(form.offerMarkedSent());
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 4")).toInt(), 1);
}

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
