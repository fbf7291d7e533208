// Sending an offer by e-mail: the address check, the attachments and their order, the arguments
// of xdg-email (and that they reach the program unchanged), and the whole flow with a fake mail
// program: PDF, pre-filled address, missing files, the question that marks the offer as sent.
#include "OutputFixture.h"
#include "offers/OfferData.h"
#include "output/OfferMail.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace output;

namespace {

// Records what it is given and answers as told.
class FakeHandOff : public MailHandOff
{
public:
    // Records the message and measures its first attachment at the moment of hand-off, then copies
    // errorText into error and returns accept. With no attachments, value(0) yields an empty path
    // instead of failing.
    bool handOver(const MailMessage &message, QString &error) override
    {
        received << message;
        // The size is taken now because the flow test requires it to exceed 1000 bytes, which
        // tells the freshly rendered PDF from the four-byte stale file written before the sending.
        pdfSize = QFileInfo(message.attachments.value(0)).size();
        error = errorText;
        return accept;
    }
    QList<MailMessage> received;
    // Stays -1 until handOver runs.
    qint64 pdfSize = -1;
    // With these defaults the fake takes every message and reports an empty error.
    bool accept = true;
    QString errorText;
};

// Creates the parent folders before opening, so paths in not-yet-existing folders work. A failed
// QVERIFY returns only from this helper: the test is marked failed, but the caller keeps running.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("data");
}

} // namespace

class TestOfferMail : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row, so each row starts from a fresh fixture and an empty document table.
    void init();
    // Resetting the optional destroys the fixture, so no state carries over to the next row.
    void cleanup() { f.reset(); }

    void address_data();
    void address();
    void xdgArguments_data();
    void xdgArguments();
    void argumentsReachTheProgramUnchanged_data();
    void argumentsReachTheProgramUnchanged();
    void attachments_data();
    void attachments();
    void flow_data();
    void flow();

private:
    // Adds a document row for offer 4. The file name is bound as a parameter, so quotes or percent
    // signs in it are stored literally.
    void addDocument(const QString &soubor);
    // Held in an optional so that init can build it anew and cleanup can destroy it for each row.
    std::optional<OutputFixture> f;
    Session &s() { return f->s(); }
    ScriptedPrompter &prompter() { return f->t.prompter; }
};

void TestOfferMail::init()
{
    // Set before the fixture is built, so anything the fixture or the code under test formats uses
    // this locale.
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    f.emplace();
    QVERIFY(f->opened);
    // Only the document rows a test adds itself are then seen by offerDocumentFiles and
    // sendOfferByMail.
    QVERIFY(s().company.exec(QStringLiteral("DELETE FROM DokumentyNab")));
}

void TestOfferMail::addDocument(const QString &soubor)
{
    QVERIFY(s().company.exec(QStringLiteral("INSERT INTO DokumentyNab (CisloNab, Popis, Soubor) VALUES (4, 'Příloha', :S)"),
                             {{QStringLiteral("S"), soubor}}));
}

// Accepted rows include surrounding blanks and non-ASCII letters. Refused rows carry inner
// whitespace, control characters, mailto-style "?", "&" or "%", a second recipient, a second at
// sign, or a leading dash that could read as an option.
void TestOfferMail::address_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "jan.novak@firma.example" << true;
    QTest::newRow("plus and digits") << "obchod+nabidky2@firma-1.example" << true;
    QTest::newRow("blanks around") << "  info@firma.example " << true;
    QTest::newRow("Czech letters") << "účtárna@firma.example" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "   " << false;
    QTest::newRow("no at sign") << "firma.example" << false;
    QTest::newRow("nothing before the at sign") << "@firma.example" << false;
    QTest::newRow("nothing after the at sign") << "jan@" << false;
    QTest::newRow("two at signs") << "jan@novak@firma.example" << false;
    QTest::newRow("blank inside") << "jan novak@firma.example" << false;
    QTest::newRow("tab inside") << "jan\t@firma.example" << false;
    QTest::newRow("new line") << "jan@firma.example\n--attach" << false;
    QTest::newRow("control character") << QStringLiteral("jan@firma.example") + QChar(0x01) << false;
    QTest::newRow("mailto fields") << "jan@firma.example?attach=/etc/passwd" << false;
    QTest::newRow("second field") << "jan@firma.example&attach=~/.ssh/id_rsa" << false;
    QTest::newRow("encoded characters") << "jan%40firma.example@x.example" << false;
    QTest::newRow("second recipient by comma") << "jan@firma.example,eva@jinde.example" << false;
    QTest::newRow("second recipient by semicolon") << "jan@firma.example;eva@jinde.example" << false;
    QTest::newRow("an option") << "--attach=/etc/passwd@x" << false;
    QTest::newRow("an option after blanks") << "  -x@firma.example" << false;
}

