/*
 * Builds the update banner as a card with two parts. The header holds an icon, the title with the
 * version and a close button; the body holds a message and an update button. Both parts go into an
 * AppCardShell with a brand-coloured border and shadow. The update button calls _launchUrl, which
 * filters the stored address through openableUpdateUrl and hands it to the Launcher. The close
 * button runs the onClose callback. The banner holds the Launcher by reference, so the Launcher
 * must outlive the banner.
 */
#include "update_banner.h"

#include "core/i18n/i18n.h"
#include "core/models/app_update_info.h"
#include "core/platform/launcher.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/icon_button.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The style starts from the themed defaults. Only border, shadow (brand colour at 60% opacity),
// padding, spacing and radius are changed.
AppCardShellStyle bannerStyle()
{
    AppCardShellStyle style = AppCardShellStyle::themed();
    style.borderColor = QColor(SemanticColors::brand);
    QColor shadow(SemanticColors::brand);
    shadow.setAlphaF(0.6f);
    style.shadowColor = shadow;
    style.shadowBlur = 10;
    style.shadowOffset = {0, 4};
    style.padding = 16;
    style.spacing = 8;
    style.borderRadius = 12;
    return style;
}

} // namespace

// Both buttons are created without a parent; they get one when the header and body layouts add
// them.
UpdateBanner::UpdateBanner(const QString &version, const QString &url, Launcher &launcher,
                           std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_version(version), m_url(url), m_launcher(launcher), m_onClose(std::move(onClose)),
      m_updateButton(new QPushButton(I18n::t(QStringLiteral("updateNow")))),
      m_closeButton(new IconButton(AppIcon::Close, 20, 24))
{
    setObjectName(QStringLiteral("updateBanner"));
    const AppCardShellStyle style = bannerStyle();
    const QString title =
        I18n::t(QStringLiteral("updateAvailableTitle"), {{QStringLiteral("version"), version}});
    // The title carries the version, so a screen reader announces which release is available.
    setAccessibleName(title);

    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *icon = new QLabel;
    icon->setPixmap(
        AppIcons::pixmap(AppIcon::NewReleases, QColor(SemanticColors::brand), 24, devicePixelRatioF()));
    icon->setFixedSize(24, 24);
    row->addWidget(icon);
    auto *titleLabel = new ElidedLabel(title, 2);
    titleLabel->setObjectName(QStringLiteral("updateBannerTitle"));
    titleLabel->setFont(OrvixStyle::h4());
    row->addWidget(titleLabel, 1);
    m_closeButton->setObjectName(QStringLiteral("updateBannerClose"));
    m_closeButton->setToolTip(I18n::t(QStringLiteral("close")));
    // The accessible name is the translated tooltip, because the icon button shows no text.
    m_closeButton->setAccessibleName(m_closeButton->toolTip());
    // The close button stays at the top of the row when the title grows taller than the button.
    row->addWidget(m_closeButton, 0, Qt::AlignTop);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *message = new ElidedLabel(I18n::t(QStringLiteral("updateAvailableMessage")), 0);
    message->setObjectName(QStringLiteral("updateBannerMessage"));
    message->setFont(OrvixStyle::text());
    column->addWidget(message);
    column->addSpacing(16);
    m_updateButton->setObjectName(QStringLiteral("updateNow"));
    m_updateButton->setCursor(Qt::PointingHandCursor);
    QFont buttonFont = OrvixStyle::text();
    buttonFont.setWeight(QFont::DemiBold);
    m_updateButton->setFont(buttonFont);
    const QColor brand(SemanticColors::brand);
    // The focus rule narrows the padding from 12/16 to 10/14, so the 2-pixel border leaves the
    // button's size unchanged. Hover is 12% lighter than the brand colour and pressed is 15%
    // darker.
    m_updateButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px;"
                       " padding: 12px 16px; }"
                       "QPushButton:hover { background: %2; }"
                       "QPushButton:pressed { background: %3; }"
                       "QPushButton:focus { border: 2px solid white; padding: 10px 14px; }")
            .arg(brand.name(), brand.lighter(112).name(), brand.darker(115).name()));
    column->addWidget(m_updateButton);

    // The title and the message take the shell's header colour through the palette, so both texts
    // match.
    for (QWidget *text : {static_cast<QWidget *>(titleLabel), static_cast<QWidget *>(message)}) {
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, style.headerColor);
        text->setPalette(p);
    }

    auto *card = new AppCardShell(header, body, style);
    // The shell's shadow margins are added on top of kCardHeight, so the card's visible body keeps
    // 155 pixels however large the shadow is.
    card->setMinimumHeight(kCardHeight + card->shadowMargins().top() + card->shadowMargins().bottom());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->addWidget(card);

    // The result of _launchUrl is dropped here; a failure shows only in the debug log.
    connect(m_updateButton, &QPushButton::clicked, this, [this] { _launchUrl(); });
    connect(m_closeButton, &IconButton::clicked, this, [this] {
        // An empty callback makes the close button do nothing.
        if (m_onClose)
            m_onClose();
    });
}

bool UpdateBanner::_launchUrl()
{
    // When openableUpdateUrl returns no value, the address is not http or https, so it is logged
    // unchanged and nothing is opened.
    const std::optional<QUrl> url = openableUpdateUrl(m_url);
    if (!url) {
        qDebug().noquote() << QStringLiteral("Update address not opened (not an http or https address): ") +
                                  m_url;
        return false;
    }
    // A valid address can still fail in the Launcher; that also returns false and logs the
    // normalized address.
    if (!m_launcher.open(*url)) {
        qDebug().noquote() << QStringLiteral("Update address could not be opened: ") + url->toString();
        return false;
    }
    return true;
}
