#pragma once

#include "core/settings/preferences_status.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

class EncryptionHelper;
class QSettings;
class QVariant;

// The user's settings in the per-user preferences store, every value encrypted by EncryptionHelper.
// Getters never fail because of a stored value: whatever cannot be read or decrypted yields the
// default (logged, and kept in status() for the person to hear about). Setters throw when the
// credential store or the preferences store fails; there is no unencrypted fallback.
class PreferencesService
{
public:
    static inline const QString darkModeKey = QStringLiteral("settings_dark_mode");
    static inline const QString automaticUpdatesKey = QStringLiteral("settings_automatic_updates");
    static inline const QString hasViewedOnboardingKey = QStringLiteral("settings_has_viewed_onboarding");
    static inline const QString localeKey = QStringLiteral("settings_locale");
    static inline const QString keepHistoryMonthsKey = QStringLiteral("settings_keep_history_months");
    static inline const QString recordListKey = QStringLiteral("recordList");

    // Over the user's own preferences store, once the credential store has been asked for the key
    // (checkCredentialStore).
    static QCoro::Task<std::unique_ptr<PreferencesService>>
    create(std::shared_ptr<EncryptionHelper> encryption);

    // Reads the stored key, never creating one, so that a credential store that cannot give it is
    // known even when no setting is stored yet. Never throws: the failure goes to status().
    QCoro::Task<void> checkCredentialStore();
    // The most important problem met so far while reading or converting settings.
    PreferencesStatus status() const { return m_status; }

    PreferencesService(std::unique_ptr<QSettings> settings, std::shared_ptr<EncryptionHelper> encryption);
    virtual ~PreferencesService();

    // An older release stored dark mode as a plain true/false value; it is read and rewritten
    // encrypted. A failure of that write is only logged and kept in status(): it happens while
    // starting, which it must not stop.
    virtual QCoro::Task<bool> getDarkMode(bool defaultValue);
    virtual QCoro::Task<bool> getAutomaticUpdates(bool defaultValue);
    virtual QCoro::Task<bool> getHasViewedOnboarding();
    virtual QCoro::Task<std::optional<QString>> getLocale();
    // How many months of history to keep; 0 (the default) keeps it all.
    virtual QCoro::Task<int> getKeepHistoryMonths();

    virtual QCoro::Task<void> setDarkModeToggle(bool value);
    virtual QCoro::Task<void> setAutomaticUpdates(bool value);
    virtual QCoro::Task<void> setHasViewedOnboarding();
    virtual QCoro::Task<void> setLocale(QString code);
    virtual QCoro::Task<void> setKeepHistoryMonths(int months);

    // A setting stored as text of its own form (its owner reads and writes it): the text, or nothing
    // when none is stored or it cannot be read.
    virtual QCoro::Task<std::optional<QString>> getText(QString key);
    virtual QCoro::Task<void> setText(QString key, QString value);
    virtual QCoro::Task<void> removeText(QString key);

    virtual QCoro::Task<void> clearHasViewedOnboarding();
    virtual QCoro::Task<void> removeLocale();
    virtual QCoro::Task<void> clearRecords();

private:
    QCoro::Task<std::optional<QString>> readDecrypted(QString key);
    QCoro::Task<bool> readFlag(QString key, bool defaultValue);
    QCoro::Task<void> storeEncrypted(QString key, QString plainText);
    void remove(const QString &key);
    void flush(const QString &key);
    void record(PreferencesProblem problem, const QString &detail);
    // A credential store that gave no key, or the given problem.
    static PreferencesProblem problemOf(const std::exception &failure, PreferencesProblem otherwise);

    std::unique_ptr<QSettings> m_settings;
    std::shared_ptr<EncryptionHelper> m_encryption;
    PreferencesStatus m_status;
};