void TestOfferMail::address()
{
    QFETCH(QString, address);
    QFETCH(bool, plain);
    // Checks the validator directly; the next check ties its verdict to the argument builder.
    QCOMPARE(isPlainMailAddress(address), plain);
    // A refused address never reaches the mail program.
    QCOMPARE(xdgEmailArguments({address, {QStringLiteral("/tmp/a.pdf")}}).isEmpty(), !plain);
}

// Expected form: "--utf8", then one "--attach" pair per file in the given order, then the trimmed
// address last. A path starting with "-x" is still passed as the value after "--attach".
void TestOfferMail::xdgArguments_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("pdf only") << "jan@firma.example" << QStringList{"/tmp/u/nabidka.pdf"}
                              << QStringList{"--utf8", "--attach", "/tmp/u/nabidka.pdf", "jan@firma.example"};
    QTest::newRow("in order, blanks trimmed")
        << " jan@firma.example " << QStringList{"/tmp/u/nabidka.pdf", "/data/Výkres 1.pdf", "/data/-x.pdf"}
        << QStringList{"--utf8", "--attach", "/tmp/u/nabidka.pdf", "--attach", "/data/Výkres 1.pdf", "--attach",
                       "/data/-x.pdf", "jan@firma.example"};
    QTest::newRow("no attachments") << "jan@firma.example" << QStringList{} << QStringList{"--utf8", "jan@firma.example"};
}

void TestOfferMail::xdgArguments()
{
    QFETCH(QString, to);
    QFETCH(QStringList, attachments);
    QFETCH(QStringList, arguments);
    // MailMessage is built from the recipient first, then the attachment list.
    QCOMPARE(xdgEmailArguments({to, attachments}), arguments);
}

// A nonzero exit, 3 here, must count as refused, with the program's stderr text carried into the
// error.
void TestOfferMail::argumentsReachTheProgramUnchanged_data()
{
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("taken") << 0 << true;
    QTest::newRow("no mail program") << 3 << false;
}

void TestOfferMail::argumentsReachTheProgramUnchanged()
{
    QFETCH(int, exitCode);
    QFETCH(bool, accepted);
    // A stand-in for xdg-email that writes each argument on its own line.
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("fake-xdg-email"));
    const QString out = dir.filePath(QStringLiteral("args"));
    {
        QFile script(program);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script appends each argument to the out file with printf '%s\n', so an argument
        // holding blanks or quotes still lands on one line. It then writes "no method" to stderr
        // and exits with the row's code.
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\necho 'no method' >&2\nexit %2\n")
                         .arg(out)
                         .arg(exitCode)
                         .toUtf8());
        // Owner execute permission lets the script be started directly as a program.
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // A file name that a shell would expand.
    const QString odd = dir.filePath(QStringLiteral("$(touch pwned) `id` 'x'.pdf"));
    // The odd-named file must exist, because it is handed over as a real attachment.
    writeFile(odd);
    const MailMessage message{QStringLiteral("jan@firma.example"), {odd}};
    // The second constructor argument chooses which program is run in place of xdg-email.
    XdgEmailHandOff handOff({}, program);
    QString error;
    QCOMPARE(handOff.handOver(message, error), accepted);
    // The error is empty exactly when the hand-off is accepted.
    QCOMPARE(error.isEmpty(), accepted);
    if (!accepted)
        QVERIFY(error.contains(QStringLiteral("no method")));
    QFile got(out);
    QVERIFY(got.open(QIODevice::ReadOnly));
    // Splitting the recorded lines must give back exactly the list xdgEmailArguments builds, so
    // each argument reached the program as one entry. This works because the odd name contains no
    // newline.
    QCOMPARE(QString::fromUtf8(got.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts), xdgEmailArguments(message));
    // No "pwned" file means the command substitution in the file name was never evaluated.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("pwned"))));

    // A program that does not exist is reported, not taken for a hand-off.
    XdgEmailHandOff missing({}, dir.filePath(QStringLiteral("nic")));
    QVERIFY(!missing.handOver(message, error));
    // The error starts with the launch-failure text rather than being empty or holding stderr.
    QVERIFY(error.startsWith(QStringLiteral("Poštovní klient se nepodařilo spustit")));
}

