/*
 * Runs a source reader inside a separate helper process and turns its binary output back into
 * tables, columns and rows behind the SourceReader interface. open() and selectTable() each start
 * a fresh helper, and each reads that helper's first record. next() keeps reading row records from
 * the helper that selectTable() left running. Every record is a QDataStream sequence led by a
 * one-byte tag, and it is read inside a transaction, so a record that has only partly arrived is
 * read again once more output comes. runSourceReadHelper() is the writing side and runs inside the
 * helper, so both sides must agree on the tags, the field order and the stream version.
 */
#include "import/IsolatedReader.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

namespace import {

namespace {
// Record tags of the helper's output.
constexpr quint8 kTables = 'T';
constexpr quint8 kColumns = 'C';
constexpr quint8 kRow = 'R';
constexpr quint8 kError = 'E';
constexpr quint8 kEnd = 'Z';
// Default for how long readRecord() waits for more output; g_silenceMs is shared by every
// IsolatedReader in the process.
constexpr int kDefaultSilenceMs = 60000;
int g_silenceMs = kDefaultSilenceMs;
const QString kHelperName = QStringLiteral("kvindal-sourceread");

// The first helper argument; runSourceReadHelper() turns it back into a kind with kindForSuffix().
// A value outside the switch gives an empty string.
QString kindArgument(SourceKind kind)
{
    switch (kind) {
    case SourceKind::Xls:
        return QStringLiteral("xls");
    case SourceKind::Dbf:
        return QStringLiteral("dbf");
    case SourceKind::Text:
        return QStringLiteral("csv");
    case SourceKind::Access:
        return QStringLiteral("mdb");
    case SourceKind::Xlsx:
        return QStringLiteral("xlsx");
    case SourceKind::Ods:
        return QStringLiteral("ods");
    }
    return {};
}
} // namespace

int IsolatedReader::silenceLimitMs()
{
    return g_silenceMs;
}

void IsolatedReader::setSilenceLimitMs(int ms)
{
    // Zero or a negative value restores the default, e.g. setSilenceLimitMs(-5) sets 60000.
    g_silenceMs = ms > 0 ? ms : kDefaultSilenceMs;
}

QString IsolatedReader::helperPath()
{
    // The program folder is searched first, then the build folder when one is compiled in, and the
    // first executable file with the helper's name wins. Without a QCoreApplication only the build
    // folder can be searched.
    QStringList folders;
    if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath());
#ifdef KVINDAL_PROGRAM_DIR
    // Programs of the build tree (tests, harnesses) run from other folders.
    folders.append(QStringLiteral(KVINDAL_PROGRAM_DIR));
#endif
    for (const QString &folder : folders) {
        const QFileInfo f(folder + QLatin1Char('/') + kHelperName);
        if (f.isFile() && f.isExecutable())
            return f.absoluteFilePath();
    }
    return {};
}

IsolatedReader::~IsolatedReader()
{
    stop();
}

void IsolatedReader::stop()
{
    if (m_process) {
        // The helper is killed rather than asked to end, so a hung helper cannot hold up stop();
        // the wait for it is capped at 5 s.
        m_process->kill();
        m_process->waitForFinished(5000);
        m_process.reset();
    }
    // After any stop(), next() returns false until start() clears this again.
    m_atEnd = true;
}

// Keeps the message for errorText() and copies it out when a pointer was given; it always returns
// false, so callers can write return fail(...).
bool IsolatedReader::fail(const QString &message, QString *error)
{
    m_error = message;
    if (error)
        *error = message;
    return false;
}

QString IsolatedReader::helperFailure() const
{
    return QStringLiteral("Soubor \"%1\" nelze přečíst: čtení souboru selhalo nebo trvalo příliš dlouho (soubor je "
                          "pravděpodobně poškozený).")
        .arg(m_path);
}

