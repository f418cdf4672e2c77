/*
 * Lays out and paints the history list's cards without child widgets: the content functions turn a
 * speed-test or scan row into a title, icon rows and optional address chips, HistoryCard::height
 * measures that content for a width and HistoryCard::paint draws it. height and paint walk the
 * same vertical order (padding, title, divider, rows, caption, chip lines, space below), so a
 * change to one must be made in the other. HistoryCardDelegate picks the content function by its
 * kind and serves both to a view.
 */
#include "history_card.h"
#include "history_icons.h"

#include "core/dashboard/latency_panel_rules.h"
#include "core/history/history_table_model.h"
#include "core/history/ip_chip_fit.h"
#include "core/history/scan_table_model.h"
#include "core/history/speed_test_table_model.h"
#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/semantic_colors.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/orvix_decoration.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QPainter>

namespace {

// Pixel sizes: the icon square and the gap after it, the divider band, and the gaps below each row
// and around the address caption.
constexpr int kIcon = 16;
constexpr int kIconGap = 8;
constexpr int kDividerHeight = 24;
constexpr int kRowGap = 8;
constexpr int kCaptionGap = 8;
// Inner padding of an address chip.
constexpr int kChipPadX = 8;
constexpr int kChipPadY = 4;

QFont titleFont()
{
    QFont font = OrvixStyle::text();
    font.setBold(true);
    return font;
}

QFont valueFont()
{
    QFont font = OrvixStyle::text();
    font.setWeight(QFont::DemiBold);
    return font;
}

// A line is at least as tall as an icon.
int lineHeight(const QFont &font)
{
    return std::max(kIcon, QFontMetrics(font).height());
}

int chipHeight()
{
    return QFontMetrics(OrvixStyle::subtitle1()).height() + 2 * kChipPadY;
}

QList<int> chipWidths(const QStringList &addresses)
{
    const QFontMetrics metrics(OrvixStyle::subtitle1());
    QList<int> widths;
    widths.reserve(addresses.size());
    for (const QString &address : addresses)
        widths << metrics.horizontalAdvance(address) + 2 * kChipPadX + 2;
    return widths;
}

// A row whose label and value do not fit side by side puts its value on a line of its own, under
// the label.
bool valueBelowLabel(const HistoryInfoRow &row, int innerWidth)
{
    const int label = kIcon + kIconGap + QFontMetrics(OrvixStyle::text()).horizontalAdvance(row.label);
    const int value = QFontMetrics(valueFont()).horizontalAdvance(row.value);
    // The label (icon, gap, text), two gaps and the value must fit: with 300 px inside, a 124 px
    // label and a 150 px value need 290 and share the line; a 170 px value needs 310 and moves
    // below.
    return label + 2 * kIconGap + value > innerWidth;
}

int rowHeight(const HistoryInfoRow &row, int innerWidth)
{
    const int line = lineHeight(OrvixStyle::text());
    // A value below its label doubles the row's height.
    return valueBelowLabel(row, innerWidth) ? 2 * line : line;
}

QString caption()
{
    return QStringLiteral("IPs Encontrados:");
}

} // namespace

namespace SpeedHistoryCard {

namespace {

// A card row: the table's column it shows, its label, icon and value colour.
struct CardRow
{
    int column;
    const char *label;
    AppIcon icon;
    // No colour leaves the value in the normal text colour.
    std::optional<QRgb> color;
};

const CardRow kSpeedRows[] = {
    {SpeedTestTableModel::Ping, "Ping", AppIcon::NetworkCheck, std::nullopt},
    {SpeedTestTableModel::Download, "Download", AppIcon::FileDownload, SemanticColors::download},
    {SpeedTestTableModel::Upload, "Upload", AppIcon::FileUpload, SemanticColors::upload},
};

// Beside the latency rows (idle, jitter, while downloading, while uploading), in that order.
const AppIcon kLatencyIcons[] = {AppIcon::NetworkCheck, AppIcon::ShowChart, AppIcon::FileDownload,
                                 AppIcon::FileUpload};

const NetworkStat *recordOf(const QModelIndex &row)
{
    // The record is reached only when the row's model is a SpeedTestTableModel; any other model
    // gives null.
    const auto *model = qobject_cast<const SpeedTestTableModel *>(row.model());
    return model ? model->recordAt(row.row()) : nullptr;
}

} // namespace

HistoryCardContent content(const QModelIndex &row)
{
    HistoryCardContent card;
    // The title is the date column's display text; the speed rows follow in ping, download, upload
    // order.
    card.title = row.siblingAtColumn(SpeedTestTableModel::Date).data().toString();
    for (const CardRow &shown : kSpeedRows)
        card.rows << HistoryInfoRow{QString::fromLatin1(shown.label),
                                    row.siblingAtColumn(shown.column).data().toString(), shown.icon,
                                    shown.color ? std::optional<QColor>(QColor(*shown.color)) : std::nullopt};
    // The latency figures as the speed panel words them; a test stored before they were measured
    // has none, so its card has no such rows rather than rows of zeros.
    const NetworkStat *stat = recordOf(row);
    if (!stat || !stat->latency)
        return card;
    const QList<LatencyPanelRules::Row> latency = LatencyPanelRules::rows(*stat->latency);
    for (qsizetype i = 0; i < latency.size(); ++i)
        card.rows << HistoryInfoRow{latency[i].label, latency[i].value, kLatencyIcons[i % 4], std::nullopt};
    // The grade row closes the latency rows.
    card.rows << HistoryInfoRow{I18n::t(QStringLiteral("latencyGrade")),
                                LatencyPanelRules::gradeLabel(*stat->latency), AppIcon::Speed, std::nullopt};
    return card;
}

} // namespace SpeedHistoryCard

