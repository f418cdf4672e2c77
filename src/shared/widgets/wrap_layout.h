#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows from the start edge, `spacing` apart in both directions, starting a
// new row when the next item would pass the right edge. Items keep their own width (the owner
// sizes them, e.g. to a card width); a row is as tall as its tallest item and items stand at its top.
class WrapLayout : public QLayout
{
    Q_OBJECT
public:
    explicit WrapLayout(QWidget *parent = nullptr, int spacing = 12);
    ~WrapLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int spacing() const;
    void setSpacing(int spacing);

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    int place(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_spacing;
};
