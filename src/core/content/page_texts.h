#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One piece of a run of text and how it is set; line breaks belong to the text itself. A mark is
// a symbol in the colour of success (a check mark before a feature).
enum class PassageStyle { Plain, Bold, Heading3, Heading4, Mark };

struct TextPassage
{
    QString text;
    PassageStyle style = PassageStyle::Plain;

    friend bool operator==(const TextPassage &, const TextPassage &) = default;
};

using PageText = QList<TextPassage>;

// The fixed, translated texts of the information pages, in the current language.
namespace PageTexts {

// What the network details mean (the tips panel and the help dialog).
PageText helpContent();
// The about page, without its web-site link.
PageText about();
// The privacy policy, up to (not including) the contact address.
PageText privacyPolicy();

// The product web site's root page (always with a path of "/") and the label of the link to it,
// which stays in Portuguese whatever the language.
QUrl siteRootUrl(const QString &siteUrl);
QString siteLinkLabel(const QUrl &site);

} // namespace PageTexts