namespace ScanHistoryCard {

HistoryCardContent content(const QModelIndex &row)
{
    HistoryCardContent card;
    card.title = row.siblingAtColumn(ScanTableModel::Date).data().toString();
    // A scan card has one row, the device count, then its addresses as chips.
    card.rows = {{QStringLiteral("Dispositivos"),
                  row.siblingAtColumn(ScanTableModel::Count).data().toString(), AppIcon::Devices,
                  std::nullopt}};
    card.hasAddresses = true;
    // The raw value role gives the address list itself rather than its display text.
    card.addresses =
        row.siblingAtColumn(ScanTableModel::Ips).data(HistoryTableModel::RawValueRole).toStringList();
    return card;
}

} // namespace ScanHistoryCard

QString HistoryCard::spokenText(const HistoryCardContent &content)
{
    // Reads as the title, a colon, then "label value" for each row and the caption with the
    // addresses joined by comma and space, all separated by commas.
    QStringList parts;
    for (const HistoryInfoRow &row : content.rows)
        parts << row.label + QLatin1Char(' ') + row.value;
    if (content.hasAddresses)
        parts << caption() + QLatin1Char(' ') + content.addresses.join(QStringLiteral(", "));
    return content.title + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

int HistoryCard::height(const HistoryCardContent &content, int width)
{
    // Starts with both paddings, the title line and the 24 px divider band; each row then adds its
    // height and the row gap.
    int h = 2 * kPadding + lineHeight(titleFont()) + kDividerHeight;
    for (const HistoryInfoRow &row : content.rows)
        h += rowHeight(row, width - 2 * kPadding) + kRowGap;
    if (content.hasAddresses) {
        h += kCaptionGap + QFontMetrics(OrvixStyle::subtitle1()).height() + kCaptionGap;
        const ChipWrap wrap = wrapChips(chipWidths(content.addresses), width - 2 * kPadding, kChipGap);
        // n chip lines take n chip heights and n-1 gaps: 3 lines give 3 chip heights plus 2
        // kChipGap.
        h += wrap.lines * chipHeight() + std::max(0, wrap.lines - 1) * kChipGap;
    }
    // kSpaceBelow is the blank gap between cards; paint leaves it outside the card's box.
    return h + kSpaceBelow;
}

void HistoryCard::paint(QPainter &painter, const QRect &rect, const HistoryCardContent &content, bool focused,
                        bool hovered)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The bottom kSpaceBelow pixels stay empty, matching height.
    const QRect card = rect.adjusted(0, 0, 0, -kSpaceBelow);
    const ColorScheme &scheme = Theme::current();
    QColor fill = SurfaceColors::card();
    // Hover lightens the fill (factor 112) on a dark theme and darkens it (factor 103) on a light
    // one; focus draws a 2 px primary border instead of 1 px.
    if (hovered)
        fill = Theme::isDark() ? fill.lighter(112) : fill.darker(103);
    BoxDecoration{fill, focused ? scheme.primary : SurfaceColors::border(), focused ? 2.0 : 1.0,
                  qreal(kRadius)}
        .paint(painter, QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5));

    const QRect inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    int y = inner.top();
    // Title.
    const int titleHeight = lineHeight(titleFont());
    painter.setFont(AppIcons::font(kIcon));
    painter.setPen(scheme.primary);
    painter.drawText(QRect(inner.left(), y, kIcon, titleHeight), Qt::AlignCenter,
                     QString(AppIcons::glyph(HistoryIcons::date)));
    painter.setFont(titleFont());
    painter.setPen(SurfaceColors::text());
    const QRect titleRect(inner.left() + kIcon + kIconGap, y, inner.width() - kIcon - kIconGap, titleHeight);
    painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(titleFont()).elidedText(content.title, Qt::ElideRight, titleRect.width()));
    y += titleHeight;
    // Divider in the middle of its 24 px.
    painter.setPen(QPen(SurfaceColors::border(), 1));
    // The half pixel puts the 1 px line on a pixel centre, in the middle of its band.
    painter.drawLine(QPointF(inner.left(), y + kDividerHeight / 2 + 0.5),
                     QPointF(inner.right(), y + kDividerHeight / 2 + 0.5));
    y += kDividerHeight;
    // Rows.
    const int line = lineHeight(OrvixStyle::text());
    const QColor grey = SurfaceColors::secondaryText();
    for (const HistoryInfoRow &row : content.rows) {
        painter.setFont(AppIcons::font(kIcon));
        painter.setPen(grey);
        painter.drawText(QRect(inner.left(), y, kIcon, line), Qt::AlignCenter,
                         QString(AppIcons::glyph(row.icon)));
        painter.setFont(OrvixStyle::text());
        const int labelLeft = inner.left() + kIcon + kIconGap;
        // The label may reach the inner right edge; the value shares its line right-aligned only
        // when valueBelowLabel found room for both, so they do not overlap.
        const QRect labelRect(labelLeft, y, inner.right() + 1 - labelLeft, line);
        painter.drawText(
            labelRect, Qt::AlignLeft | Qt::AlignVCenter,
            QFontMetrics(OrvixStyle::text()).elidedText(row.label, Qt::ElideRight, labelRect.width()));
        // The value moves one line down when it does not fit beside the label, matching rowHeight.
        const int valueTop = valueBelowLabel(row, inner.width()) ? y + line : y;
        painter.setFont(valueFont());
        painter.setPen(row.valueColor.value_or(SurfaceColors::text()));
        painter.drawText(QRect(inner.left(), valueTop, inner.width(), line),
                         Qt::AlignRight | Qt::AlignVCenter,
                         QFontMetrics(valueFont()).elidedText(row.value, Qt::ElideRight, inner.width()));
        // Advances by the same amount height counted for this row.
        y += rowHeight(row, inner.width()) + kRowGap;
    }
    if (content.hasAddresses) {
        y += kCaptionGap;
        painter.setFont(OrvixStyle::subtitle1());
        painter.setPen(grey);
        const int captionHeight = QFontMetrics(OrvixStyle::subtitle1()).height();
        painter.drawText(QRect(inner.left(), y, inner.width(), captionHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, caption());
        y += captionHeight + kCaptionGap;
        const QList<int> widths = chipWidths(content.addresses);
        const ChipWrap wrap = wrapChips(widths, inner.width(), kChipGap);
        QColor chipFill = SurfaceColors::border();
        chipFill.setAlphaF(0.1f);
        QColor chipBorder = SurfaceColors::border();
        chipBorder.setAlphaF(0.5f);
        const BoxDecoration chip{chipFill, chipBorder, 1, 4};
        const int h = chipHeight();
        painter.setPen(SurfaceColors::text());
        for (int i = 0; i < content.addresses.size(); ++i) {
            // wrapChips gives each chip its x offset and line index; a chip's top is that index
            // times the chip height plus the gap, and its width is capped at the inner width.
            const QRect chipRect(inner.left() + wrap.x[i], y + wrap.line[i] * (h + kChipGap),
                                 std::min(widths[i], inner.width()), h);
            chip.paint(painter, QRectF(chipRect).adjusted(0.5, 0.5, -0.5, -0.5));
            painter.setPen(SurfaceColors::text());
            painter.drawText(chipRect, Qt::AlignCenter, content.addresses[i]);
        }
    }
    // Restores the state saved on entry, so the view's painter is left as it was.
    painter.restore();
}

HistoryCardDelegate::HistoryCardDelegate(Kind kind, QObject *parent)
    : QStyledItemDelegate(parent), m_kind(kind)
{
}

HistoryCardContent HistoryCardDelegate::contentOf(const QModelIndex &index) const
{
    return m_kind == Kind::Speed ? SpeedHistoryCard::content(index) : ScanHistoryCard::content(index);
}

void HistoryCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                const QModelIndex &index) const
{
    // Focus is drawn only when the item has focus and its view itself has keyboard focus.
    const bool focused =
        option.state.testFlag(QStyle::State_HasFocus) && option.widget && option.widget->hasFocus();
    HistoryCard::paint(*painter, option.rect, contentOf(index), focused,
                       option.state.testFlag(QStyle::State_MouseOver));
}

QSize HistoryCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    int width = option.rect.width();
    // Heights are measured against the viewport's width when the option comes from an item view,
    // never below 200 px.
    if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
        width = view->viewport()->width();
    width = std::max(width, 200);
    return {width, HistoryCard::height(contentOf(index), width)};
}
