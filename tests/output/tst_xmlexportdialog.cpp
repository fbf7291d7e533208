// The "Export do XML" window: the program fields follow their box, OK writes the file, closes,
// starts the external program with the file as its one argument and remembers the choices; a
// failed write keeps the window open and starts nothing.
#include "OutputFixture.h"
#include "core/settings/Settings.h"
#include "output/ui/XmlExportDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

using namespace output;

class TestXmlExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        f.emplace();
        QVERIFY(f->opened);
        QVERIFY(dir.isValid());
    }
    void cleanup() { f.reset(); }

    void programFieldsFollowTheBox();
    void okExportsStartsAndRemembers_data();
    void okExportsStartsAndRemembers();
    void failedWriteKeepsTheWindow();

private:
    QString script(const QString &marker)
    {
        // Writes the number of its arguments and the first one.
        const QString path = dir.path() + QStringLiteral("/program");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '%1'\n").arg(marker).toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    std::optional<OutputFixture> f;
    QTemporaryDir dir;
};

void TestXmlExportDialog::programFieldsFollowTheBox()
{
    XmlExportDialog d(f->s(), XmlKind::Offers, {1});
    QCOMPARE(d.objectName(), QStringLiteral("TfrmExpXML"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Export do XML"));
    QVERIFY(!d.runBox()->isChecked());
    QVERIFY(!d.programEdit()->isEnabled());
    QVERIFY(!d.parameterBox()->isEnabled());
    d.runBox()->setChecked(true);
    QVERIFY(d.programEdit()->isEnabled());
    QVERIFY(d.parameterBox()->isEnabled());
}

void TestXmlExportDialog::okExportsStartsAndRemembers_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("parameter");
    QTest::addColumn<int>("firstKey");
    QTest::newRow("offers, file as parameter") << int(XmlKind::Offers) << true << 34;
    QTest::newRow("companies, no parameter") << int(XmlKind::Addresses) << false << 40;
}

void TestXmlExportDialog::okExportsStartsAndRemembers()
{
    QFETCH(int, kind);
    QFETCH(bool, parameter);
    QFETCH(int, firstKey);
    const QString marker = dir.path() + QStringLiteral("/started");
    QFile::remove(marker);
    const QString program = script(marker);
    // A space and a quote in the name: the path reaches the program as one argument, untouched.
    const QString file = dir.path() + QStringLiteral("/nová složka/moje \"nabídky\".xml");
    f->t.prompter.answers = {true};  // create the folder

    XmlExportDialog d(f->s(), XmlKind(kind), {2, 1});
    d.fileEdit()->setText(QStringLiteral("  ") + file + QStringLiteral(" "));
    d.runBox()->setChecked(true);
    d.programEdit()->setText(program);
    d.parameterBox()->setChecked(parameter);
    d.confirm();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QVERIFY(QFileInfo::exists(file));
    QTRY_VERIFY(QFileInfo::exists(marker) && QFileInfo(marker).size() > 0);
    QFile m(marker);
    QVERIFY(m.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(m.readAll()), parameter ? QStringLiteral("1|") + file : QStringLiteral("0|"));

    QCOMPARE(loadUserValue(f->s(), UserStore::Company, firstKey + 1), program);
    QCOMPARE(loadUserValue(f->s(), UserStore::Company, firstKey + 2), QStringLiteral("-1"));
    QCOMPARE(loadUserValue(f->s(), UserStore::Company, firstKey + 3), parameter ? QStringLiteral("-1") : QStringLiteral("0"));
    XmlExportDialog again(f->s(), XmlKind(kind), {1});
    QCOMPARE(again.fileEdit()->text().trimmed(), file);
    QVERIFY(again.programEdit()->isEnabled());
    QCOMPARE(again.parameterBox()->isChecked(), parameter);
}

void TestXmlExportDialog::failedWriteKeepsTheWindow()
{
    const QString marker = dir.path() + QStringLiteral("/started");
    QFile::remove(marker);
    XmlExportDialog d(f->s(), XmlKind::Offers, {1});
    // A name longer than the file system allows: every check passes, the write fails.
    d.fileEdit()->setText(dir.path() + QLatin1Char('/') + QString(300, QLatin1Char('n')) + QStringLiteral(".xml"));
    d.runBox()->setChecked(true);
    d.programEdit()->setText(script(marker));
    d.confirm();
    QVERIFY(d.result() != int(QDialog::Accepted));
    QVERIFY(f->t.prompter.last().startsWith(QStringLiteral("Při ukládání výstupního souboru došlo k chybě:\n\n")));
    QVERIFY(!QFileInfo::exists(marker));
    QVERIFY(loadUserValue(f->s(), UserStore::Company, 34).isEmpty());  // nothing remembered
}

QTEST_MAIN(TestXmlExportDialog)
#include "tst_xmlexportdialog.moc"
