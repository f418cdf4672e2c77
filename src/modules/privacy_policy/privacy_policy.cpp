/*
 * Shows the privacy policy text in a keyboard-scrollable area, followed by the contact address as
 * a link-styled button beside a copy button. Clicking the address asks the launcher to open a
 * mailto URL and copies the address when that fails. Copying puts the address on the clipboard and
 * confirms it with a success dialog.
 */
#include "privacy_policy.h"

#include "build_config.h"
#include "core/content/page_texts.h"
#include "core/i18n/i18n.h"
#include "core/platform/launcher.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/dialogs.h"
#include "shared/widgets/icon_button.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The brand violet; on the dark theme it is too dark to read, so the theme's own lighter tone of it.
QColor linkColour()
{
    return Theme::isDark() ? Theme::current().primary : QColor(SemanticColors::brand);
}

} // namespace

PrivacyPolicy::PrivacyPolicy(Launcher &launcher, const QString &contactEmail, QWidget *parent)
    : QWidget(parent), m_launcher(launcher), m_email(contactEmail)
{
    setObjectName(QStringLiteral("privacyPolicy"));
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addWidget(new PassageLabel(PageTexts::privacyPolicy()));

    // The address follows the contact passage, on a line of its own with its copy button.
    auto *contact = new QHBoxLayout;
    contact->setContentsMargins(0, 0, 0, 0);
    contact->setSpacing(4);
    // The button's text is the address itself, so the link shows exactly what is opened or copied.
    m_emailLink = new QPushButton(m_email);
    m_emailLink->setObjectName(QStringLiteral("contactEmail"));
    m_emailLink->setFont(OrvixStyle::text());
    m_emailLink->setCursor(Qt::PointingHandCursor);
    // The colour is fixed into the style sheet when the page is built, so a later theme change
    // does not recolour the link.
    m_emailLink->setStyleSheet(
        QStringLiteral("QPushButton#contactEmail { color: %1; text-decoration: underline; "
                       "font-weight: 400; padding: 2px 4px; border-radius: 4px; "
                       "min-height: 0; }")
            .arg(linkColour().name()));
    connect(m_emailLink, &QPushButton::clicked, this, &PrivacyPolicy::writeEmail);
    contact->addWidget(m_emailLink);
    m_copyButton = new IconButton(AppIcon::ContentCopy, 16, 28);
    m_copyButton->setObjectName(QStringLiteral("copyEmail"));
    m_copyButton->setToolTip(I18n::t(QStringLiteral("copyEmailAddress")));
    m_copyButton->setAccessibleName(m_copyButton->toolTip());
    connect(m_copyButton, &IconButton::clicked, this, &PrivacyPolicy::copyEmail);
    contact->addWidget(m_copyButton);
    contact->addStretch(1);
    layout->addLayout(contact);
    layout->addStretch(1);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new VerticalScrollArea(content);
    scroll->scrollableByKeyboard(I18n::t(QStringLiteral("privacyPolicyTitle")));
    outer->addWidget(scroll);
}

// A false result from open() is taken as a failure. The address is then copied and the success
// dialog shown.
void PrivacyPolicy::writeEmail()
{
    // Without a mail program the address is still one paste away.
    if (!m_launcher.open(QUrl(QStringLiteral("mailto:") + m_email)))
        copyEmail();
}

void PrivacyPolicy::copyEmail()
{
    QGuiApplication::clipboard()->setText(m_email);
    Dialogs::success(this, I18n::t(QStringLiteral("emailCopied")));
}

ShellView PrivacyPolicy::view(const ViewContext &context)
{
    // The address comes from the build configuration, converted from UTF-8. The view has no title
    // bar actions.
    return {I18n::t(QStringLiteral("privacyPolicyTitle")),
            new PrivacyPolicy(context.launcher, QString::fromUtf8(BuildConfig::contactEmail)),
            {}};
}
