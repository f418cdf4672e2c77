#include "core/security/credential_store_adapter.h"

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
    QPromise<void> promise;
    QFuture<void> finished = promise.future();
    promise.start();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&promise] { promise.finish(); });
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.start();
    co_await finished;
}

[[noreturn]] void fail(const char *what, const QKeychain::Job &job)
{
    throw CredentialStoreError(
        QStringLiteral("%1: %2").arg(QLatin1String(what), job.errorString()).toStdString());
}

} // namespace

CredentialStoreAdapter::CredentialStoreAdapter(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> CredentialStoreAdapter::read(QString name)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(name);
    co_await runJob(job);
    if (job.error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job.error() != QKeychain::NoError)
        fail("the credential store could not be read", job);
    co_return job.textData();
}

QCoro::Task<void> CredentialStoreAdapter::write(QString name, QString text)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(name);
    job.setTextData(text);
    co_await runJob(job);
    if (job.error() != QKeychain::NoError)
        fail("the credential store could not be written", job);
}
