#pragma once
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"
#include "core/settings/Settings.h"

#include <QDir>
#include <QVariant>

// The demonstration company DEMO with a session around it: its offers were built consistent with
// the item calculation and the totals, so loading one and recomputing must give what is stored.
struct OffersFixture
{
    OffersFixture() : session(prompter, progress)
    {
        session.dataFolder = folders.dataFolder();
        session.lockFolder = folders.dataFolder() + QStringLiteral("LOCK/");
        session.tempFolder = folders.root() + QStringLiteral("/temp/");
        for (const QString &dir : {session.lockFolder, session.tempFolder})
            QDir().mkpath(dir);
        session.companyName = QStringLiteral("DEMO");
        TestServer::use(session);
        // On the server record locks are advisory locks of the global connection, which start-up
        // always opens.
        if (TestServer::connection())
            session.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB")));
        opened = session.company.open(folders.installTemplate(QStringLiteral("0003.res"), QStringLiteral("DEMO.MDB")));
        if (opened)
            session.settings = readCompanySettings(session);
        session.user.uzivId = 7;
        session.user.jmeno = QStringLiteral("Jana Testová");
    }

    // The demonstration company's older offers (its history for the statistics) left out, for tests
    // that describe the whole list by the eight current offers.
    void withoutHistory()
    {
        session.company.exec(QStringLiteral("DELETE FROM NabPolozky WHERE CisloNab > 8"));
        session.company.exec(QStringLiteral("DELETE FROM Nabidky WHERE ID > 8"));
    }

    QVariant value(const QString &sql, const QVariantMap &params = {}) { return session.company.scalar(sql, params); }
    int count(const QString &table) { return value(QStringLiteral("SELECT count(*) FROM ") + table).toInt(); }

    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session;
    bool opened = false;
};
