/*
 * Keeps each user setting encrypted in a QSettings store: setters encrypt the text form through
 * EncryptionHelper, write it and sync at once, and throw when either step fails, while getters
 * decrypt and fall back to a default on any stored value they cannot use. Failures met while
 * reading go through record(), which keeps only the most important PreferencesProblem for
 * status(). create() asks the credential store for the key before handing the service out, so
 * status() already shows a missing key before the first getter runs. Flags are stored as "1" or
 * "0", months as decimal text.
 */
#include "core/settings/preferences_service.h"

#include "core/security/encryption_helper.h"
#include "core/security/security_errors.h"

#include <QDebug>
#include <QSettings>

#include <stdexcept>

namespace {

// The older plain form of a flag: a boolean, or its text once the store has been reloaded.
std::optional<bool> legacyFlag(const QVariant &stored)
{
    // Only a real boolean or the exact texts "true" and "false" count as the old form; any other
    // text gives nothing and is read through decryption instead.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true"))
            return true;
        if (text == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

} // namespace

QCoro::Task<std::unique_ptr<PreferencesService>>
PreferencesService::create(std::shared_ptr<EncryptionHelper> encryption)
{
    // Named explicitly so the store does not depend on how the executable happens to be called.
    auto settings = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                QStringLiteral("Lanorix"), QStringLiteral("lanorix"));
    auto service = std::make_unique<PreferencesService>(std::move(settings), std::move(encryption));
    // Awaited before the service is returned, so a credential-store failure is recorded ahead of
    // any read.
    co_await service->checkCredentialStore();
    co_return service;
}

QCoro::Task<void> PreferencesService::checkCredentialStore()
{
    try {
        co_await m_encryption->loadStoredKey();
    } catch (const std::exception &error) {
        // Every failure is recorded, as KeyringUnavailable for a CredentialStoreError and
        // Unreadable otherwise; nothing is rethrown.
        const QString text = QString::fromUtf8(error.what());
        qDebug().noquote() << QStringLiteral("Credential store error: %1").arg(text);
        record(problemOf(error, PreferencesProblem::Unreadable), text);
    }
}

PreferencesProblem PreferencesService::problemOf(const std::exception &failure, PreferencesProblem otherwise)
{
    return dynamic_cast<const CredentialStoreError *>(&failure) ? PreferencesProblem::KeyringUnavailable
                                                                : otherwise;
}

void PreferencesService::record(PreferencesProblem problem, const QString &detail)
{
    // Strictly greater, so the first detail of an equal problem stays: with Unreadable kept, a
    // later NotSaved or another Unreadable changes nothing, while KeyringUnavailable replaces it.
    if (problem > m_status.problem)
        m_status = PreferencesStatus{problem, detail};
}

PreferencesService::PreferencesService(std::unique_ptr<QSettings> settings,
                                       std::shared_ptr<EncryptionHelper> encryption)
    : m_settings(std::move(settings)), m_encryption(std::move(encryption))
{
}

PreferencesService::~PreferencesService() = default;

QCoro::Task<std::optional<QString>> PreferencesService::readDecrypted(QString key)
{
    const QVariant stored = m_settings->value(key);
    // Nothing stored is the normal case of a setting never set and is not recorded as a problem.
    if (!stored.isValid())
        co_return std::nullopt;
    if (stored.typeId() != QMetaType::QString) {
        const QString text = QStringLiteral("%1 is not text").arg(key);
        qDebug().noquote() << QStringLiteral("Preferences read error: %1").arg(text);
        record(PreferencesProblem::Unreadable, text);
        co_return std::nullopt;
    }
    try {
        const QString text = stored.toString();
        // A decryption failure is recorded, as KeyringUnavailable for a CredentialStoreError, and
        // yields nothing, so the caller falls back to its default.
        const QString plain = co_await m_encryption->decryptText(text);
        co_return plain;
    } catch (const std::exception &error) {
        // The message names the failure only, never the value or the key material.
        const QString text = QStringLiteral("%1: %2").arg(key, QString::fromUtf8(error.what()));
        qDebug().noquote() << QStringLiteral("Preferences decrypt error: %1").arg(text);
        record(problemOf(error, PreferencesProblem::Unreadable), text);
        co_return std::nullopt;
    }
}

QCoro::Task<bool> PreferencesService::readFlag(QString key, bool defaultValue)
{
    const std::optional<QString> plain = co_await readDecrypted(key);
    // Only the exact decrypted text "1" is true; "0" or any other text is false, and only an
    // absent or unreadable value gives defaultValue.
    co_return plain ? *plain == QLatin1String("1") : defaultValue;
}

QCoro::Task<bool> PreferencesService::getDarkMode(bool defaultValue)
{
    const std::optional<bool> legacy = legacyFlag(m_settings->value(darkModeKey));
    if (legacy) {
        // Read while starting: a failed rewrite must not stop the program. The plain value stays
        // and is converted at the next start that can save it.
        try {
            // Rewrites the plain value encrypted under the same key, so the next start finds no
            // old form.
            co_await setDarkModeToggle(*legacy);
        } catch (const std::exception &error) {
            const QString text = QString::fromUtf8(error.what());
            qDebug().noquote() << QStringLiteral("Preferences save error: %1").arg(text);
            record(problemOf(error, PreferencesProblem::NotSaved), text);
        }
        co_return *legacy;
    }
    co_return co_await readFlag(darkModeKey, defaultValue);
}

QCoro::Task<bool> PreferencesService::getAutomaticUpdates(bool defaultValue)
{
    co_return co_await readFlag(automaticUpdatesKey, defaultValue);
}

QCoro::Task<bool> PreferencesService::getHasViewedOnboarding()
{
    co_return co_await readFlag(hasViewedOnboardingKey, false);
}

QCoro::Task<std::optional<QString>> PreferencesService::getLocale()
{
    co_return co_await readDecrypted(localeKey);
}

QCoro::Task<int> PreferencesService::getKeepHistoryMonths()
{
    const std::optional<QString> plain = co_await readDecrypted(keepHistoryMonthsKey);
    bool ok = false;
    const int months = plain ? plain->toInt(&ok) : 0;
    // Text that is not a whole number, zero and negatives all give 0: "6" gives 6, while "-3" and
    // "abc" give 0. Whether the number is one of the offered choices is not checked here.
    co_return ok &&months > 0 ? months : 0;
}

QCoro::Task<void> PreferencesService::storeEncrypted(QString key, QString plainText)
{
    // Encrypting first means a credential-store failure throws before anything is written, so the
    // old stored value stays.
    const QString encrypted = co_await m_encryption->encryptText(plainText);
    m_settings->setValue(key, encrypted);
    // The write reaches the disk here, and a failing store throws out of the setter.
    flush(key);
}

QCoro::Task<void> PreferencesService::setDarkModeToggle(bool value)
{
    const QString plain = value ? QStringLiteral("1") : QStringLiteral("0");
    co_await storeEncrypted(darkModeKey, plain);
}

QCoro::Task<void> PreferencesService::setAutomaticUpdates(bool value)
{
    const QString plain = value ? QStringLiteral("1") : QStringLiteral("0");
    co_await storeEncrypted(automaticUpdatesKey, plain);
}

QCoro::Task<void> PreferencesService::setHasViewedOnboarding()
{
    const QString plain = QStringLiteral("1");
    co_await storeEncrypted(hasViewedOnboardingKey, plain);
}

QCoro::Task<void> PreferencesService::setLocale(QString code)
{
    co_await storeEncrypted(localeKey, code);
}

QCoro::Task<void> PreferencesService::setKeepHistoryMonths(int months)
{
    co_await storeEncrypted(keepHistoryMonthsKey, QString::number(months));
}

QCoro::Task<std::optional<QString>> PreferencesService::getText(QString key)
{
    co_return co_await readDecrypted(key);
}

QCoro::Task<void> PreferencesService::setText(QString key, QString value)
{
    co_await storeEncrypted(key, value);
}

QCoro::Task<void> PreferencesService::removeText(QString key)
{
    // The removal is flushed too, so this can throw even though the task has nothing to await.
    remove(key);
    co_return;
}

QCoro::Task<void> PreferencesService::clearHasViewedOnboarding()
{
    remove(hasViewedOnboardingKey);
    co_return;
}

QCoro::Task<void> PreferencesService::removeLocale()
{
    remove(localeKey);
    co_return;
}

QCoro::Task<void> PreferencesService::clearRecords()
{
    remove(recordListKey);
    co_return;
}

void PreferencesService::remove(const QString &key)
{
    m_settings->remove(key);
    flush(key);
}

void PreferencesService::flush(const QString &key)
{
    // sync() writes pending changes to permanent storage; the status read next tells whether that
    // worked.
    m_settings->sync();
    const QSettings::Status status = m_settings->status();
    if (status == QSettings::NoError)
        return;
    // Any status other than AccessError is reported as a value that cannot be read.
    const QString why = status == QSettings::AccessError
                            ? QStringLiteral("it could not be written: the disk may be full or read-only")
                            : QStringLiteral("it is not in a form that can be read");
    throw std::runtime_error(QStringLiteral("the preferences could not be saved (%1) to %2: %3")
                                 .arg(key, m_settings->fileName(), why)
                                 .toStdString());
}
