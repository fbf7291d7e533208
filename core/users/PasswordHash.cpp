/*
 * Derives, encodes and parses PBKDF2-SHA256 password strings through OpenSSL, and reads the older
 * scrambled form. parse accepts a stored string only with four '$'-separated parts: the expected
 * scheme, a bounded work factor, a non-empty salt and a 32-byte hash. Anything else counts as no
 * hash. PasswordCheck keeps the typed password and caches each derived key by work factor and
 * salt, so matching many stored values and then hashing again costs one derivation per distinct
 * pair.
 */
#include "core/users/PasswordHash.h"

#include "core/ini/IniFile.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <QStringList>

#include <optional>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace {

const QString kScheme = QStringLiteral("pbkdf2-sha256");
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
constexpr int kMaxIterations = 10'000'000;  // a tampered row must not stall the login

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const QByteArray pwd = password.toUtf8();
    QByteArray out(kHashBytes, '\0');
    // OpenSSL returns 1 on success. On failure an empty array is returned, which sameKey never
    // accepts.
    if (PKCS5_PBKDF2_HMAC(pwd.constData(), int(pwd.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                          int(salt.size()), iterations, EVP_sha256(), kHashBytes,
                          reinterpret_cast<unsigned char *>(out.data()))
        != 1)
        return {};
    return out;
}

struct Parsed
{
    int iterations = 0;
    QByteArray salt;
    QByteArray hash;
};

std::optional<Parsed> parse(const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return std::nullopt;
    Parsed p;
    bool ok = false;
    p.iterations = parts[1].toInt(&ok);
    if (!ok || p.iterations < 1 || p.iterations > kMaxIterations)
        return std::nullopt;
    p.salt = QByteArray::fromBase64(parts[2].toLatin1());
    p.hash = QByteArray::fromBase64(parts[3].toLatin1());
    if (p.salt.isEmpty() || p.hash.size() != kHashBytes)
        return std::nullopt;
    return p;
}

QByteArray randomSalt()
{
    QByteArray salt(kSaltBytes, '\0');
    // The 16 bytes are filled as four 32-bit words from the system generator.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return salt;
}

QString encode(int iterations, const QByteArray &salt, const QByteArray &hash)
{
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool sameKey(const QByteArray &a, const QByteArray &b)
{
    // Sizes are checked first, then CRYPTO_memcmp compares in time that does not depend on where
    // the bytes differ.
    return a.size() == kHashBytes && b.size() == kHashBytes && CRYPTO_memcmp(a.constData(), b.constData(), kHashBytes) == 0;
}

// Old stored passwords are windows-1250 bytes; a byte that code page leaves undefined is kept as
// the character of the same number.
constexpr int kScrambledWidth = 15;

std::optional<QByteArray> cp1250Bytes(const QString &text)
{
    QByteArray out;
    for (QChar ch : text) {
        const QByteArray b = IniFile::encodeWindows1250(QString(ch));
        // A "?" result for any character but '?' itself is taken as unmappable. Such a character
        // below 0x100 becomes the byte of the same number, and anything higher makes the whole
        // text unusable.
        if (b != "?" || ch == QLatin1Char('?'))
            out += b;
        else if (ch.unicode() < 0x100)
            out += char(ch.unicode());
        else
            return std::nullopt;
    }
    return out;
}

QString cp1250Text(const QByteArray &bytes)
{
    QString out;
    for (char c : bytes) {
        const QString ch = IniFile::decodeWindows1250(QByteArray(1, c));
        // The reverse of cp1250Bytes: a byte the decoder cannot map becomes the character of the
        // same number.
        out += ch == QString(QChar(QChar::ReplacementCharacter)) ? QString(QChar(uchar(c))) : ch;
    }
    return out;
}

QByteArray scramble(QByteArray bytes)
{
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(uchar(bytes[i]) ^ uchar((i + 1 + 75) & 0xFF));
    return bytes;
}

} // namespace

QString hashPassword(const QString &password, int iterations, const QByteArray &salt)
{
    const QByteArray s = salt.isEmpty() ? randomSalt() : salt;
    return encode(iterations, s, derive(password, s, iterations));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    return PasswordCheck(password).matchesHash(stored);
}

int hashIterations(const QString &stored)
{
    const std::optional<Parsed> p = parse(stored);
    return p ? p->iterations : 0;
}

QByteArray hashSalt(const QString &stored)
{
    const std::optional<Parsed> p = parse(stored);
    return p ? p->salt : QByteArray();
}

QString scrambledPassword(const QString &password)
{
    const std::optional<QByteArray> bytes = cp1250Bytes(password);
    return bytes ? cp1250Text(scramble(*bytes)) : QString();
}

bool isScrambledForm(const QString &stored)
{
    return !stored.startsWith(QStringLiteral("pbkdf2-")) && stored.size() <= kScrambledWidth;
}

QByteArray PasswordCheck::derived(int iterations, const QByteArray &salt)
{
    // The cache key pairs the work factor with the raw salt, for example "600000$" followed by the
    // salt bytes.
    const QByteArray key = QByteArray::number(iterations) + '$' + salt;
    auto it = m_derived.constFind(key);
    if (it == m_derived.constEnd())
        it = m_derived.insert(key, derive(m_password, salt, iterations));
    return *it;
}

bool PasswordCheck::matchesHash(const QString &stored)
{
    const std::optional<Parsed> p = parse(stored);
    return p && sameKey(derived(p->iterations, p->salt), p->hash);
}

bool PasswordCheck::matchesScrambled(const QString &stored) const
{
    if (!isScrambledForm(stored))
        return false;
    const std::optional<QByteArray> bytes = cp1250Bytes(stored);
    const std::optional<QByteArray> typed = cp1250Bytes(m_password);
    // scramble is its own inverse, so scrambling the stored bytes yields the plain password bytes,
    // which are compared with the typed ones.
    return bytes && typed && scramble(*bytes) == *typed;
}

QString PasswordCheck::hash(int iterations, const QByteArray &salt)
{
    const QByteArray s = salt.isEmpty() ? randomSalt() : salt;
    // When the salt and work factor are those of a hash just matched, the cached key is reused and
    // no new derivation runs.
    return encode(iterations, s, derived(iterations, s));
}
