// GLib's headers use "signals" as a name, which Qt defines as a keyword.
#undef signals
#include <libsecret/secret.h>

#include "output/MailSecrets.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QObject>

namespace output {

namespace {

// One entry per SMTP account; the key (server, port and user) is the only attribute.
const SecretSchema *smtpSchema()
{
    static const SecretSchema schema = {
        "cz.kvindal.Smtp",
        SECRET_SCHEMA_NONE,
        {{"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SecretSchemaAttributeType(0)}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// A session bus to ask at all: without one libsecret would try to start a bus of its own.
bool sessionBusPresent()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

class SecretsHolder : public QObject
{
public:
    explicit SecretsHolder(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("kvindalProgramSecrets")); }
    DesktopSecretStore store;
};

} // namespace

std::optional<QString> MemorySecretStore::lookup(const QString &key)
{
    const auto it = m_secrets.constFind(key);
    if (it == m_secrets.constEnd())
        return std::nullopt;
    return *it;
}

void MemorySecretStore::store(const QString &key, const QString &, const QString &secret) { m_secrets.insert(key, secret); }

bool DesktopSecretStore::serviceAvailable()
{
    if (!m_available) {
        bool available = false;
        if (sessionBusPresent()) {
            // A look-up that finds nothing succeeds when a keyring answers (starting it if it
            // is installed but not running) and fails when there is none.
            GError *error = nullptr;
            gchar *found = secret_password_lookup_sync(smtpSchema(), nullptr, &error, "account", "", nullptr);
            available = error == nullptr;
            if (found)
                secret_password_free(found);
            if (error)
                g_error_free(error);
        }
        m_available = available;
    }
    return *m_available;
}

bool DesktopSecretStore::persistent() { return serviceAvailable(); }

std::optional<QString> DesktopSecretStore::lookup(const QString &key)
{
    if (const std::optional<QString> kept = m_memory.lookup(key))
        return kept;
    if (!serviceAvailable())
        return std::nullopt;
    GError *error = nullptr;
    const QByteArray account = key.toUtf8();
    gchar *secret = secret_password_lookup_sync(smtpSchema(), nullptr, &error, "account", account.constData(), nullptr);
    if (error) {
        g_error_free(error);
        return std::nullopt;
    }
    if (!secret)
        return std::nullopt;
    const QString value = QString::fromUtf8(secret);
    secret_password_free(secret);
    return value;
}

void DesktopSecretStore::store(const QString &key, const QString &label, const QString &secret)
{
    if (serviceAvailable()) {
        GError *error = nullptr;
        const QByteArray account = key.toUtf8();
        const QByteArray text = secret.toUtf8();
        const bool stored = secret_password_store_sync(smtpSchema(), SECRET_COLLECTION_DEFAULT, label.toUtf8().constData(),
                                                       text.constData(), nullptr, &error, "account", account.constData(),
                                                       nullptr);
        if (error)
            g_error_free(error);
        if (stored) {
            m_memory.forget(key);
            return;
        }
    }
    // No keyring, or it refused (locked and not unlocked): kept for this run only.
    m_memory.store(key, label, secret);
}

void DesktopSecretStore::forget(const QString &key)
{
    m_memory.forget(key);
    if (!serviceAvailable())
        return;
    GError *error = nullptr;
    const QByteArray account = key.toUtf8();
    secret_password_clear_sync(smtpSchema(), nullptr, &error, "account", account.constData(), nullptr);
    if (error)
        g_error_free(error);
}

SecretStore &programSecrets()
{
    QCoreApplication *app = QCoreApplication::instance();
    Q_ASSERT(app);
    auto *holder = static_cast<SecretsHolder *>(
        app->findChild<QObject *>(QStringLiteral("kvindalProgramSecrets"), Qt::FindDirectChildrenOnly));
    if (!holder)
        holder = new SecretsHolder(app);
    return holder->store;
}

} // namespace output