bool IsolatedReader::start(const QStringList &arguments, QString *error)
{
    // Any helper left from an earlier open() or selectTable() is killed first, so at most one runs
    // per reader.
    stop();
    const QString helper = helperPath();
    if (helper.isEmpty())
        return fail(QStringLiteral("Pomocný program %1 pro čtení souboru \"%2\" nebyl nalezen ve složce programu.")
                        .arg(kHelperName, m_path),
                    error);
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    // The helper's stderr is discarded and its stdin is empty; only stdout carries records.
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->start(helper, arguments, QIODevice::ReadOnly);
    // A helper that has not started within 30 s is reported with the generic failure text.
    if (!m_process->waitForStarted(30000)) {
        m_process.reset();
        return fail(helperFailure(), error);
    }
    m_atEnd = false;
    return true;
}

bool IsolatedReader::readRecord(quint8 *tag)
{
    // The stream version must match the Qt_6_4 set in runSourceReadHelper(), or values decode
    // differently.
    QDataStream in(m_process.get());
    in.setVersion(QDataStream::Qt_6_4);
    for (;;) {
        // The transaction lets a partly arrived record be read again from its first byte on the
        // next pass.
        in.startTransaction();
        in >> *tag;
        if (*tag == kTables) {
            // Cleared on each pass because an earlier rolled-back pass may already have filled it.
            m_tables.clear();
            in >> m_tables;
        } else if (*tag == kColumns) {
            QStringList columns;
            qint64 rows = -1;
            in >> columns >> rows;
            // Members change only on a complete read, so a partial record does not leave
            // half-updated columns.
            if (in.status() == QDataStream::Ok) {
                m_columns = columns;
                m_rowCount = rows;
            }
        } else if (*tag == kRow) {
            qint64 source = 0;
            qint32 count = 0;
            in >> source >> count;
            CellRow row;
            // The cell count comes from the helper; reading stops at CellRow::MaxColumns or at the
            // first stream error.
            for (qint32 c = 0; c < count && c < CellRow::MaxColumns && in.status() == QDataStream::Ok; ++c) {
                qint32 column = 0;
                quint8 type = 0;
                in >> column >> type;
                // The type byte picks the payload: Text carries a string, and every other type
                // carries a double, with Bool true when it is nonzero.
                if (type == quint8(Cell::Type::Text)) {
                    QString t;
                    in >> t;
                    row.set(column, Cell::ofText(t));
                } else {
                    double v = 0;
                    in >> v;
                    row.set(column, type == quint8(Cell::Type::Bool) ? Cell::ofBool(v != 0) : Cell::ofNumber(v));
                }
            }
            if (in.status() == QDataStream::Ok) {
                m_row = row;
                m_sourceRow = source;
            }
        } else if (*tag == kError) {
            QString message;
            in >> message;
            if (in.status() == QDataStream::Ok)
                m_error = message;
        }
        // An unknown tag also commits here; the callers reject any tag they did not expect.
        if (in.commitTransaction())
            return true;
        // Not all of the record has arrived: wait for more, but not for ever. A helper that has
        // ended gives nothing more.
        if (m_process->state() == QProcess::NotRunning)
            break;
        // A timeout while the helper still runs gives up. If the wait ended because the helper
        // exited, the loop tries the buffered bytes once more and then breaks on the NotRunning
        // check above.
        if (!m_process->waitForReadyRead(g_silenceMs) && m_process->state() != QProcess::NotRunning)
            break;
    }
    // Reached when the helper crashed, hung or stopped mid-record; the reader is stopped and
    // reports the generic failure text.
    stop();
    m_error = helperFailure();
    return false;
}

bool IsolatedReader::open(const QString &path, QString *error)
{
    // Per-file state is reset here; m_rowCount and m_sourceRow are reset by selectTable().
    stop();
    m_path = path;
    m_tables.clear();
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("Soubor \"%1\" nelze otevřít pro čtení.").arg(path), error);
    // With only two arguments, the helper writes the table list (or an error) and exits.
    if (!start({kindArgument(m_kind), path}, error))
        return false;
    quint8 tag = 0;
    if (!readRecord(&tag))
        return fail(m_error, error);
    // Nothing more follows the table list, so the helper is stopped at once.
    stop();
    if (tag == kError)
        return fail(m_error, error);
    if (tag != kTables)
        return fail(helperFailure(), error);
    return true;
}

