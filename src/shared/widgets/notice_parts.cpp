/*
 * Builds the two pieces both notices put into their panel layout: a title row of icon, title and
 * close button, and a white two-line message. Each function parents its widgets to the widget that
 * owns the layout and appends to that layout, so the order of calls sets the order on screen.
 */
#include "notice_parts.h"

#include "core/i18n/i18n.h"
#include "elided_label.h"
#include "icon_button.h"
#include "shared/styles/orvix_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace NoticeParts {

IconButton *addTitleRow(QVBoxLayout *layout, AppIcon icon, const QString &title, const QFont &titleFont)
{
    // The layout must already be installed on a widget, because the new labels and the icon's
    // pixel ratio come from that widget.
    QWidget *parent = layout->parentWidget();
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto *iconLabel = new QLabel(parent);
    // The pixmap is rendered at the widget's device pixel ratio so the 20 px icon stays sharp on
    // high-DPI screens.
    iconLabel->setPixmap(AppIcons::pixmap(icon, Qt::white, 20, parent->devicePixelRatioF()));
    iconLabel->setFixedSize(20, 20);
    row->addWidget(iconLabel);
    row->addSpacing(4);
    auto *titleLabel = new QLabel(title, parent);
    titleLabel->setObjectName(QStringLiteral("noticeTitle"));
    OrvixStyle::apply(titleLabel, titleFont, QColor(Qt::white));
    // A stretch factor of 1 lets the title take all spare width, which pushes the close button to
    // the right edge.
    row->addWidget(titleLabel, 1);
    row->addSpacing(8);
    auto *close = new IconButton(AppIcon::Close, 20, 24, parent);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setColor(QColor(Qt::white));
    // Named in the interface's language, like every other icon button.
    close->setToolTip(I18n::t(QStringLiteral("close")));
    // Screen readers get the same translated word as the tooltip.
    close->setAccessibleName(close->toolTip());
    row->addWidget(close);
    layout->addLayout(row);
    // The button is returned unconnected, so each notice decides what a click does.
    return close;
}

void addMessage(QVBoxLayout *layout, const QString &message, const QFont &font, const QString &objectName)
{
    auto *label = new ElidedLabel(message, 2, layout->parentWidget());
    label->setObjectName(objectName);
    label->setFont(font);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(p);
    // The spacing comes before the label, so it separates the message from whatever was added
    // above it.
    layout->addSpacing(8);
    layout->addWidget(label);
}

} // namespace NoticeParts
