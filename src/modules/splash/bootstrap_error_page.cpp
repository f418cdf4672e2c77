#include "bootstrap_error_page.h"

#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

BootstrapErrorPage::BootstrapErrorPage(const QString &error, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_error(error), m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("bootstrapErrorPage"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);

    auto *icon = new QLabel(this);
    icon->setPixmap(AppIcons::pixmap(AppIcon::ErrorOutline, QColor(0xFFFF5252), 48, devicePixelRatioF()));
    icon->setFixedSize(48, 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *title = new QLabel(QStringLiteral("Falha ao iniciar o aplicativo."), this);
    title->setObjectName(QStringLiteral("bootstrapErrorTitle"));
    title->setFont(OrvixStyle::font(16, 500));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    column->addSpacing(8);

    auto *text = new QLabel(error, this);
    text->setObjectName(QStringLiteral("bootstrapErrorText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setFont(OrvixStyle::text());
    text->setMaximumWidth(640);
    column->addWidget(text, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    auto *retry = new QPushButton(QStringLiteral("Tentar novamente"), this);
    retry->setObjectName(QStringLiteral("bootstrapRetryButton"));
    retry->setProperty("variant", QStringLiteral("filled"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);

    outer->addLayout(column);
    outer->addStretch(1);
    retry->setFocus();
}
