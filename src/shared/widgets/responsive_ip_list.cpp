/*
 * Computes and paints a single row of address chips inside a cell rectangle, without any widgets.
 * layout() measures each trimmed address, asks fittingChipCount how many leading chips fit beside
 * a reserved overflow chip, and places them left to right, vertically centred. Any remaining
 * addresses are folded into a "+N" chip. paint() recomputes the layout and draws each chip with
 * BoxDecoration. overflowTooltip() lists the folded addresses.
 */
#include "responsive_ip_list.h"

#include "core/history/ip_chip_fit.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/widgets/orvix_decoration.h"

#include <QFontMetrics>
#include <QPainter>

QFont ResponsiveIpList::chipFont()
{
    return OrvixStyle::font(kFontPixels, QFont::Normal);
}

QFont ResponsiveIpList::overflowFont()
{
    return OrvixStyle::font(kFontPixels, QFont::Bold);
}

ResponsiveIpList::Layout ResponsiveIpList::layout(const QStringList &addresses, const QRect &area)
{
    Layout out;
    if (addresses.isEmpty())
        return out;
    // Metrics made once per cell: a grid row is laid out on every paint.
    static const QFont font = chipFont();
    static const QFont bold = overflowFont();
    const QFontMetrics metrics(font);
    const QFontMetrics boldMetrics(bold);
    // Each chip's width is its text width plus kHorizontalPadding on both sides and 2 px more. An
    // 80 px address gives an 98 px chip.
    const int padding = 2 * kHorizontalPadding + 2;
    QList<int> widths;
    widths.reserve(addresses.size());
    for (const QString &address : addresses)
        widths << metrics.horizontalAdvance(address.trimmed()) + padding;
    // Room is kept for the widest expected overflow label, "+99", when deciding how many chips
    // fit.
    const int reserve = boldMetrics.horizontalAdvance(QStringLiteral("+99")) + padding;
    const int shown = fittingChipCount(widths, reserve, area.width());
    const int height = metrics.height() + 2 * kVerticalPadding;
    // The chips are centred vertically, so a 40 px area with 22 px chips starts them 9 px below
    // the area's top.
    const int top = area.top() + (area.height() - height) / 2;
    int x = area.left();
    for (int i = 0; i < shown; ++i) {
        out.chips << QRect(x, top, widths[i], height);
        x += widths[i] + kChipGap;
    }
    // The overflow chip is sized to its real label, for example "+3", not to the reserved "+99".
    if (shown < addresses.size()) {
        out.hidden = addresses.mid(shown);
        const QString text = QStringLiteral("+%1").arg(out.hidden.size());
        out.overflow = QRect(x, top, boldMetrics.horizontalAdvance(text) + padding, height);
    }
    return out;
}

QString ResponsiveIpList::overflowTooltip(const Layout &layout)
{
    QStringList lines;
    for (const QString &address : layout.hidden)
        lines << address.trimmed();
    return lines.join(QLatin1Char('\n'));
}

void ResponsiveIpList::paint(QPainter &painter, const QStringList &addresses, const QRect &area)
{
    // The layout is recomputed on every paint, so the chips always match the current area.
    const Layout chips = layout(addresses, area);
    const BoxDecoration look{SurfaceColors::card(), SurfaceColors::border(), 1, 4};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The clip keeps any chip that runs past the area from drawing into neighbouring cells.
    painter.setClipRect(area);
    auto draw = [&](const QRect &rect, const QString &text, const QFont &font) {
        // Each chip's rectangle is shrunk by half a pixel on every side before BoxDecoration
        // applies its own border inset.
        look.paint(painter, QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.setFont(font);
        painter.setPen(SurfaceColors::text());
        painter.drawText(rect, Qt::AlignCenter, text);
    };
    // Chip i belongs to address i, because the shown chips are the leading addresses in order.
    for (int i = 0; i < chips.chips.size(); ++i)
        draw(chips.chips[i], addresses[i].trimmed(), chipFont());
    if (!chips.overflow.isNull())
        draw(chips.overflow, QStringLiteral("+%1").arg(chips.hidden.size()), overflowFont());
    painter.restore();
}
