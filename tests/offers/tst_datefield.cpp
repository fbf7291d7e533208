/*
 * Drives the shared DateField with real key events in an active window, with a ScriptedPrompter
 * collecting any message instead of showing it. The typing rows start from a shown date, select
 * the whole text, type over it and press Tab. The field must then either take the new value,
 * reformat its text, emit dateChanged only when the value changed and let the focus move on, or
 * keep its value and focus and report one refusal message. The stepping rows place the cursor in
 * the day, month or year part of 31.01.2027 and press Up or Down.
 */
#include "offers/ui/DateField.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

// The shared date field as a user types into it: a typed date is taken as typed, a text that is
// no date is refused with a message and the focus stays.
class TestDateField : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typing_data();
    void typing();
    void stepParts_data();
    void stepParts();
};

// Set once before every test, so the field's date texts follow the Czech format.
void TestDateField::initTestCase() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic)); }

void TestDateField::typing_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("value");
    QTest::addColumn<bool>("refused");
    const QDate d13(2027, 1, 13);
    QTest::newRow("over a date, leading zeros") << d13 << "05.01.2027" << QDate(2027, 1, 5) << false;
    QTest::newRow("later day of the month") << QDate(2026, 12, 13) << "20.12.2026" << QDate(2026, 12, 20) << false;
    QTest::newRow("no zeros, short year") << d13 << "5.1.27" << QDate(2027, 1, 5) << false;
    QTest::newRow("into an empty field") << QDate() << "1.2.2027" << QDate(2027, 2, 1) << false;
    QTest::newRow("emptied") << d13 << "" << QDate() << false;
    // A refused text leaves the value at the shown date, not empty.
    QTest::newRow("not a date") << d13 << "abc" << d13 << true;
    // 31 February does not exist, so text with the right shape is still refused.
    QTest::newRow("no such day") << d13 << "31.2.2027" << d13 << true;
}

void TestDateField::typing()
{
    QFETCH(QDate, shown);
    QFETCH(QString, typed);
    QFETCH(QDate, value);
    QFETCH(bool, refused);
    ScriptedPrompter prompter;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new DateField(prompter, &window);
    auto *next = new QLineEdit(&window);
    layout->addWidget(field);
    layout->addWidget(next);
    field->setValue(shown);
    QList<QDate> signalled;
    connect(field, &DateField::dateChanged, this, [&](const QDate &d) { signalled << d; });
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus moves only in an active window, so without this the Tab and focus checks below would
    // mean nothing.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    field->setFocus();
    // Selecting everything makes the typed text replace the shown date instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, typed);
    if (typed.isEmpty())
        QTest::keyClick(field, Qt::Key_Delete);
    // Leaving the field is the point at which its text is checked.
    QTest::keyClick(field, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QCOMPARE(field->value(), value);
    QCOMPARE(prompter.messages.size(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(prompter.messages[0].text, DateField::notDateText(typed));
        QVERIFY(field->hasFocus());
        QVERIFY(signalled.isEmpty());
    } else {
        QVERIFY(next->hasFocus());
        // The signal comes only on a real change; "emptied" changes 13.01.2027 to no date, so it
        // sends one signal carrying an invalid date.
        QCOMPARE(signalled, value == shown ? QList<QDate>{} : QList<QDate>{value});
        // The text is rewritten in full form, so "5.1.27" ends up as 05.01.2027.
        QCOMPARE(field->text(), value.isValid() ? value.toString(QStringLiteral("dd.MM.yyyy")) : QString());
    }
}

void TestDateField::stepParts_data()
{
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    // Over "31.01.2027", cursor positions 0 and 1 are in the day, 4 in the month and 8 in the
    // year; day up from the 31st carries into 1 February.
    QTest::addColumn<QDate>("value");
    // Shown as 31.01.2027.
    QTest::newRow("day up") << 1 << int(Qt::Key_Up) << QDate(2027, 2, 1);
    QTest::newRow("day down") << 0 << int(Qt::Key_Down) << QDate(2027, 1, 30);
    // 2027 is not a leap year, so the 31st is clamped to 28 February.
    QTest::newRow("month up keeps the last day") << 4 << int(Qt::Key_Up) << QDate(2027, 2, 28);
    QTest::newRow("year down") << 8 << int(Qt::Key_Down) << QDate(2026, 1, 31);
}

void TestDateField::stepParts()
{
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QDate, value);
    ScriptedPrompter prompter;
    DateField field(prompter);
    field.setValue(QDate(2027, 1, 31));
    // Confirms the layout that the cursor positions in the data rows assume.
    QCOMPARE(field.text(), QStringLiteral("31.01.2027"));
    field.setCursorPosition(cursor);
    QTest::keyClick(&field, Qt::Key(key));
    QCOMPARE(field.value(), value);
    // Stepping a part never prompts.
    QVERIFY(prompter.messages.isEmpty());
}

QTEST_MAIN(TestDateField)
#include "tst_datefield.moc"
