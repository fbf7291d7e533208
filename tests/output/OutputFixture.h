#pragma once
#include "TestSupport.h"
#include "core/Session.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>

// The demonstration company DEMO and a global database on temporary folders, with the company
// settings read, the built-in report forms in PRINT/ and the report runner of the build in the
// program folder.
struct OutputFixture
{
    explicit OutputFixture(const QString &forms = QStringLiteral(KVINDAL_PROGRAM_DIR "/RES/FRMRES"))
    {
        opened = t.openGlobal() && t.openCompany(QStringLiteral("0003.res"), QStringLiteral("DEMO"));
        if (opened)
            t->settings = readCompanySettings(*t);
        t->settings.ulozisteObrazku = t->dataFolder + QStringLiteral("OBRAZKY/");
        QDir().mkpath(t->settings.ulozisteObrazku);
        for (const QString &f : QDir(forms).entryList({QStringLiteral("*.frx")}, QDir::Files))
            QFile::copy(forms + QLatin1Char('/') + f, t->printFolder + f);
        QFile::link(QStringLiteral(KVINDAL_PROGRAM_DIR "/efrprint"), t->programFolder + QStringLiteral("efrprint"));
        t->user.jmeno = QStringLiteral("Jana Testová");
    }

    Session &s() { return *t; }
    TestSession t;
    bool opened = false;
};

// Text of a PDF file as pdftotext gives it (layout kept), blanks of every kind made plain.
inline QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).replace(QChar(0x00A0), QLatin1Char(' '));
}
