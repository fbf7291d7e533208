#pragma once

// Where the SMTP password is kept: never in a file of the program. On a desktop with a Secret
// Service (a keyring) it is stored there; without one it is asked for at the first sending and
// kept in memory until the program ends.

#include <QHash>
#include <QString>

#include <optional>

namespace output {

class SecretStore
{
public:
    virtual ~SecretStore() = default;
    // True when a stored secret outlives the program (kept by the desktop's keyring).
    virtual bool persistent() = 0;
    virtual std::optional<QString> lookup(const QString &key) = 0;
    // label: how the keyring lists the entry.
    virtual void store(const QString &key, const QString &label, const QString &secret) = 0;
    virtual void forget(const QString &key) = 0;
};

// Secrets for as long as this object lives.
class MemorySecretStore : public SecretStore
{
public:
    bool persistent() override { return false; }
    std::optional<QString> lookup(const QString &key) override;
    void store(const QString &key, const QString &label, const QString &secret) override;
    void forget(const QString &key) override { m_secrets.remove(key); }

private:
    QHash<QString, QString> m_secrets;
};

// The desktop's Secret Service through libsecret when one answers on the session bus; otherwise
// (and whenever the keyring fails) the memory of this object.
class DesktopSecretStore : public SecretStore
{
public:
    bool persistent() override;
    std::optional<QString> lookup(const QString &key) override;
    void store(const QString &key, const QString &label, const QString &secret) override;
    void forget(const QString &key) override;

private:
    bool serviceAvailable();
    std::optional<bool> m_available;  // asked once
    MemorySecretStore m_memory;
};

// The store of the running program: the desktop's keyring, or the memory kept until the program
// ends. It belongs to the application object, so it lives exactly as long as the program.
SecretStore &programSecrets();

} // namespace output
