// libFuzzer target for one import reader: the input is written as a source file of the kind the
// target was built for, then opened and read through the whole SourceReader interface.
#include "import/SourceReader.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdint>
#include <unistd.h>

#ifndef FUZZ_SUFFIX
#error FUZZ_SUFFIX names the source kind
#endif

namespace {
QString inputPath()
{
    // One file per process, on a memory-backed folder when there is one.
    const QString dir = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return QStringLiteral("%1/kvindal-fuzz-%2.%3").arg(dir).arg(getpid()).arg(QLatin1String(FUZZ_SUFFIX));
}

void readAll(import::SourceReader &reader, const QString &table)
{
    QString error;
    if (!reader.selectTable(table, &error))
        return;
    const int columns = qMin<int>(qMax<int>(reader.columns().size(), 4), 64);
    for (int row = 0; row < 5000 && reader.next(); ++row) {
        for (int c = -1; c <= columns; ++c) {
            double v = 0;
            (void)reader.text(c);
            (void)reader.isNull(c);
            (void)reader.number(c, &v, &error);
        }
        (void)reader.sourceRow();
    }
    (void)reader.errorText();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = inputPath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    }
    bool ok = false;
    const import::SourceKind kind = import::kindForSuffix(QLatin1String(FUZZ_SUFFIX), &ok);
    for (bool header : {true, false}) {
        auto reader = import::makeDirectReader(kind);
        reader->setHeaderRow(header);
        QString error;
        if (!reader->open(path, &error))
            return 0;
        const QStringList tables = reader->tables();
        for (int t = 0; t < tables.size() && t < 8; ++t)
            readAll(*reader, tables.at(t));
        (void)reader->rowCountHint();
    }
    return 0;
}