bool IsolatedReader::selectTable(const QString &name, QString *error)
{
    m_columns.clear();
    m_row.clear();
    m_error.clear();
    m_rowCount = -1;
    m_sourceRow = -1;
    if (!m_tables.contains(name))
        return fail(QStringLiteral("Tabulka \"%1\" ve zdrojovém souboru není.").arg(name), error);
    // With four arguments, the helper writes a column record and then streams rows; this helper
    // stays running for next().
    if (!start({kindArgument(m_kind), m_path, name, m_headerRow ? QStringLiteral("1") : QStringLiteral("0")}, error))
        return false;
    quint8 tag = 0;
    if (!readRecord(&tag) || tag == kError) {
        stop();
        // A failed read has already set m_error in readRecord(), and an error record carries the
        // helper's message; the generic text covers an empty message.
        return fail(m_error.isEmpty() ? helperFailure() : m_error, error);
    }
    if (tag != kColumns) {
        stop();
        return fail(helperFailure(), error);
    }
    return true;
}

bool IsolatedReader::next()
{
    m_row.clear();
    // After an error, the end record or a stop, no further read is tried.
    if (m_atEnd || !m_process || !m_error.isEmpty())
        return false;
    quint8 tag = 0;
    if (!readRecord(&tag))
        return false;
    if (tag == kRow)
        return true;
    m_row.clear();
    stop();
    // The end tag is the normal finish and leaves m_error empty; an error tag has already set
    // m_error in readRecord().
    if (tag != kEnd && tag != kError)
        m_error = helperFailure();
    return false;
}

int runSourceReadHelper(const QStringList &arguments)
{
    // Exit code 2 means bad arguments or no stdout. Every reader failure is written as an error
    // record with exit code 0 instead.
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 2;
    QDataStream s(&out);
    s.setVersion(QDataStream::Qt_6_4);
    if (arguments.size() < 2)
        return 2;
    bool ok = false;
    const SourceKind kind = kindForSuffix(arguments[0], &ok);
    if (!ok)
        return 2;
    auto reader = makeDirectReader(kind);
    // A fourth argument of "0" turns the header row off and any other value turns it on; without
    // it the reader keeps its default.
    if (arguments.size() > 3)
        reader->setHeaderRow(arguments[3] != QLatin1String("0"));
    QString error;
    if (!reader->open(arguments[1], &error)) {
        s << kError << error;
        out.flush();
        return 0;
    }
    // Without a table name, only the table list is written.
    if (arguments.size() < 3) {
        s << kTables << reader->tables();
        out.flush();
        return 0;
    }
    if (!reader->selectTable(arguments[2], &error)) {
        s << kError << error;
        out.flush();
        return 0;
    }
    // Column record: the names plus the row-count hint, read back as qint64 by readRecord().
    s << kColumns << reader->columns() << reader->rowCountHint();
    qint64 rows = 0;
    while (reader->next()) {
        QList<QPair<qint32, Cell>> cells;
        const int width = qMin(reader->cellCount(), CellRow::MaxColumns);
        for (int c = 0; c < width; ++c) {
            // Null cells are not written at all, so the parent sees them as absent.
            if (reader->isNull(c))
                continue;
            // A cell is sent as a number only if the reader parses it and numberText() gives back
            // exactly the same text; otherwise the reader's text is sent verbatim.
            double v = 0;
            const QString t = reader->text(c);
            // A number keeps its type; its text is what numberText() gives back.
            if (reader->number(c, &v, nullptr) && numberText(v) == t)
                cells.append({c, Cell::ofNumber(v)});
            else
                cells.append({c, Cell::ofText(t)});
        }
        // Row layout: tag, source row, cell count, then for each cell its column, type byte and a
        // string or double, in the order readRecord() reads them.
        s << kRow << reader->sourceRow() << qint32(cells.size());
        for (const auto &[c, cell] : cells) {
            s << c << quint8(cell.type);
            if (cell.type == Cell::Type::Text)
                s << cell.text;
            else
                s << cell.value;
        }
        // Periodic flushes let the parent's waitForReadyRead() see output while a long table is
        // still being read.
        if (++rows % 256 == 0)
            out.flush();
    }
    // The stream ends with an error record if the reader stopped on an error, otherwise with the
    // end tag that next() treats as a normal end.
    if (!reader->errorText().isEmpty())
        s << kError << reader->errorText();
    else
        s << kEnd;
    out.flush();
    return 0;
}

} // namespace import
