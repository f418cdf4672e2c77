/*
 * Builds the history help page as an ordered list of styled passages: a heading, a description, a
 * bold list title, three bullets, then a conclusion.
 */
#include "history_help_text.h"

#include "core/i18n/i18n.h"

PageText historyHelpText()
{
    auto t = [](const char *key) { return I18n::t(QString::fromLatin1(key)); };
    const QString bullet = QStringLiteral("\u2022 ");
    // Line breaks live inside the passages, so the order of entries is the layout; each bullet is
    // a plain mark, a bold term and its plain description.
    return {
        {t("historyDescriptionTitle") + QStringLiteral("\n\n"), PassageStyle::Heading3},
        {t("historyDescription") + QStringLiteral(" "), PassageStyle::Plain},
        {QStringLiteral("\n\n"), PassageStyle::Plain},
        {t("mainAdvantages") + QStringLiteral("\n"), PassageStyle::Bold},
        {bullet, PassageStyle::Plain},
        {t("detailedRecord"), PassageStyle::Bold},
        {t("detailedRecordDesc") + QStringLiteral("\n"), PassageStyle::Plain},
        {bullet, PassageStyle::Plain},
        {t("performanceAnalysis"), PassageStyle::Bold},
        {t("performanceAnalysisDesc") + QStringLiteral("\n"), PassageStyle::Plain},
        {bullet, PassageStyle::Plain},
        {t("intuitiveVisualization"), PassageStyle::Bold},
        {t("intuitiveVisualizationDesc") + QStringLiteral("\n"), PassageStyle::Plain},
        {QStringLiteral("\n") + t("historyConclusion"), PassageStyle::Plain},
    };
}
