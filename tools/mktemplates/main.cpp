// mktemplates OUT.res SCRIPT.sql|TABLE=DATA.csv|--offer-history=N [...]
// Creates a fresh SQLite database and runs the scripts into it, in order; TABLE=DATA.csv loads
// a ';'-separated list (its first line names the columns) into a table the scripts made;
// --offer-history=N adds N older offers made from the price list and address book (OfferHistory.h).
#include "OfferHistory.h"
#include "core/db/Database.h"
#include "core/db/SqlScript.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mktemplates OUT.res SCRIPT.sql|TABLE=DATA.csv...\n");
        return 2;
    }
    const QString out = args[1];
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    {
        QFile f(tmp);
        if (!f.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(tmp));
            return 1;
        }
    }
    {
        Database db(QStringLiteral("template"));
        if (!db.open(tmp, Database::OpenMode::Private)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
            return 1;
        }
        for (int i = 2; i < args.size(); ++i) {
            if (args[i].startsWith(QLatin1String("--offer-history="))) {
                // Written through a session of its own: this connection steps aside meanwhile.
                db.close();
                QString error;
                if (!addOfferHistory(tmp, args[i].section(QLatin1Char('='), 1).toInt(), &error)) {
                    std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
                    return 1;
                }
                // Private: a template leaves here in rollback-journal mode, as every copy of it starts.
                if (!db.open(tmp, Database::OpenMode::Private)) {
                    std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
                    return 1;
                }
                continue;
            }
            const qsizetype eq = args[i].indexOf(QLatin1Char('='));
            const QString table = eq > 0 ? args[i].left(eq) : QString();
            const QString path = eq > 0 ? args[i].mid(eq + 1) : args[i];
            QFile script(path);
            if (!script.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
                return 1;
            }
            const QString text = QString::fromUtf8(script.readAll());
            QString error;
            if (!(table.isEmpty() ? runSqlScript(db, text, &error) : loadDataTable(db, table, text, &error))) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(args[i]), qPrintable(error));
                return 1;
            }
        }
        db.exec(QStringLiteral("VACUUM"), {}, {}, false);
        db.close();
    }
    QFile::remove(out);
    return QFile::rename(tmp, out) ? 0 : 1;
}
