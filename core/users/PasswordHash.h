#pragma once
#include <QString>

// User passwords are kept only as salted PBKDF2-SHA256 hashes, encoded as
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>". Login tries the typed password
// against every user's hash, so the iteration count keeps one check to a few milliseconds.
inline constexpr int kPasswordIterations = 20000;

QString hashPassword(const QString &password, int iterations = kPasswordIterations);
// False for a wrong password and for anything that is not a hash made by hashPassword.
bool verifyPassword(const QString &password, const QString &stored);
