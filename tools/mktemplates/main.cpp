// mktemplates OUT.res SCRIPT.sql [SCRIPT.sql ...]
// Creates a fresh SQLite database and runs the scripts into it, in order.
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
        std::fprintf(stderr, "usage: mktemplates OUT.res SCRIPT.sql...\n");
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
        if (!db.open(tmp)) {
            std::fprintf(stderr, "%s\n", qPrintable(db.lastError()));
            return 1;
        }
        for (int i = 2; i < args.size(); ++i) {
            QFile script(args[i]);
            if (!script.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read %s\n", qPrintable(args[i]));
                return 1;
            }
            QString error;
            if (!runSqlScript(db, QString::fromUtf8(script.readAll()), &error)) {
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
