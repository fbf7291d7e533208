// Login at the real password work factor: one key derivation, and a login with several users
// (the typed password belongs to the last of them), also the login that renews a hash stored with
// fewer iterations.   bench_login [users]
// Prints the times; the goal is a login under half a second.

#include "TestSupport.h"
#include "core/Session.h"
#include "core/users/PasswordHash.h"
#include "core/users/Users.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
class TypedPassword : public LoginUi
{
public:
    explicit TypedPassword(const QString &p) : m_password(p) {}
    std::optional<QString> askPassword() override { return m_password; }

private:
    QString m_password;
};

double timed(const std::function<void()> &run)
{
    QElapsedTimer t;
    t.start();
    run();
    return double(t.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int users = qMax(1, app.arguments().value(1, QStringLiteral("5")).toInt());
    TestSession t;
    Session &s = *t;
    s.passwordIterations = kPasswordIterations;
    if (!t.openGlobal())
        return 1;

    std::printf("one derivation (%d iterations): %.0f ms\n", kPasswordIterations,
                timed([] { hashPassword(QStringLiteral("heslo"), kPasswordIterations); }));

    for (int i = 1; i <= users; ++i) {
        UserEdit e;
        e.record.user.uzivId = i;
        e.record.user.jmeno = QStringLiteral("Uživatel %1").arg(i);
        e.record.user.yesNo.fill(true);
        e.password = QStringLiteral("heslo-%1").arg(i);
        if (!saveUser(s, e))
            return 1;
    }
    const QString last = QStringLiteral("heslo-%1").arg(users);
    TypedPassword typed(last);
    bool ok = false;
    std::printf("login, %d users, the last one's password: %.0f ms\n", users, timed([&] { ok = loginUser(s, typed); }));
    if (!ok)
        return 1;

    // The last user's hash as an older version stored it: renewed at this login.
    s.global.exec(QStringLiteral("UPDATE Login SET Pwd = :Pwd WHERE UzivID = :U"),
                  {{QStringLiteral("Pwd"), hashPassword(last, 20000)}, {QStringLiteral("U"), users}});
    std::printf("login renewing a hash of 20 000 iterations: %.0f ms\n", timed([&] { ok = loginUser(s, typed); }));
    std::printf("login after the renewal: %.0f ms\n", timed([&] { ok = ok && loginUser(s, typed); }));
    return ok ? 0 : 1;
}
