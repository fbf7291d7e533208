#pragma once
#include "core/Progress.h"
#include "core/Prompter.h"
#include "core/Session.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <sys/types.h>

class Database;

// Records every message with its kind and answers questions from a queue (default: No).
class ScriptedPrompter : public Prompter
{
public:
    struct Message {
        Kind kind;
        QString text;
    };
    void information(const QString &text) override { messages.append({Kind::Information, text}); }
    void warning(const QString &text) override { messages.append({Kind::Warning, text}); }
    void error(const QString &text) override { messages.append({Kind::Error, text}); }
    bool question(const QString &text) override
    {
        messages.append({Kind::Question, text});
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    bool input(const QString &, const QString &, QString &value) override
    {
        if (inputs.isEmpty())
            return false;
        value = inputs.takeFirst();
        return true;
    }
    // The prompt is recorded, the answer never is.
    bool password(const QString &title, const QString &label, QString &value) override
    {
        messages.append({Kind::Question, title + QLatin1Char('\n') + label});
        if (passwords.isEmpty())
            return false;
        value = passwords.takeFirst();
        return true;
    }
    void report(const QString &heading, const QStringList &lines) override
    {
        messages.append({Kind::Information, heading + QLatin1Char('\n') + lines.join(QLatin1Char('\n'))});
    }
    QStringList texts() const;
    QString last() const { return messages.isEmpty() ? QString() : messages.last().text; }

    QList<Message> messages;
    QList<bool> answers;
    QStringList inputs;
    QStringList passwords;  // answers to password(); empty: cancelled
};

// A temporary program folder holding the real templates, forms and notes of the build, and an
// empty data folder beside it.
class TestFolders
{
public:
    TestFolders();
    bool isValid() const { return m_dir.isValid(); }
    QString programFolder() const;  // with a trailing slash
    QString dataFolder() const;     // with a trailing slash; exists
    QString root() const { return m_dir.path(); }
    // Copies a template (0001.res, 0002.res, 0003.res) to a file of the data folder.
    QString installTemplate(const QString &templateName, const QString &fileName) const;
    static QString buildTemplate(const QString &templateName);

private:
    QTemporaryDir m_dir;
};

// Points a session's program, data, print, lock and temporary folders at the test folders (and
// makes them), as start-up would; used by TestSession and by the hand-run harnesses.
void useTestFolders(Session &s, const TestFolders &folders);

// The work factor of password hashes made in a TestSession.
inline constexpr int kTestPasswordIterations = 1000;

// A session on temporary folders made from the real templates, set up as start-up leaves it
// (folders, Global.MDB, a company database), without windows.
class TestSession
{
public:
    TestSession();
    // Installs Global.MDB from the template and opens the global connection.
    bool openGlobal();
    // Installs <name>.MDB from a template and opens it as the current company (no upgrade, no
    // settings loaded).
    bool openCompany(const QString &templateName = QStringLiteral("0001.res"), const QString &name = QStringLiteral("FIRMA"));

    Session &operator*() { return session; }
    Session *operator->() { return &session; }

    TestFolders folders;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session{prompter, progress};
};

// Makes the database refuse a change, as a disk error or another program's constraint would:
// a trigger BEFORE event ("INSERT", "UPDATE", "DELETE") on the table, for rows meeting the
// condition (NEW.x / OLD.x as in both engines; empty: every row), in the dialect of the
// connection's backend.
bool refuseChanges(Database &db, const QString &event, const QString &table, const QString &condition = {});

// Damaged and foreign databases, made from the real templates: what every reader of the data
// folder must refuse with a Czech message and leave exactly as it is.
namespace HostileDatabase {
// "zero-length", "truncated", "random bytes", "foreign schema", "empty Verze", "non-numeric VerID"
QStringList kinds();
// Writes the file (from the demonstration company, or the global template for a Global.MDB).
bool make(const QString &kind, const QString &path);
QByteArray contents(const QString &path);
} // namespace HostileDatabase

// A second station in this process: a session of its own with its own connection to the company
// database the first one has open, on the same data folder. Record locks and markers are OFD
// locks, so each sees the other's as another station's.
class SecondStation
{
public:
    explicit SecondStation(const Session &first);
    bool opened = false;
    ScriptedPrompter prompter;
    SilentProgress progress;
    Session session{prompter, progress};
};

// Another station: a child process that holds a lock on a file until destroyed.
class OtherStation
{
public:
    explicit OtherStation(const QString &path, bool exclusive = true);
    ~OtherStation();
    OtherStation(const OtherStation &) = delete;
    OtherStation &operator=(const OtherStation &) = delete;
    bool ready() const { return m_ready; }
    // Ends the station without releasing anything itself: the file stays behind, as after a crash.
    void stop();

private:
    pid_t m_pid = -1;
    int m_done[2] = {-1, -1};
    bool m_ready = false;
};

// Another station holding a record lock (or ~program.lck) of the data folder, on either backend:
// with files a child process holding the lock file (OtherStation), on the server a connection of
// its own holding the advisory lock of the name.
class LockHeldElsewhere
{
public:
    explicit LockHeldElsewhere(const QString &lockPath);
    // Releases the lock, as a station closing its card does.
    ~LockHeldElsewhere();
    LockHeldElsewhere(const LockHeldElsewhere &) = delete;
    LockHeldElsewhere &operator=(const LockHeldElsewhere &) = delete;
    bool ready() const;
    // Ends without releasing anything itself, as a station that crashed; on the server returns
    // once the server has ended the connection (and so let go of its locks).
    void stop();

private:
    std::unique_ptr<OtherStation> m_station;
    std::unique_ptr<Database> m_db;
    bool m_ready = false;
};
