#pragma once

#include <QString>
#include <QVariantMap>

class AppSettingsController;
class TranslationCatalogue;

// The screens' one way to translate: I18n::t("deviceCount"), I18n::t("scanCompleted", {{"count", 5}}).
class I18n
{
public:
    // The catalogue in use: the one given to useCatalogue, else one over the packaged files (created
    // on first use, empty until loaded).
    static TranslationCatalogue &catalogue();
    // Makes `catalogue` (not owned; nullptr returns to the packaged one) the catalogue in use.
    static void useCatalogue(TranslationCatalogue *catalogue);

    static QString t(const QString &key, const QVariantMap &params = {});

    // `code` is "system", "pt", "en" or "es". "system" forgets the saved language and loads the
    // system's; any other code loads that language and saves it through `settings`.
    static void setLanguage(AppSettingsController &settings, const QString &code);
};
