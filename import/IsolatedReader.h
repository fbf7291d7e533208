#pragma once
#include "import/CellRow.h"

#include <QProcess>

namespace import {

// A reader whose library runs in a helper process (kvindal-sourceread beside the program): a
// damaged or hostile file that crashes or hangs the library ends the helper, never the program.
// Used for the kinds read by FreeXL and libmdb, whose fuzzing turned up a stack overread (FreeXL)
// and endless loops (libmdb) on broken files.
class IsolatedReader : public SourceReader
{
public:
    explicit IsolatedReader(SourceKind kind) : m_kind(kind) {}
    ~IsolatedReader() override;
    bool open(const QString &path, QString *error) override;
    QStringList tables() const override { return m_tables; }
    bool selectTable(const QString &name, QString *error) override;
    QStringList columns() const override { return m_columns; }
    bool next() override;
    QString text(int column) const override { return m_row.text(column); }
    bool number(int column, double *value, QString *error) const override { return m_row.number(column, value, error); }
    bool isNull(int column) const override { return m_row.isNull(column); }
    QString errorText() const override { return m_error; }
    qint64 rowCountHint() const override { return m_rowCount; }
    qint64 sourceRow() const override { return m_sourceRow; }
    void setHeaderRow(bool names) override { m_headerRow = names; }

    // The helper program; empty when it cannot be found.
    static QString helperPath();
    // How long the helper may go without giving anything before it is stopped.
    static int silenceLimitMs();
    static void setSilenceLimitMs(int ms);  // 0 restores the default

private:
    bool start(const QStringList &arguments, QString *error);
    // The next record of the helper's output; false at a failure (m_error set).
    bool readRecord(quint8 *tag);
    bool fail(const QString &message, QString *error = nullptr);
    QString helperFailure() const;
    void stop();

    SourceKind m_kind;
    QString m_path;
    std::unique_ptr<QProcess> m_process;
    QStringList m_tables;
    QStringList m_columns;
    CellRow m_row;
    qint64 m_rowCount = -1;
    qint64 m_sourceRow = -1;
    bool m_headerRow = true;
    bool m_atEnd = true;
    QString m_error;
};

// The helper's side: reads the file with the in-process reader and writes what the parent asks
// for to stdout. arguments: KIND PATH [TABLE] with KIND the suffix of the kind. Returns the exit
// code.
int runSourceReadHelper(const QStringList &arguments);

} // namespace import
