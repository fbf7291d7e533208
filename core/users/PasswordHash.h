#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>

// User passwords are kept only as salted PBKDF2-SHA256 hashes, encoded as
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>".
//
// The Login table sits in a file every station can read, so the work factor is today's
// recommendation for PBKDF2-SHA256. A stored hash with fewer iterations, or a password still in
// the scrambled form of older versions, is replaced at the user's next successful login.
//
// Users are identified by the password alone, so a login tries the typed password against every
// user. The users of one installation therefore share one salt (see installationSalt in
// Users.cpp): a login then costs one derivation whatever the number of users. Every login attempt
// already tests one guess against all users, so separate salts would only make the login slower.
inline constexpr int kPasswordIterations = 600000;

// A random salt when salt is empty.
QString hashPassword(const QString &password, int iterations = kPasswordIterations, const QByteArray &salt = {});
// False for a wrong password and for anything that is not a hash made by hashPassword.
bool verifyPassword(const QString &password, const QString &stored);
// The work factor and salt of a stored hash; 0 and empty for anything else.
int hashIterations(const QString &stored);
QByteArray hashSalt(const QString &stored);

// The stored form of older versions: the code of each character combined by exclusive-or with its
// 1-based position + 75, low eight bits (bytes of windows-1250), at most 15 characters. Kept only
// to accept such a password once and replace it.
QString scrambledPassword(const QString &password);
bool isScrambledForm(const QString &stored);

// One typed password checked against many stored values, deriving once per distinct salt and
// work factor.
class PasswordCheck
{
public:
    explicit PasswordCheck(const QString &password) : m_password(password) {}
    bool matchesHash(const QString &stored);
    // The old scrambled form (never a hash).
    bool matchesScrambled(const QString &stored) const;
    bool matches(const QString &stored) { return matchesHash(stored) || matchesScrambled(stored); }
    // A hash of the password with this work factor and salt, reusing a derivation made while
    // matching (a random salt when salt is empty).
    QString hash(int iterations, const QByteArray &salt);

private:
    QByteArray derived(int iterations, const QByteArray &salt);

    QString m_password;
    QHash<QByteArray, QByteArray> m_derived;  // "<iterations>$<salt>" -> key
};
