/*
 * Checks F1 help in two ways. The first data function scans the header files of the program's
 * modules for classes that inherit publicly and directly from QDialog, QMainWindow or
 * CodeListDialog. Each such class needs a topic from help::topicFor and the page file that topic
 * names. The second pair takes a fixed list of pages plus every page listed in help::topics(). It
 * checks each one for the Czech language attribute, the stylesheet and a link to the start page,
 * and checks that every relative link leads to an existing file.
 */
#include "core/HelpTopics.h"

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QtTest>

// F1: every window of the program has a help page, and the pages are whole.
class TestHelpTopics : public QObject
{
    Q_OBJECT
private slots:
    void everyWindowHasAPage_data();
    void everyWindowHasAPage();
    void pages_data();
    void pages();
};

static QString helpFolder() { return QStringLiteral(KVINDAL_PROGRAM_DIR "/help/"); }

void TestHelpTopics::everyWindowHasAPage_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("header");
    // Window classes as declared in the sources: dialogs and main windows.
    const QRegularExpression decl(QStringLiteral(R"(^class\s+(\w+)\s*:\s*public\s+(QDialog|QMainWindow|CodeListDialog)\b)"),
                                  QRegularExpression::MultilineOption);
    int found = 0;
    for (const char *module : {"app", "core", "offers", "pricelist", "addressbook", "output", "transfer", "import"}) {
        QDirIterator it(QStringLiteral(KVINDAL_SOURCE_DIR "/") + QLatin1String(module), {QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = decl.globalMatch(text); m.hasNext();) {
                const QString name = m.next().captured(1);
                if (name.endsWith(QLatin1String("Harness")))  // test harnesses are no windows of the program
                    continue;
                // The class name names the row, and the header's path relative to the source
                // folder is carried along for the failure message.
                QTest::newRow(qPrintable(name)) << name << QDir(QStringLiteral(KVINDAL_SOURCE_DIR)).relativeFilePath(path);
                ++found;
            }
        }
    }
    // If the scan found almost nothing, for example because the source folder is wrong, this fails
    // instead of passing on a nearly empty table.
    QVERIFY(found > 30);
}

void TestHelpTopics::everyWindowHasAPage()
{
    QFETCH(QString, className);
    QFETCH(QString, header);
    const QString page = help::topicFor(className);
    QVERIFY2(!page.isEmpty(), qPrintable(className + " (" + header + ") has no help topic in core/HelpTopics.cpp"));
    QVERIFY2(QFileInfo::exists(helpFolder() + page), qPrintable(page));
}

void TestHelpTopics::pages_data()
{
    QTest::addColumn<QString>("page");
    QStringList pages{"pgUvod.htm",        "pgSitovyProvoz.htm", "pgSezNab.htm",    "pgNovaNab.htm",   "pgSezCen.htm",
                      "pgNovaCenKarta.htm", "pgRozpisIdentif.htm", "pgNastaveni.htm", "pgAdresar.htm",  "pgAdresarKarta.htm",
                      "pgTisk.htm",        "pgPoznamky.htm",     "pgZalohovani.htm", "pgSeznamFirem.htm", "pgUzivatele.htm"};
    // Each topic is a pair whose second member is the page file. Pages already in the list are
    // skipped, so every page gets exactly one row.
    for (const auto &t : help::topics())
        if (!pages.contains(t.second))
            pages << t.second;
    for (const QString &p : pages)
        QTest::newRow(qPrintable(p)) << p;
}

void TestHelpTopics::pages()
{
    QFETCH(QString, page);
    QFile f(helpFolder() + page);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(page + " is missing"));
    const QString text = QString::fromUtf8(f.readAll());
    QVERIFY(text.contains(QLatin1String("<html lang=\"cs\">")));
    QVERIFY(text.contains(QLatin1String("href=\"napoveda.css\"")));
    QVERIFY(text.contains(QLatin1String("href=\"pgUvod.htm\"")));
    // Every link between the pages leads to a page that exists.
    static const QRegularExpression href(QStringLiteral("href=\"([^\"#:]+)\""));
    for (auto m = href.globalMatch(text); m.hasNext();) {
        const QString target = m.next().captured(1);
        QVERIFY2(QFileInfo::exists(helpFolder() + target), qPrintable(page + " links to a missing " + target));
    }
}

QTEST_GUILESS_MAIN(TestHelpTopics)
#include "tst_helptopics.moc"
