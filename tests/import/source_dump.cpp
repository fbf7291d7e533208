// Prints what a reader sees in a source file: tables, columns and the first rows. Run by hand:
//   source_dump FILE [TABLE] [ROWS]
#include "import/SourceReader.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

// Exits with 2 for a usage problem, 1 when the file or table cannot be opened, and 0 after
// dumping.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: source_dump FILE [TABLE] [ROWS]\n");
        return 2;
    }
    bool ok = false;
    const auto kind = import::kindForSuffix(QFileInfo(args[1]).suffix(), &ok);
    if (!ok) {
        std::fprintf(stderr, "unknown suffix\n");
        return 2;
    }
    auto reader = import::makeReader(kind);
    QString error;
    if (!reader->open(args[1], &error)) {
        std::printf("open: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("tables: %s\n", qPrintable(reader->tables().join(QStringLiteral(" | "))));
    // An empty second argument also falls back to the first table. With no tables at all the name
    // is empty, and selectTable decides what that means.
    const QString table = args.size() > 2 && !args[2].isEmpty() ? args[2] : reader->tables().value(0);
    if (!reader->selectTable(table, &error)) {
        std::printf("select: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("columns: %s\n", qPrintable(reader->columns().join(QStringLiteral(" | "))));
    // ROWS defaults to 10; a non-numeric value converts to 0, and then nothing is printed.
    const int rows = args.size() > 3 ? args[3].toInt() : 10;
    for (int r = 0; r < rows && reader->next(); ++r) {
        QStringList cells;
        // At least column 0 is asked for even when the reader reports no columns.
        for (int c = 0; c < qMax(reader->columns().size(), 1); ++c) {
            double v = 0;
            QString e;
            const bool isNumber = reader->number(c, &v, &e);
            // A cell reading as a number shows the number in braces after its text, so a cell "12"
            // prints as "12 {12}"; a null cell prints <null>.
            cells.append(reader->isNull(c) ? QStringLiteral("<null>")
                                           : reader->text(c) + (isNumber ? QStringLiteral(" {%1}").arg(v) : QString()));
        }
        std::printf("%lld: %s\n", reader->sourceRow(), qPrintable(cells.join(QStringLiteral(" | "))));
    }
    // next() also returns false on a read error, so the reader's error text is printed once the
    // loop ends.
    if (!reader->errorText().isEmpty())
        std::printf("error: %s\n", qPrintable(reader->errorText()));
    return 0;
}
