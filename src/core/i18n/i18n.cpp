/*
 * Holds the process-wide choice of translation catalogue and routes every translation and language
 * change through it. A catalogue given to useCatalogue wins while it exists; otherwise a packaged
 * one, made on first use, is used.
 */
#include "core/i18n/i18n.h"

#include "core/i18n/locale_manager.h"
#include "core/i18n/translation_catalogue.h"
#include "core/settings/app_settings_controller.h"

#include <QPointer>

namespace {

QPointer<TranslationCatalogue> &chosenCatalogue()
{
    // A QPointer, so a chosen catalogue that has been destroyed reads as null and catalogue()
    // falls back to the packaged one.
    static QPointer<TranslationCatalogue> catalogue;
    return catalogue;
}

} // namespace

TranslationCatalogue &I18n::catalogue()
{
    if (TranslationCatalogue *chosen = chosenCatalogue())
        return *chosen;
    // Lives as long as the process, like the screens that read from it.
    static TranslationCatalogue *packaged = new TranslationCatalogue;
    return *packaged;
}

void I18n::useCatalogue(TranslationCatalogue *catalogue)
{
    chosenCatalogue() = catalogue;
}

QString I18n::t(const QString &key, const QVariantMap &params)
{
    return catalogue().translate(key, params);
}

void I18n::setLanguage(AppSettingsController &settings, const QString &code)
{
    if (code == QLatin1String("system")) {
        settings.clearLocale();
        catalogue().load(LocaleManager::systemLanguageCode());
        return;
    }
    const Language language = LocaleManager::language(code);
    catalogue().load(language.languageCode);
    settings.updateLocale(language);
}
