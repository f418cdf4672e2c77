/*
 * Builds the navigation column and paints its background and divider lines itself. The constructor
 * lays out three parts: a header with the app icon and names, a scrolling list with one
 * SidebarEntry per item of SidebarItem::all() in that order, and a footer with the connectivity
 * indicator. Each entry's click is re-emitted as itemSelected with its route. setCurrentRoute only
 * moves the selection mark. retranslate matches entries to items by index, relying on
 * SidebarItem::all() keeping its order.
 */
#include "sidebar.h"

#include "core/i18n/i18n.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/theme.h"
#include "shared/widgets/network_status_indicator.h"
#include "sidebar_entry.h"
#include "sidebar_item.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QPixmap appIcon(qreal dpr)
{
    const QPixmap source(QStringLiteral(":/assets/icon/icon.png"));
    // Sized in device pixels: at a ratio of 2 the pixmap is 96×96 with a corner radius of 20.
    // setDevicePixelRatio at the end lets it lay out as 48×48.
    const QSize size = QSize(48, 48) * dpr;
    QPixmap rounded(size);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The clip rounds the corners of both the image and the fallback box.
    clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 10 * dpr, 10 * dpr);
    p.setClipPath(clip);
    if (!source.isNull()) {
        p.drawPixmap(rounded.rect(), source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    } else {
        // No image: a tinted box with a radar glyph.
        QColor tint = Theme::current().primary;
        tint.setAlphaF(0.1f);
        p.fillRect(rounded.rect(), tint);
        // A 24 px glyph at offset 12 in the 48 px box is centred; the empty source rect means the
        // whole pixmap.
        p.drawPixmap(QRectF(12 * dpr, 12 * dpr, 24 * dpr, 24 * dpr),
                     AppIcons::pixmap(AppIcon::Radar, Theme::current().primary, 24, dpr), QRectF());
    }
    p.end();
    rounded.setDevicePixelRatio(dpr);
    return rounded;
}

} // namespace

Sidebar::Sidebar(const QString &currentRoute, ConnectivityController *connectivity, QWidget *parent)
    : QWidget(parent), m_currentRoute(currentRoute), m_subtitle(new QLabel(this))
{
    setObjectName(QStringLiteral("sidebar"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    // The 1 px right margin leaves the last column free for the border painted in paintEvent.
    layout->setContentsMargins(0, 0, 1, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    m_header = header;
    header->setFixedHeight(96);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 0, 24, 0);
    headerRow->setSpacing(12);
    auto *icon = new QLabel(header);
    icon->setFixedSize(48, 48);
    icon->setPixmap(appIcon(devicePixelRatioF()));
    headerRow->addWidget(icon);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    names->addStretch(1);
    auto *product = new QLabel(QStringLiteral("Lanorix"), header);
    product->setFont(OrvixStyle::font(16, 600));
    names->addWidget(product);
    m_subtitle->setParent(header);
    m_subtitle->setObjectName(QStringLiteral("sidebarSubtitle"));
    QColor faded = Theme::current().onSurface;
    faded.setAlphaF(0.7f);
    OrvixStyle::apply(m_subtitle, OrvixStyle::font(12, 400), faded);
    names->addWidget(m_subtitle);
    names->addStretch(1);
    headerRow->addLayout(names, 1);
    layout->addWidget(header);
    // Room for a divider line, painted below: a widget for it would reach the accessibility tree as
    // an unnamed frame that says nothing.
    layout->addSpacing(kDivider);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget(scroll);
    list->setObjectName(QStringLiteral("sidebarList"));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 12, 0, 12);
    listLayout->setSpacing(4);
    for (const SidebarItem &item : SidebarItem::all()) {
        auto *entry = new SidebarEntry(item, I18n::t(item.labelKey), list);
        // Only the entry for the current route starts selected; none is if the route has no entry.
        entry->setSelected(item.route == m_currentRoute);
        connect(entry, &SidebarEntry::clicked, this,
                [this, route = item.route] { emit itemSelected(route); });
        listLayout->addWidget(entry);
        m_entries << entry;
    }
    listLayout->addStretch(1);
    scroll->setWidget(list);
    layout->addWidget(scroll, 1);
    layout->addSpacing(kDivider);

    auto *footer = new QWidget(this);
    m_footer = footer;
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 16, 16, 16);
    footerLayout->addWidget(new NetworkStatusIndicator(connectivity, footer));
    layout->addWidget(footer);
    retranslate();
}

SidebarEntry *Sidebar::entry(const QString &route) const
{
    for (SidebarEntry *e : m_entries) {
        if (e->route() == route)
            return e;
    }
    return nullptr;
}

void Sidebar::setCurrentRoute(const QString &route)
{
    m_currentRoute = route;
    for (SidebarEntry *e : m_entries)
        e->setSelected(e->route() == route);
}

void Sidebar::retranslate()
{
    m_subtitle->setText(I18n::t(QStringLiteral("sidebarNetworkMonitor")));
    const QList<SidebarItem> items = SidebarItem::all();
    // Both sizes bound the loop, so lists of different lengths never index past either one.
    for (int i = 0; i < items.size() && i < m_entries.size(); ++i) {
        m_entries[i]->setText(I18n::t(items[i].labelKey));
        m_entries[i]->setAccessibleName(m_entries[i]->text());
        // New text can change the entry's size hint, so the layout is told to ask again.
        m_entries[i]->updateGeometry();
    }
}

void Sidebar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Theme::current().surface);
    QColor border = Theme::current().outlineVariant;
    border.setAlphaF(0.2f);
    // The border takes the last pixel column, the one the right margin keeps free.
    p.fillRect(QRect(width() - 1, 0, 1, height()), border);
    const int lineWidth = width() - 1;
    // Lands in the 1 px spacing after the header: a header 96 px tall at y 0 has bottom() 95, so
    // the line is at y 96.
    p.fillRect(QRect(0, m_header->geometry().bottom() + 1, lineWidth, kDivider),
               Theme::current().outlineVariant);
    // The line just above the footer falls into the spacing added before it.
    p.fillRect(QRect(0, m_footer->geometry().top() - kDivider, lineWidth, kDivider),
               Theme::current().outlineVariant);
}
