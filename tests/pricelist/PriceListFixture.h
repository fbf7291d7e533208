#pragma once
#include "TestSupport.h"
#include "core/Session.h"

#include <QDir>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantMap>

// The company FIRMA made from the empty template, with a session around it.
struct PriceListFixture
{
    PriceListFixture() : session(prompter, progress)
    {
        session.dataFolder = folders.dataFolder();
        session.lockFolder = folders.dataFolder() + QStringLiteral("LOCK/");
        QDir().mkpath(session.lockFolder);
        session.companyName = QStringLiteral("FIRMA");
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

    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session;
    bool opened = false;
};
