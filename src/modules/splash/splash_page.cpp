/*
 * Lays out the start-up screen. Two stretches, one above the icon and one below the name, centre
 * the icon and name in the space above the credit lines, which sit at the bottom. The icon is
 * scaled for the screen's pixel ratio so that it stays sharp.
 */
#include "splash_page.h"

#include "shared/styles/orvix_style.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

SplashPage::SplashPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashPage"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(0);
    layout->addStretch(1);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("splashIcon"));
    QPixmap pixmap(QStringLiteral(":/assets/icon/icon.png"));
    const qreal dpr = devicePixelRatioF();
    // Scaled to 128 logical pixels times the ratio, for example 256×256 at a ratio of 2.
    // setDevicePixelRatio then makes it draw at 128 logical pixels.
    pixmap = pixmap.scaled(QSize(128, 128) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    pixmap.setDevicePixelRatio(dpr);
    icon->setPixmap(pixmap);
    // The label is fixed at the logical size, so a non-square source that KeepAspectRatio shrinks
    // on one side still takes the same place.
    icon->setFixedSize(128, 128);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *name = new QLabel(QStringLiteral("Lanorix"), this);
    name->setObjectName(QStringLiteral("splashName"));
    name->setFont(OrvixStyle::statNumber());
    layout->addWidget(name, 0, Qt::AlignHCenter);

    // Shares the spare height equally with the first stretch.
    layout->addStretch(1);
    auto *from = new QLabel(QStringLiteral("from"), this);
    from->setFont(OrvixStyle::text());
    layout->addWidget(from, 0, Qt::AlignHCenter);
    auto *credit = new QLabel(QStringLiteral("The Lanorix Developers"), this);
    credit->setObjectName(QStringLiteral("splashCredit"));
    OrvixStyle::apply(credit, OrvixStyle::font(16, 700), QColor(0xFF9E9E9E));
    layout->addWidget(credit, 0, Qt::AlignHCenter);
}
