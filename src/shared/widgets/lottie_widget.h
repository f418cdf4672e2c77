#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace rlottie {
class Animation;
}

// Plays a packaged vector animation (Lottie JSON, drawn by rlottie) centred in the widget, keeping
// its aspect ratio, in a loop while the widget is shown. With animations switched off it shows the
// first frame.
class LottieWidget : public QWidget
{
    Q_OBJECT
public:
    explicit LottieWidget(const QString &resourcePath, QWidget *parent = nullptr);
    ~LottieWidget() override;

    bool isLoaded() const { return m_animation != nullptr; }
    size_t frameCount() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void advance();

    std::unique_ptr<rlottie::Animation> m_animation;
    QTimer m_timer;
    QElapsedTimer m_clock;
    size_t m_frame = 0;
    QImage m_image;
    size_t m_imageFrame = size_t(-1);
};
