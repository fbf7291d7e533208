// The Czech collation and folding function: the same order and folding as Qt's Czech collator
// and case folding (the indexes of existing databases were built with them), on the program's
// connections and in the stock sqlite3 shell through the loadable extension.

#include "TestSupport.h"
#include "core/db/Database.h"
#include "core/db/czech/CzechText.h"

#include <QCollator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTest>

class CzechTextTest : public QObject
{
    Q_OBJECT

private:
    // Reduces a comparison to -1, 0 or 1; only the direction has to match Qt's.
    static int sign(int v) { return (v > 0) - (v < 0); }
    static QCollator qtCollator()
    {
        QCollator c(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        // Case-sensitive so that Praha and praha differ on the third level instead of comparing
        // equal.
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }
    // Runs the stock shell on a database with commands on its standard input.
    static QString shell(const QString &database, const QString &commands, bool withExtension, int *exitCode = nullptr)
    {
        QProcess p;
        // Errors and results share one channel, so a test can search both in the same output.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStandardPaths::findExecutable(QStringLiteral("sqlite3")), {QStringLiteral("-batch"), database});
        if (!p.waitForStarted())
            return QStringLiteral("<sqlite3 did not start>");
        if (withExtension)
            p.write(QStringLiteral(".load %1/kvindalczech\n").arg(QStringLiteral(KVINDAL_PROGRAM_DIR)).toUtf8());
        p.write(commands.toUtf8());
        // Closing standard input ends the shell's input; otherwise the wait below could run the
        // full minute.
        p.closeWriteChannel();
        p.waitForFinished(60000);
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAll()).trimmed();
    }

private slots:
    void compareLikeQt_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // Each row is compared in both directions against Qt's own result, so the pairs only need
        // to reach the cases Czech rules decide, such as ch as one letter after h.
        QTest::newRow("ch after h") << QStringLiteral("chata") << QStringLiteral("hrad");
        QTest::newRow("ch before i") << QStringLiteral("chata") << QStringLiteral("iglú");
        QTest::newRow("č after c") << QStringLiteral("čaj") << QStringLiteral("cukr");
        QTest::newRow("ř after r") << QStringLiteral("řeka") << QStringLiteral("rys");
        QTest::newRow("ž last") << QStringLiteral("žába") << QStringLiteral("zub");
        QTest::newRow("accent second") << QStringLiteral("dáma") << QStringLiteral("dama");
        QTest::newRow("case third") << QStringLiteral("Praha") << QStringLiteral("praha");
        QTest::newRow("equal") << QStringLiteral("Šroub M8") << QStringLiteral("Šroub M8");
        QTest::newRow("empty first") << QString() << QStringLiteral("a");
        QTest::newRow("both empty") << QString() << QString();
        QTest::newRow("digits one by one") << QStringLiteral("10") << QStringLiteral("9");
        QTest::newRow("punctuation counts") << QStringLiteral("a-b") << QStringLiteral("ab");
        QTest::newRow("decomposed equals composed") << QStringLiteral("e\u0301") << QStringLiteral("é");
        QTest::newRow("combining marks normalised") << QStringLiteral("u\u0323\u0301") << QStringLiteral("úů");
        QTest::newRow("outside the plane") << QStringLiteral("a\U0001F600") << QStringLiteral("a");
    }
    void compareLikeQt()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        const QCollator qt = qtCollator();
        const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
        // Lengths are byte counts of the UTF-8 encoding, not character counts.
        QCOMPARE(sign(czech::compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()))),
                 sign(qt.compare(a, b)));
        QCOMPARE(sign(czech::compareUtf8(ub.constData(), int(ub.size()), ua.constData(), int(ua.size()))),
                 sign(qt.compare(b, a)));
    }

    // Many short texts from the Czech alphabet with marks: every pair in Qt's order.
    void randomTextsInQtOrder()
    {
        // Mixes precomposed letters, both forms of ch, digits, punctuation, two combining marks
        // and ß.
        const QString alphabet = QStringLiteral("aAáÁbcčČCHchdďeéěfghiíjklmnňoópqrřsštťuúůvwxyýzž09 -.,/\u0301\u0323ß");
        const QCollator qt = qtCollator();
        // A fixed seed draws the same 20000 pairs on every run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int n = 0; n < 20000; ++n) {
            QString a, b;
            for (int i = int(random.bounded(6)); i > 0; --i)
                a += alphabet.at(random.bounded(int(alphabet.size())));
            // b starts with a random prefix of a, from none of it to all of it, so many pairs
            // differ only late or one is a prefix of the other.
            b = a.left(random.bounded(int(a.size()) + 1));
            for (int i = int(random.bounded(6)); i > 0; --i)
                b += alphabet.at(random.bounded(int(alphabet.size())));
            const QByteArray ua = a.toUtf8(), ub = b.toUtf8();
            if (sign(czech::compareUtf8(ua.constData(), int(ua.size()), ub.constData(), int(ub.size())))
                != sign(qt.compare(a, b)))
                QFAIL(qPrintable(QStringLiteral("'%1' and '%2' compare unlike Qt").arg(a, b)));
        }
    }

    void foldLikeQt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral("Šroub M8 x 40 ABC");
        QTest::newRow("czech") << QStringLiteral("ŽLUŤOUČKÝ KŮŇ ÚPĚL ĎÁBELSKÉ ÓDY");
        QTest::newRow("sharp s stays") << QStringLiteral("Straße ẞ");
        QTest::newRow("greek final sigma") << QStringLiteral("ΣΊΣΥΦΟΣ");
        QTest::newRow("outside the plane") << QStringLiteral("\U00010400\U0001F600");
        QTest::newRow("empty") << QStringLiteral("");
    }
    void foldLikeQt()
    {
        QFETCH(QString, text);
        TestSession t;
        QVERIFY(t.openCompany());
        // CZFOLD on a company connection must match QString::toCaseFolded, including letters
        // outside the Basic Multilingual Plane and the empty string.
        QCOMPARE(t->company.scalar(QStringLiteral("SELECT CZFOLD(:T)"), {{QStringLiteral("T"), text}}).toString(),
                 text.toCaseFolded());
    }

    void foldKeepsNull()
    {
        TestSession t;
        QVERIFY(t.openCompany());
        // NULL goes in and NULL comes out, not an empty string.
        QCOMPARE(t->company.scalar(QStringLiteral("SELECT CZFOLD(NULL) IS NULL")).toInt(), 1);
    }

    // The stock sqlite3 shell with the extension checks, queries and rebuilds a company database;
    // without it the check fails on the Czech indexes.
    void stockShellWithExtension_data()
    {
        QTest::addColumn<QString>("commands");
        QTest::addColumn<bool>("withExtension");
        QTest::addColumn<QString>("expected");
        QTest::newRow("check") << QStringLiteral("PRAGMA integrity_check;\n") << true << QStringLiteral("ok");
        // Without the extension, the integrity check stops on the indexes declared with COLLATE
        // CZECH and names the collation.
        QTest::newRow("check without the extension")
            << QStringLiteral("PRAGMA integrity_check;\n") << false << QStringLiteral("no such collation sequence: CZECH");
        QTest::newRow("query in Czech order")
            << QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT x FROM (SELECT 'chata' AS x UNION ALL "
                              "SELECT 'hrad' UNION ALL SELECT 'cukr' UNION ALL SELECT 'čaj') ORDER BY x COLLATE CZECH);\n")
            << true << QStringLiteral("cukr čaj hrad chata");
        QTest::newRow("fold") << QStringLiteral("SELECT CZFOLD('ŽLUŤOUČKÝ Kůň');\n") << true << QStringLiteral("žluťoučký kůň");
        // Changes every third item, recreates an index with the Czech collation, reindexes and
        // then checks the file.
        QTest::newRow("change items, rebuild an index, check")
            << QStringLiteral("UPDATE Zasoby SET Popis = 'Čerpadlo ' || Popis WHERE ID % 3 = 0;\n"
                              "DROP INDEX Zasoby_SkladPopis;\n"
                              "CREATE INDEX Zasoby_SkladPopis ON Zasoby (Sklad, Popis COLLATE CZECH);\n"
                              "REINDEX CZECH;\nPRAGMA integrity_check;\n")
            << true << QStringLiteral("ok");
    }
    void stockShellWithExtension()
    {
        QFETCH(QString, commands);
        QFETCH(bool, withExtension);
        QFETCH(QString, expected);
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty(), "the sqlite3 shell is missing");
        QVERIFY(QFile::exists(QStringLiteral(KVINDAL_PROGRAM_DIR "/kvindalczech.so")));
        TestFolders folders;
        // Each row works on its own copy of the 0003.res template, so the shell's changes stay in
        // that row.
        const QString path = folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB"));
        QVERIFY(!path.isEmpty());
        const QString out = shell(path, commands, withExtension);
        QVERIFY2(out.contains(expected), qPrintable(out));
        if (withExtension)
            QVERIFY2(!out.contains(QStringLiteral("Error")), qPrintable(out));
        // What the shell wrote, the program reads and finds in order.
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(path));
        // The file changed by the shell must pass the program's own integrity check with its own
        // collation.
        QCOMPARE(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    }
};

QTEST_GUILESS_MAIN(CzechTextTest)
#include "tst_czechtext.moc"
