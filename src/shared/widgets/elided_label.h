#pragma once

#include <QWidget>

// Word-wrapped text cut with an ellipsis after a maximum number of lines (0 = no limit). text()
// keeps the whole text; only the drawing is cut.
class ElidedLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, int maxLines = 1, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    int maxLines() const { return m_maxLines; }
    void setAlignment(Qt::Alignment alignment);
    void setUnderline(bool underline);
    // True when the last layout had to cut the text.
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Laid
    {
        QStringList lines;
        bool elided = false;
    };
    Laid layoutFor(int width) const;

    QString m_text;
    int m_maxLines;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
};
