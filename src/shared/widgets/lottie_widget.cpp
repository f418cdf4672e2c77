/*
 * Loads a Lottie JSON file once. While the widget is shown, a timer at the animation's frame rate
 * picks the current frame from the elapsed time and repaints only when that frame changes.
 * paintEvent renders the frame with rlottie into a cached image at device-pixel resolution and
 * draws it centred.
 */
#include "lottie_widget.h"

#include "shared/styles/theme.h"

#include <QDebug>
#include <QFile>
#include <QPainter>
#include <rlottie.h>

LottieWidget::LottieWidget(const QString &resourcePath, QWidget *parent) : QWidget(parent)
{
    QFile file(resourcePath);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray json = file.readAll();
        m_animation = rlottie::Animation::loadFromData(json.toStdString(), resourcePath.toStdString());
    }
    if (!m_animation)
        qDebug() << "Animation load error: " << resourcePath;
    connect(&m_timer, &QTimer::timeout, this, &LottieWidget::advance);
    // A zero or negative frame rate leaves QTimer's default interval of 0.
    if (m_animation && m_animation->frameRate() > 0)
        m_timer.setInterval(int(1000.0 / m_animation->frameRate()));
}

LottieWidget::~LottieWidget() = default;

size_t LottieWidget::frameCount() const
{
    return m_animation ? m_animation->totalFrame() : 0;
}

QSize LottieWidget::sizeHint() const
{
    if (!m_animation)
        return {0, 0};
    size_t w = 0, h = 0;
    m_animation->size(w, h);
    return {int(w), int(h)};
}

void LottieWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Plays only with animations enabled and more than one frame; otherwise m_frame stays 0 and
    // only that frame is drawn. Each show restarts the clock, so the loop begins again from frame
    // 0.
    if (m_animation && Theme::animationsEnabled() && m_animation->totalFrame() > 1) {
        m_clock.start();
        m_timer.start();
    }
}

void LottieWidget::hideEvent(QHideEvent *event)
{
    // Stopping on hide means a hidden widget triggers no frame updates.
    m_timer.stop();
    QWidget::hideEvent(event);
}

void LottieWidget::advance()
{
    // Frames follow the clock, so a busy event loop skips frames instead of slowing down.
    const double seconds = m_clock.elapsed() / 1000.0;
    // Example: at 30 fps with 60 frames, 2.5 s elapsed gives frame 75 % 60 = 15.
    m_frame = size_t(seconds * m_animation->frameRate()) % m_animation->totalFrame();
    if (m_frame != m_imageFrame)
        update();
}

void LottieWidget::paintEvent(QPaintEvent *)
{
    if (!m_animation)
        return;
    size_t aw = 0, ah = 0;
    m_animation->size(aw, ah);
    if (aw == 0 || ah == 0)
        return;
    // A uniform scale keeps the aspect ratio. For example, a 100×50 animation in a 300×300 widget
    // gives min(3, 6) = 3, so it is drawn at 300×150.
    const qreal scale = std::min(width() / qreal(aw), height() / qreal(ah));
    const QSize target(int(aw * scale), int(ah * scale));
    if (target.isEmpty())
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = target * dpr;
    // The image is rendered again only when its pixel size or the frame has changed; otherwise the
    // cached image is drawn as it is.
    if (m_image.size() != pixels || m_imageFrame != m_frame) {
        if (m_image.size() != pixels)
            m_image = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(Qt::transparent);
        // rlottie draws straight into the image's pixel buffer, using bytesPerLine as the row
        // stride.
        rlottie::Surface surface(reinterpret_cast<uint32_t *>(m_image.bits()), size_t(pixels.width()),
                                 size_t(pixels.height()), size_t(m_image.bytesPerLine()));
        m_animation->renderSync(m_frame, surface);
        // With the device pixel ratio set, drawImage paints the image at its logical size target.
        m_image.setDevicePixelRatio(dpr);
        m_imageFrame = m_frame;
    }
    QPainter p(this);
    p.drawImage(QPointF((width() - target.width()) / 2.0, (height() - target.height()) / 2.0), m_image);
}
