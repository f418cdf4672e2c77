#pragma once

#include <QWidget>

// A reserved place for an advertisement banner. Nothing loads one, so it takes no space and draws
// nothing.
class BannerAdWidget : public QWidget
{
    Q_OBJECT
public:
    explicit BannerAdWidget(QWidget *parent = nullptr);

    bool isLoaded() const { return m_loaded; }
    QSize sizeHint() const override { return {0, 0}; }

private:
    bool m_loaded = false;
};