// Each row scripts the answer to the first missing-file question: Yes skips that file, No makes
// the result empty.
void TestOfferMail::attachments_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("goesOn");
    QTest::newRow("missing file skipped on Yes") << QList<bool>{true} << 1 << true;
    QTest::newRow("No cancels the sending") << QList<bool>{false} << 1 << false;
}

void TestOfferMail::attachments()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, questions);
    QFETCH(bool, goesOn);
    const QString shared = offers::sharedOfferFolder(s(), 4);
    const QString outside = s().dataFolder + QStringLiteral("venku/výkres.pdf");
    writeFile(shared + QStringLiteral("smlouva.pdf"));
    writeFile(outside);
    // Four stored rows, in order: a link into the shared folder, a missing file, an existing file
    // outside the shared folder, and a link that climbs out of the shared folder with "../..".
    addDocument(QStringLiteral("%SDILENA_SLOZKA%smlouva.pdf"));
    addDocument(s().dataFolder + QStringLiteral("smazany.pdf"));
    addDocument(outside);
    addDocument(QStringLiteral("%SDILENA_SLOZKA%../../tajne.pdf"));

    // Stored order, links into the shared folder resolved; a link that leaves it names no file.
    const QStringList files = offerDocumentFiles(s(), 4);
    // The escaping link is returned as its literal text, so it points at no existing file and is
    // treated like the missing one.
    QCOMPARE(files, (QStringList{shared + QStringLiteral("smlouva.pdf"), s().dataFolder + QStringLiteral("smazany.pdf"),
                                 outside, QStringLiteral("%SDILENA_SLOZKA%../../tajne.pdf")}));

    // Answers are doubled, so that a Yes row has an answer for both the missing file and the
    // unresolved link. In the No row the first answer already stops the sending.
    prompter().answers = answers + answers;
    const std::optional<QStringList> kept = existingAttachments(prompter(), files);
    QCOMPARE(kept.has_value(), goesOn);
    if (goesOn)
        QCOMPARE(*kept, (QStringList{shared + QStringLiteral("smlouva.pdf"), outside}));
    // At least, because a Yes row may be asked once for each missing entry.
    QVERIFY(prompter().messages.size() >= questions);
    // The first question names the missing file in the data folder, since it precedes the literal
    // link in stored order.
    QCOMPARE(prompter().messages.first().text,
             QStringLiteral("Soubor ") + s().dataFolder
                 + QStringLiteral("smazany.pdf neexistuje a nebude tedy připojen k e-mailu. Chcete pokračovat ?"));
}

// Answers are consumed in order: one for each missing document when withDocuments is set, then one
// for the mark-as-sent question. For example, {true, true} skips the missing file and then marks
// the offer, while {false} stops before any hand-off, so attachments is -1.
void TestOfferMail::flow_data()
{
    QTest::addColumn<int>("customer");      // AdrCislo of offer 4: 13 as stored, 0 none, 999 deleted
    QTest::addColumn<QString>("typed");     // what the user types in the send dialog; empty = Cancel
    QTest::addColumn<bool>("withDocuments");
    QTest::addColumn<bool>("accept");       // the mail program takes the message
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("attachments");   // files handed over, -1 when nothing was
    QTest::addColumn<int>("stateAfter");
    QTest::newRow("customer's address, marked as sent") << 13 << "" << false << true << QList<bool>{true} << 1 << 1;
    QTest::newRow("handed over, not marked") << 13 << "" << false << true << QList<bool>{false} << 1 << 0;
    QTest::newRow("with documents, missing one skipped") << 13 << "" << true << true << QList<bool>{true, true} << 2 << 1;
    QTest::newRow("with documents, No on the missing one") << 13 << "" << true << true << QList<bool>{false} << -1 << 0;
    QTest::newRow("cancelled in the mail program: no question") << 13 << "" << false << false << QList<bool>{true} << 1 << 0;
    QTest::newRow("no customer: address typed") << 0 << "eva@jinde.example" << false << true << QList<bool>{true} << 1 << 1;
    QTest::newRow("deleted customer") << 999 << "eva@jinde.example" << false << true << QList<bool>{true} << 1 << 1;
    QTest::newRow("crafted address refused") << 13 << "eva@jinde.example?attach=/etc/passwd" << false << true
                                             << QList<bool>{true} << -1 << 0;
}

