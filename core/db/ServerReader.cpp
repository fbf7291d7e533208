#include "core/db/ServerReader.h"

#include "core/db/Database.h"
#include "core/db/ServerParameters.h"

#include <QLocale>
#include <QtEndian>

#include <libpq-fe.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A bound value as text for the server, which takes its type from the place it is used in.
// Reals keep every bit (the shortest text that reads back the same); NULL is a null pointer.
QByteArray serverText(const QVariant &value)
{
    const QVariant v = serverValue(value);
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        if (std::isinf(d))
            return d < 0 ? QByteArrayLiteral("-Infinity") : QByteArrayLiteral("Infinity");
        if (std::isnan(d))
            return QByteArrayLiteral("NaN");
        return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
    }
    return v.toString().toUtf8();
}

} // namespace

ServerIdReader::ServerIdReader(const ServerConnection &server, const QString &schema) : m_server(server), m_schema(schema)
{
    m_server.askPassword = nullptr;
}

ServerIdReader::~ServerIdReader() { disconnect(); }

bool ServerIdReader::connect()
{
    disconnect();
    // The same settings as the program's other connections: their libpq options, then who and where.
    std::vector<QByteArray> keys, values;
    for (const QString &option : m_server.connectOptions().split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype eq = option.indexOf(QLatin1Char('='));
        if (eq > 0) {
            keys.push_back(option.left(eq).toUtf8());
            values.push_back(option.mid(eq + 1).toUtf8());
        }
    }
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys.emplace_back(key);
            values.push_back(value.toUtf8());
        }
    };
    add("host", m_server.host);
    add("port", QString::number(m_server.port));
    add("dbname", m_server.database);
    add("user", m_server.user);
    add("password", m_server.password);
    add("client_encoding", QStringLiteral("UTF8"));
    std::vector<const char *> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    m_conn = PQconnectdbParams(k.data(), v.data(), 0);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        disconnect();
        return false;
    }
    ++m_connections;
    // The schema first, public after it for the collation CZECH and the function CZFOLD, as on
    // the program's connections.
    const QByteArray path = QStringLiteral("SET search_path TO %1, public").arg(quotedIdentifier(m_schema)).toUtf8();
    PGresult *r = PQexec(m_conn, path.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        m_error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
    PQclear(r);
    if (!ok) {
        disconnect();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_process = PQbackendPID(m_conn);
    return true;
}

void ServerIdReader::disconnect()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_process = 0;
    }
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
}

bool ServerIdReader::readIds(const QString &sql, const QVariantMap &params, const std::atomic<bool> &cancelled,
                             QList<qint64> &ids)
{
    m_error.clear();
    // A connection the server has dropped since the last read is made again.
    if ((!m_conn || PQstatus(m_conn) != CONNECTION_OK) && (cancelled || !connect()))
        return false;
    QStringList names;
    const QByteArray text = positionalParameters(sql, names).toUtf8();
    std::vector<QByteArray> values(names.size());
    std::vector<const char *> bound(names.size(), nullptr);
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QVariant v = params.value(names[i].mid(1));
        if (!v.isNull()) {
            values[i] = serverText(v);
            bound[i] = values[i].constData();
        }
    }
    {
        // Either cancel() sees the statement running, or the statement sees the flag set before it.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (cancelled)
            return false;
        m_running = true;
    }
    // The whole result in one piece, binary: an ID is 8 bytes as they are, not a text to parse.
    const bool sent = PQsendQueryParams(m_conn, text.constData(), int(bound.size()), nullptr, bound.data(), nullptr, nullptr, 1) == 1;
    bool ok = sent;
    if (!sent)
        m_error = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
    // Every result is taken, a failed one too, so that the connection is ready for the next read.
    while (PGresult *r = sent ? PQgetResult(m_conn) : nullptr) {
        if (PQresultStatus(r) == PGRES_TUPLES_OK && PQnfields(r) >= 1) {
            const int rows = PQntuples(r);
            ids.reserve(ids.size() + rows);
            for (int row = 0; row < rows; ++row) {
                const char *value = PQgetvalue(r, row, 0);
                switch (PQgetlength(r, row, 0)) {
                case 8:
                    ids.append(qFromBigEndian<qint64>(value));
                    break;
                case 4:
                    ids.append(qFromBigEndian<qint32>(value));
                    break;
                default:  // NULL or not an integer: not a list of IDs
                    ok = false;
                }
            }
        } else if (ok) {
            ok = false;
            m_error = QString::fromUtf8(PQresultErrorMessage(r)).trimmed();
        }
        PQclear(r);
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_running = false;
    return ok && !cancelled;
}

void ServerIdReader::cancel(Database &other)
{
    int process = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_running)
            process = m_process;
    }
    // Should the statement end meanwhile, the request finds the process waiting for the next one
    // and is ignored; the next read starts only after the caller has seen this one return.
    if (process)
        other.scalar(QStringLiteral("SELECT pg_cancel_backend(:Process)"), {{QStringLiteral("Process"), process}});
}
