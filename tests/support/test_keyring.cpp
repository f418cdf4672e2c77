/*
 * Drives the Secret Service keyring on the session bus for tests: plain method calls and property
 * reads go through call(), which aborts the test on any D-Bus error, while deletion goes through a
 * QtKeychain job. Calls that change or stop the keyring assert a private keyring, signalled by
 * LANORIX_PRIVATE_KEYRING, so they never run against a user's own. CancellingPrompter takes the
 * system prompter's name on the bus and answers every password prompt with a refusal, counting
 * each one.
 */
#include "test_keyring.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <qt6keychain/keychain.h>

#include <csignal>
#include <sys/types.h>

namespace {

const QString secretsName = QStringLiteral("org.freedesktop.secrets");
const QString secretsPath = QStringLiteral("/org/freedesktop/secrets");
const QString serviceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString loginCollection = QStringLiteral("/org/freedesktop/secrets/collection/login");
// Used for each D-Bus call, for the delete job and for the wait for the daemon to leave the bus.
constexpr int callTimeoutMs = 10000;

QDBusMessage call(const QString &path, const QString &interface, const QString &method,
                  const QVariantList &arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(secretsName, path, interface, method);
    message.setArguments(arguments);
    // Blocks until the reply or the time limit; a timeout also comes back as an error message and
    // so ends the test too.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(message, QDBus::Block, callTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage)
        qFatal("the keyring refused %s: %s", qPrintable(method), qPrintable(reply.errorMessage()));
    return reply;
}

QVariant property(const QString &path, const QString &interface, const QString &name)
{
    const QDBusMessage reply = call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                    QStringLiteral("Get"), {interface, name});
    // Properties.Get answers with a variant wrapped in a QDBusVariant; a missing argument yields
    // an invalid QVariant.
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

} // namespace

bool TestKeyring::isPrivate()
{
    return !qEnvironmentVariableIsEmpty("LANORIX_PRIVATE_KEYRING");
}

void TestKeyring::lock()
{
    Q_ASSERT(isPrivate());
    const QList<QDBusObjectPath> collections{QDBusObjectPath(loginCollection)};
    call(secretsPath, serviceInterface, QStringLiteral("Lock"), {QVariant::fromValue(collections)});
}

bool TestKeyring::isLocked()
{
    return property(loginCollection, QStringLiteral("org.freedesktop.Secret.Collection"),
                    QStringLiteral("Locked"))
        .toBool();
}

QStringList TestKeyring::items(const QString &service, const QString &key, bool locked)
{
    using Attributes = QMap<QString, QString>;
    // Registering the map type once, on the first call, lets it be sent as the a{ss} attributes
    // dictionary.
    static const QMetaType registered = qDBusRegisterMetaType<Attributes>();
    Q_UNUSED(registered)
    const Attributes attributes{{QStringLiteral("server"), service}, {QStringLiteral("user"), key}};
    const QDBusMessage reply =
        call(secretsPath, serviceInterface, QStringLiteral("SearchItems"), {QVariant::fromValue(attributes)});
    QStringList paths;
    // SearchItems returns unlocked paths first and locked paths second; `locked` picks which list
    // is read.
    for (const QDBusObjectPath &path :
         qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().value(locked ? 1 : 0)))
        paths << path.path();
    return paths;
}

quint64 TestKeyring::modified(const QString &item)
{
    return property(item, QStringLiteral("org.freedesktop.Secret.Item"), QStringLiteral("Modified"))
        .toULongLong();
}

void TestKeyring::deleteEntry(const QString &service, const QString &key)
{
    Q_ASSERT(isPrivate());
    QKeychain::DeletePasswordJob job(service);
    // The job lives on the stack, so it must not delete itself when it finishes.
    job.setAutoDelete(false);
    job.setKey(key);
    QSignalSpy finished(&job, &QKeychain::Job::finished);
    job.start();
    // The job may finish inside start(), before the spy starts waiting; the count check covers
    // that.
    if (finished.count() == 0 && !finished.wait(callTimeoutMs))
        qFatal("the keyring did not delete %s in time", qPrintable(key));
    if (job.error() != QKeychain::NoError)
        qFatal("the keyring did not delete %s: %s", qPrintable(key), qPrintable(job.errorString()));
}

void TestKeyring::killDaemon()
{
    Q_ASSERT(isPrivate());
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    const QDBusReply<uint> pid = bus->servicePid(secretsName);
    if (!pid.isValid() || pid.value() == 0)
        qFatal("no keyring daemon on the test's bus: %s", qPrintable(pid.error().message()));
    if (::kill(pid_t(pid.value()), SIGKILL) != 0)
        qFatal("the keyring daemon %u could not be killed", pid.value());
    // Polls every 50 ms until the bus drops the name, which follows the killed daemon's connection
    // closing; after 10 s the test aborts.
    for (int waited = 0; bus->isServiceRegistered(secretsName).value(); waited += 50) {
        if (waited > callTimeoutMs)
            qFatal("the keyring daemon's name stayed on the bus");
        QTest::qWait(50);
    }
}

CancellingPrompter::CancellingPrompter()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Both the object and the well-known name must be taken for the prompter to count as
    // registered.
    m_registered = bus.registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), this,
                                      QDBusConnection::ExportAllSlots) &&
                   bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter"));
}

CancellingPrompter::~CancellingPrompter()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QStringLiteral("org.gnome.keyring.SystemPrompter"));
    bus.unregisterObject(QStringLiteral("/org/gnome/keyring/Prompter"));
}

// The keyring opens a prompt, waits to hear it is ready, asks it (for a password), and closes it.
void CancellingPrompter::BeginPrompting(const QDBusObjectPath &callback)
{
    // Replies to whichever caller sent BeginPrompting, read from the current message.
    answer(message().service(), callback, QStringLiteral("PromptReady"),
           {QString(), QVariantMap(), QString()});
}

void CancellingPrompter::PerformPrompt(const QDBusObjectPath &callback, const QString &type,
                                       const QVariantMap &properties, const QString &exchange)
{
    Q_UNUSED(type)
    Q_UNUSED(properties)
    Q_UNUSED(exchange)
    ++m_cancelled;
    answer(message().service(), callback, QStringLiteral("PromptReady"),
           {QStringLiteral("no"), QVariantMap(), QString()});
}

void CancellingPrompter::StopPrompting(const QDBusObjectPath &callback)
{
    answer(message().service(), callback, QStringLiteral("PromptDone"), {});
}

// After the method's own reply: the keyring is not ready for the answer before that.
void CancellingPrompter::answer(const QString &caller, const QDBusObjectPath &callback, const QString &method,
                                const QVariantList &arguments)
{
    // A zero-delay timer runs the call after this slot returns and its own reply is sent; the
    // lambda copies all it needs.
    QTimer::singleShot(0, this, [caller, callback, method, arguments] {
        QDBusMessage message = QDBusMessage::createMethodCall(
            caller, callback.path(), QStringLiteral("org.gnome.keyring.internal.Prompter.Callback"), method);
        message.setArguments(arguments);
        // Sent without waiting for a reply.
        QDBusConnection::sessionBus().asyncCall(message, callTimeoutMs);
    });
}
