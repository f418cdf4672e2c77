#pragma once

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QWidget>

class QLabel;
class QPainter;

// The look of one card; themed() gives the values the screens use in the theme in force.
struct AppCardShellStyle
{
    QColor backgroundColor = Qt::white;
    QColor borderColor = QColor(0xFFE4E4E7);
    QColor headerColor = QColor(0xFF09090B);
    int padding = 24;
    int spacing = 16;
    qreal borderRadius = 12;
    QColor shadowColor = QColor::fromRgba(0x14000000);
    qreal shadowBlur = 12;
    QPointF shadowOffset = {0, 4};

    static AppCardShellStyle themed();
};

// A card: fill, 1 px border, rounded corners and a soft shadow around a header and a body. The
// shadow is drawn inside the widget's own margins so it never spills onto neighbours.
class AppCardShell : public QWidget
{
    Q_OBJECT
public:
    // A text header is drawn in subtitle1 at weight 500 in the header colour.
    AppCardShell(const QString &header, QWidget *child,
                 const AppCardShellStyle &style = AppCardShellStyle::themed(), QWidget *parent = nullptr);
    AppCardShell(QWidget *header, QWidget *child,
                 const AppCardShellStyle &style = AppCardShellStyle::themed(), QWidget *parent = nullptr);

    const AppCardShellStyle &cardStyle() const { return m_style; }
    QWidget *header() const { return m_header; }
    QWidget *child() const { return m_child; }
    QRect cardRect() const;
    // The room around the card kept for its shadow.
    QMargins shadowMargins() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void paintBackground(QPainter &p) const;

    AppCardShellStyle m_style;
    QWidget *m_header;
    QWidget *m_child;
    // The shadow and the box at the current size; the style never changes.
    QPixmap m_background;
};
