#pragma once

#include "shared/styles/app_icons.h"

#include <QColor>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariantMap>

#include <optional>

// One line of a history card: an icon and a grey label on the left, the value on the right.
struct HistoryInfoRow
{
    QString label;
    QString value;
    AppIcon icon = AppIcon::InfoOutline;
    std::optional<QColor> valueColor;
};

// What a record card shows: the title, its rows and, for a scan, the addresses as chips.
struct HistoryCardContent
{
    QString title;
    QList<HistoryInfoRow> rows;
    bool hasAddresses = false;
    QStringList addresses;
};

namespace SpeedHistoryCard {
// Titled with the test's date; ping, download and upload, as the row's cells of a
// SpeedTestTableModel read.
HistoryCardContent content(const QModelIndex &row);
} // namespace SpeedHistoryCard

namespace ScanHistoryCard {
// Titled with the scan's date; the number of devices, then every address found (a row of a
// ScanTableModel).
HistoryCardContent content(const QModelIndex &row);
} // namespace ScanHistoryCard

// A record card of the narrow layout, painted rather than built from widgets so that a history of
// any length costs only the cards on screen: a rounded card in the theme's card colour with a
// small icon and the bold title, a divider, the rows and the address chips (wrapped).
class HistoryCard
{
public:
    static constexpr int kPadding = 16;
    static constexpr int kSpaceBelow = 12;
    static constexpr int kRadius = 12;

    // What a screen reader says for a card: "title: label value, label value, caption addresses".
    static QString spokenText(const HistoryCardContent &content);
    // The height of a card (its space below included) at a width.
    static int height(const HistoryCardContent &content, int width);
    static void paint(QPainter &painter, const QRect &rect, const HistoryCardContent &content, bool focused,
                      bool hovered);
};

// Paints the rows of a history table model as speed or scan cards.
class HistoryCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum class Kind { Speed, Scan };

    explicit HistoryCardDelegate(Kind kind, QObject *parent = nullptr);

    HistoryCardContent contentOf(const QModelIndex &index) const;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    Kind m_kind;
};
