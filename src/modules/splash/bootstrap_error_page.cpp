#include "bootstrap_error_page.h"

#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 640;

} // namespace

BootstrapErrorPage::BootstrapErrorPage(const QString &error, std::function<void()> onRetry, QWidget *parent)
    : QWidget(parent), m_error(error), m_onRetry(std::move(onRetry))
{
    setObjectName(QStringLiteral("bootstrapErrorPage"));
    setAutoFillBackground(true);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // A long reason (SQLite's report on a damaged file) may not fit a small window: the page scrolls
    // rather than pushing the retry button out of reach.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("bootstrapErrorScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);

    auto *content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    auto *centring = new QVBoxLayout(content);
    centring->setContentsMargins(24, 24, 24, 24);
    centring->addStretch(1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(columnWidth);
    row->addWidget(columnWidget, 100);
    row->addStretch(1);
    centring->addLayout(row);
    centring->addStretch(1);
    scroll->setWidget(content);

    auto *column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *icon = new QLabel(columnWidget);
    icon->setPixmap(AppIcons::pixmap(AppIcon::ErrorOutline, QColor(0xFFFF5252), 48, devicePixelRatioF()));
    icon->setFixedSize(48, 48);
    column->addWidget(icon, 0, Qt::AlignHCenter);
    column->addSpacing(16);

    auto *title = new QLabel(QStringLiteral("Falha ao iniciar o aplicativo."), columnWidget);
    title->setObjectName(QStringLiteral("bootstrapErrorTitle"));
    title->setFont(OrvixStyle::font(16, 500));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(8);

    // The whole reason, never clipped: the label spans the column (no alignment flag in the layout,
    // which would size it to one line) and wraps; people select and copy it into a search or a report.
    auto *text = new QLabel(error, columnWidget);
    text->setObjectName(QStringLiteral("bootstrapErrorText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFont(OrvixStyle::text());
    column->addWidget(text);
    column->addSpacing(24);

    auto *retry = new QPushButton(QStringLiteral("Tentar novamente"), columnWidget);
    retry->setObjectName(QStringLiteral("bootstrapRetryButton"));
    retry->setProperty("variant", QStringLiteral("filled"));
    retry->setCursor(Qt::PointingHandCursor);
    retry->setDefault(true);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_onRetry)
            m_onRetry();
    });
    column->addWidget(retry, 0, Qt::AlignHCenter);

    retry->setFocus();
}
