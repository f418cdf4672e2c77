/*
 * Adapts QtKeychain's callback-driven jobs to coroutines and maps its errors onto
 * CredentialStoreError. runJob() is shared by read and write: it starts the job and suspends until
 * the job's finished signal. read() treats EntryNotFound as "no entry" unless, on Secret Service
 * platforms, a locked keyring holds the entry. Every other error throws, with a Reason derived
 * from the QtKeychain error.
 */
#include "core/security/credential_store_adapter.h"

#include "core/security/secret_service_search.h"
#include "core/security/security_errors.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <qt6keychain/keychain.h>

namespace {

// Waits for a job without blocking. Connected before the start: a job that fails at once reports
// its end inside start().
QCoro::Task<void> runJob(QKeychain::Job &job)
{
    // The promise lives in this coroutine's frame until the await returns, so the lambda's
    // reference to it stays valid.
    QPromise<void> promise;
    QFuture<void> finished = promise.future();
    promise.start();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&promise] { promise.finish(); });
    // The job belongs to the caller's coroutine frame, so it must not delete itself after
    // finishing. The insecure fallback is switched off so that nothing is kept in plain form.
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await finished;
}

CredentialStoreError::Reason reasonOf(QKeychain::Error error)
{
    // Any other error, including entry-not-found when write reports it, becomes Failed.
    switch (error) {
    case QKeychain::AccessDenied:
    case QKeychain::AccessDeniedByUser:
        return CredentialStoreError::Reason::Denied;
    case QKeychain::NoBackendAvailable:
        return CredentialStoreError::Reason::Unavailable;
    default:
        return CredentialStoreError::Reason::Failed;
    }
}

[[noreturn]] void fail(const char *what, const QKeychain::Job &job)
{
    // The message reads "<what>: <QtKeychain error text>".
    throw CredentialStoreError(
        reasonOf(job.error()),
        QStringLiteral("%1: %2").arg(QLatin1String(what), job.errorString()).toStdString());
}

// Where QtKeychain goes through the Secret Service, a locked keyring whose unlock prompt was
// cancelled (or could not be shown) reads as "not found".
constexpr bool notFoundMayMeanLocked =
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    true;
#else
    false;
#endif

} // namespace

CredentialStoreAdapter::CredentialStoreAdapter(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> CredentialStoreAdapter::read(QString name)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(name);
    co_await runJob(job);
    // Not-found is checked before the general error test because it is the one outcome that may
    // yield nothing. A failure of the locked-entry search propagates as its own
    // CredentialStoreError.
    if (job.error() == QKeychain::EntryNotFound) {
        bool locked = false;
        if (notFoundMayMeanLocked)
            locked = co_await SecretServiceSearch::lockedEntryExists(m_service, name);
        if (locked)
            throw CredentialStoreError(CredentialStoreError::Reason::Locked,
                                       QStringLiteral("the keyring that holds \"%1\" is locked (it was not "
                                                      "unlocked when asked)")
                                           .arg(name)
                                           .toStdString());
        co_return std::nullopt;
    }
    if (job.error() != QKeychain::NoError)
        fail("the credential store could not be read", job);
    // Reached only on NoError.
    co_return job.textData();
}

QCoro::Task<void> CredentialStoreAdapter::write(QString name, QString text)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(text);
    co_await runJob(job);
    // A write replaces any earlier entry under the same key.
    if (job.error() != QKeychain::NoError)
        fail("the credential store could not be written", job);
}
