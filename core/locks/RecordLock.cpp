#include "core/locks/RecordLock.h"

#include "core/Prompter.h"
#include "core/Session.h"

namespace {
const QStringList kCompanyTables = {
    QStringLiteral("Nabidky"), QStringLiteral("NabSablony"), QStringLiteral("Zasoby"),
    QStringLiteral("Sklady"),  QStringLiteral("Skupiny"),    QStringLiteral("CenHlad"),
    QStringLiteral("CenSkup"), QStringLiteral("SezIdentif"), QStringLiteral("Adresar"),
};
const QStringList kGlobalTables = {QStringLiteral("Poznamky"), QStringLiteral("Mista"), QStringLiteral("Import")};
} // namespace

QString lockFileName(const QString &company, const QString &table, qint64 id)
{
    QString scope;
    if (kCompanyTables.contains(table))
        scope = company;
    else if (kGlobalTables.contains(table))
        scope = QStringLiteral("Global");
    else
        return {};
    return QLatin1Char('~') + scope + QLatin1Char('~') + table + QLatin1Char('~') + QString::number(id) + QStringLiteral(".lck");
}

QString lockPath(const Session &s, const QString &table, qint64 id)
{
    const QString name = lockFileName(s.companyName, table, id);
    Q_ASSERT_X(!name.isEmpty(), "lockPath", "table without a record lock");
    return name.isEmpty() ? QString() : s.lockFolder + name;
}

QString programLockPath(const Session &s) { return s.lockFolder + QStringLiteral("~program.lck"); }

bool lockHeld(const QString &path) { return FileLock::isHeldElsewhere(path); }

RecordLock &RecordLock::operator=(RecordLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_file = std::move(other.m_file);
        m_path = std::move(other.m_path);
        m_ok = other.m_ok;
    }
    return *this;
}

RecordLock RecordLock::acquire(Session &s, const QString &path)
{
    RecordLock lock;
    // Creating deletes a stale file first; a held one cannot be replaced.
    if (path.isEmpty() || lockHeld(path) || !lock.m_file.acquire(path, FileLock::Mode::Exclusive)) {
        s.prompter.error(kCannotCreateLockText + path);
        lock.m_ok = false;
        return lock;
    }
    lock.m_path = path;
    return lock;
}

RecordLock RecordLock::forCard(Session &s, const QString &table, qint64 id, bool &readOnly)
{
    if (id <= 0)
        return {};
    const QString path = lockPath(s, table, id);
    if (lockHeld(path)) {
        s.prompter.information(kRecordInUseText);
        readOnly = true;
        return {};
    }
    return acquire(s, path);
}

void RecordLock::release()
{
    if (!m_file.isHeld())
        return;
    m_file.release();
    lockHeld(m_path);
}

bool lockedForDelete(Session &s, const QString &table, qint64 id)
{
    return lockedForDelete(s, {{table, id}});
}

bool lockedForDelete(Session &s, const QList<std::pair<QString, qint64>> &records)
{
    for (const auto &[table, id] : records) {
        if (lockHeld(lockPath(s, table, id))) {
            s.prompter.warning(kRecordInUseDeleteText);
            return true;
        }
    }
    return false;
}
