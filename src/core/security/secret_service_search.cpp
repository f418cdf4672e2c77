#include "core/security/secret_service_search.h"

#include "core/security/security_errors.h"

#include <QCoroDBusPendingCall>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QMap>

namespace {

using Attributes = QMap<QString, QString>;

// SearchItems never prompts, so its answer comes at once; this only bounds a daemon that hangs.
constexpr int searchTimeoutMs = 10000;

bool noSecretService(const QDBusError &error)
{
    return error.type() == QDBusError::ServiceUnknown || error.type() == QDBusError::NoServer ||
           error.type() == QDBusError::Disconnected ||
           error.name() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
}

} // namespace

QCoro::Task<bool> SecretServiceSearch::lockedEntryExists(QString service, QString key)
{
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered)

    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    // The attributes QtKeychain gives every entry it stores through libsecret.
    const Attributes attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), key}};
    call << QVariant::fromValue(attributes);
    // Only a store that is already running can hold a locked entry; never start one to ask.
    call.setAutoStartService(false);
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(call, searchTimeoutMs);
    co_await pending;

    const QDBusMessage reply = pending.reply();
    if (reply.type() == QDBusMessage::ErrorMessage) {
        const QDBusError error(reply);
        if (noSecretService(error))
            co_return false;
        throw CredentialStoreError(
            CredentialStoreError::Reason::Failed,
            QStringLiteral("the keyring could not be searched: %1").arg(error.message()).toStdString());
    }
    const QList<QVariant> arguments = reply.arguments();
    if (arguments.size() != 2)
        throw CredentialStoreError(CredentialStoreError::Reason::Failed,
                                   "the keyring answered the search in a form it should not have");
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(arguments.at(1));
    co_return !locked.isEmpty();
}
