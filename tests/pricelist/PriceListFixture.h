#pragma once
#include "TestServer.h"
#include "TestSupport.h"
#include "core/Session.h"

#include <QDir>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariantMap>

// The company FIRMA made from the empty template, with a session around it.
struct PriceListFixture
{
    PriceListFixture() : session(prompter, progress)
    {
        session.dataFolder = folders.dataFolder();
        session.lockFolder = folders.dataFolder() + QStringLiteral("LOCK/");
        session.tempFolder = folders.root() + QStringLiteral("/temp/");
        for (const QString &dir : {session.lockFolder, session.tempFolder})
            QDir().mkpath(dir);
        session.companyName = QStringLiteral("FIRMA");
        TestServer::use(session);
        // On the server record locks are advisory locks of the global connection, which start-up
        // always opens.
        if (TestServer::connection())
            session.global.open(folders.installTemplate(QStringLiteral("0002.res"), QStringLiteral("Global.MDB")));
        opened = session.company.open(folders.installTemplate(QStringLiteral("0001.res"), QStringLiteral("FIRMA.MDB")));
    }

    // INSERT INTO table with the given columns; the new ID, 0 on failure.
    qint64 add(const QString &table, const QVariantMap &values)
    {
        const QStringList columns = values.keys();
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                                .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
        return session.company.exec(sql, values, {}, false) ? session.company.lastInsertId() : 0;
    }
    QVariant value(const QString &sql, const QVariantMap &params = {}) { return session.company.scalar(sql, params); }
    // First column of every row.
    QStringList column(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = session.company.query(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    // Every row with its columns joined by a space, a real number written as SQLite writes it in
    // text (12.0, 0.5), so that one expectation holds for both engines.
    QStringList rows(const QString &sql)
    {
        QStringList out;
        QSqlQuery q = session.company.query(sql);
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                if (v.typeId() == QMetaType::Double && v.toDouble() == qint64(v.toDouble()))
                    values << QString::number(v.toDouble(), 'f', 1);
                else
                    values << v.toString();
            }
            out << values.join(QLatin1Char(' '));
        }
        return out;
    }

    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session;
    bool opened = false;
};
