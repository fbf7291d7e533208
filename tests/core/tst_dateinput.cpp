/*
 * Checks parseTypedDate against typed date texts, with 13 December 2026 as the reference date. It
 * also checks that installQtTranslations makes Qt's own dialog texts Czech. Each data row gives
 * the text, the locale's pattern and the expected date, and an invalid QDate means the text must
 * be refused.
 */
#include "core/DateFormat.h"
#include "core/QtTranslations.h"

#include <QCoreApplication>
#include <QtTest>

class TestDateInput : public QObject
{
    Q_OBJECT

private slots:
    void typedDates_data();
    void typedDates();
    void qtTextsInCzech();
};

void TestDateInput::typedDates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("date");  // invalid: refused
    const QString cz = QStringLiteral("dd.MM.yyyy");
    QTest::newRow("leading zeros") << "05.01.2027" << cz << QDate(2027, 1, 5);
    QTest::newRow("no leading zeros") << "5.1.2027" << cz << QDate(2027, 1, 5);
    // Two-digit years are widened around the reference year: 27 becomes 2027, and 60 becomes 1960.
    QTest::newRow("two-digit year") << "5.1.27" << cz << QDate(2027, 1, 5);
    QTest::newRow("two-digit year, zeros") << "20.12.26" << cz << QDate(2026, 12, 20);
    QTest::newRow("year far back") << "1.2.60" << cz << QDate(1960, 2, 1);
    // Blanks around the parts are ignored.
    QTest::newRow("blanks after dots") << " 5. 1. 2027 " << cz << QDate(2027, 1, 5);
    // With no year given, the reference date's year, 2026, is used.
    QTest::newRow("trailing dot, no year") << "5.1." << cz << QDate(2026, 1, 5);
    // Slashes and dashes separate parts the same way dots do.
    QTest::newRow("slashes and dashes") << "5/1-2027" << cz << QDate(2027, 1, 5);
    // A plain run of digits is split by the pattern: eight digits as ddMMyyyy, six as ddMMyy; the
    // seven-digit row below is refused.
    QTest::newRow("eight digits") << "05012027" << cz << QDate(2027, 1, 5);
    QTest::newRow("six digits") << "050127" << cz << QDate(2027, 1, 5);
    QTest::newRow("leap day") << "29.2.2028" << cz << QDate(2028, 2, 29);
    // The pattern decides the order of the parts: here 1/5 is 5 January.
    QTest::newRow("month first pattern") << "1/5/2027" << QStringLiteral("M/d/yyyy") << QDate(2027, 1, 5);
    QTest::newRow("year first pattern") << "2027-01-05" << QStringLiteral("yyyy-MM-dd") << QDate(2027, 1, 5);
    // Parts that pass the pattern are still refused when they form no real day in the calendar.
    QTest::newRow("no 29 February") << "29.2.2027" << cz << QDate();
    QTest::newRow("month 13") << "5.13.2027" << cz << QDate();
    QTest::newRow("day 0") << "0.1.2027" << cz << QDate();
    QTest::newRow("letters") << "pátek" << cz << QDate();
    QTest::newRow("letters in a date") << "5.led.2027" << cz << QDate();
    QTest::newRow("three-digit year") << "5.1.202" << cz << QDate();
    QTest::newRow("one number") << "5" << cz << QDate();
    QTest::newRow("four parts") << "5.1.2027.1" << cz << QDate();
    QTest::newRow("seven digits") << "5012027" << cz << QDate();
    QTest::newRow("empty") << "" << cz << QDate();
}

void TestDateInput::typedDates()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QDate, date);
    // The fixed reference date keeps the rows with no year or a two-digit year from depending on
    // today's date.
    QCOMPARE(parseTypedDate(text, pattern, QDate(2026, 12, 13)), date);
}

void TestDateInput::qtTextsInCzech()
{
    // Relies on the QCoreApplication that QTEST_GUILESS_MAIN creates before the tests run.
    QVERIFY(installQtTranslations(*QCoreApplication::instance()));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Zrušit"));
    QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Hledat v:"));
}

QTEST_GUILESS_MAIN(TestDateInput)
#include "tst_dateinput.moc"