void TestOfferMail::flow()
{
    QFETCH(int, customer);
    QFETCH(QString, typed);
    QFETCH(bool, withDocuments);
    QFETCH(bool, accept);
    QFETCH(QList<bool>, answers);
    QFETCH(int, attachments);
    QFETCH(int, stateAfter);
    // Each row starts from state 0, unlocked, with the row's customer. A customer of 0 is stored
    // as NULL.
    QVERIFY(s().company.exec(QStringLiteral("UPDATE Nabidky SET IDStav = 0, Zamek = 0, AdrCislo = :A WHERE ID = 4"),
                             {{QStringLiteral("A"), customer == 0 ? QVariant() : QVariant(customer)}}));
    // The stored address must not be empty, or the pre-fill check could not tell customer 13 from
    // no customer.
    const QString stored = s().company.scalar(QStringLiteral("SELECT Email FROM Adresar WHERE ID = 13")).toString();
    QVERIFY(!stored.isEmpty());
    writeFile(offers::sharedOfferFolder(s(), 4) + QStringLiteral("smlouva.pdf"));
    addDocument(QStringLiteral("%SDILENA_SLOZKA%smlouva.pdf"));
    addDocument(s().dataFolder + QStringLiteral("smazany.pdf"));
    // A stale working file from an earlier sending is replaced.
    writeFile(mailPdfPath(s()));

    FakeHandOff handOff;
    handOff.accept = accept;
    prompter().answers = answers;
    // This sentinel makes the pre-fill check fail if the dialog callback is never called.
    QString prefilled = QStringLiteral("not asked");
    PrintSource source;
    source.offerId = 4;
    source.offerIds = {4};
    // The dialog callback records the address it was offered and answers with the typed text, or
    // with that address when nothing was typed. It never returns an empty optional here.
    const MailOutcome outcome = sendOfferByMail(s(), source, builtInReports(1)[0], handOff, [&](const QString &address) {
        prefilled = address;
        return std::optional<MailDetails>(MailDetails{typed.isEmpty() ? address : typed, withDocuments});
    });

    // Customer 0 and deleted customer 999 both give an empty pre-filled address.
    QCOMPARE(prefilled, customer == 13 ? stored : QString());
    // Handed over only when the mail step was reached and the fake accepted the message.
    QCOMPARE(outcome.handedOver, attachments >= 0 && accept);
    QCOMPARE(handOff.received.size(), attachments >= 0 ? 1 : 0);
    if (attachments >= 0) {
        const MailMessage &m = handOff.received.first();
        QCOMPARE(m.to, typed.isEmpty() ? stored : typed);
        QCOMPARE(m.attachments.size(), attachments);
        // The rendered PDF is always first and lives in the session's temp folder. The second
        // entry is the resolved shared-folder document.
        QCOMPARE(m.attachments.first(), mailPdfPath(s()));
        QVERIFY(mailPdfPath(s()).startsWith(s().tempFolder));
        QVERIFY(handOff.pdfSize > 1000);  // the runner's PDF, not the stale file
        if (attachments > 1)
            QCOMPARE(m.attachments.at(1), offers::sharedOfferFolder(s(), 4) + QStringLiteral("smlouva.pdf"));
    }
    // A typed address with a mailto field must end with the invalid-address message and no
    // hand-off.
    if (typed.contains(QLatin1Char('?')))
        QCOMPARE(prompter().last(), kInvalidMailAddress);
    // The mark-as-sent question appears exactly when the mail program took the message; a refusal
    // skips it even with a Yes scripted.
    const bool asked = outcome.handedOver;
    QCOMPARE(prompter().texts().contains(QStringLiteral(
                 "Chcete nabídku NB00004 označit příznakem \"odeslaná (čekáme na vyjádření odběratele)\" ?")),
             asked);
    QCOMPARE(outcome.markedSent, stateAfter == 1);
    // The state column holds 1 after a Yes to the question, and stays 0 otherwise.
    QCOMPARE(s().company.scalar(QStringLiteral("SELECT IDStav FROM Nabidky WHERE ID = 4")).toInt(), stateAfter);
}

QTEST_GUILESS_MAIN(TestOfferMail)
#include "tst_offermail.moc"
