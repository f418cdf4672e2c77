/*
 * Builds a first-run walkthrough. slides() lists the slides, each becomes a page in an
 * OnboardingPager, and a PageIndicator follows the pager's fractional position. The pager's
 * currentChanged drives onPageChanged, which records the index. On the last slide it swaps Skip
 * for a spacer and relabels Next as Get Started. Next, Skip and the arrow keys act through the
 * pager. Completing, by Skip or by Next on the last slide, happens once: it starts a settings
 * write that is not awaited and emits completed().
 */
#include "onboarding_page.h"
#include "shared/styles/semantic_colors.h"

#include "core/i18n/i18n.h"
#include "core/settings/app_settings_controller.h"
#include "onboarding_pager.h"
#include "page_indicator.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A failed write only means the onboarding shows again next time: logged, never shown.
QCoro::Task<> recordCompletion(AppSettingsController *settings)
{
    // Only exceptions deriving from std::exception are caught and logged here.
    try {
        co_await settings->completeOnboarding();
    } catch (const std::exception &e) {
        qDebug() << "Onboarding Error: " << e.what();
    }
}

} // namespace

// Each slide has either an image asset or a named icon: slide 1 has an image and no icon, slides 2
// and 3 the reverse. The keys look up the translated title and description.
QList<OnboardingPage::Slide> OnboardingPage::slides()
{
    return {
        {QStringLiteral("slide_1"), QStringLiteral("onboardingSlide1Title"),
         QStringLiteral("onboardingSlide1Description"), QStringLiteral(":/assets/icon/icon.png"), QString()},
        {QStringLiteral("slide_2"), QStringLiteral("onboardingSlide2Title"),
         QStringLiteral("onboardingSlide2Description"), QString(), QStringLiteral("wifi")},
        {QStringLiteral("slide_3"), QStringLiteral("onboardingSlide3Title"),
         QStringLiteral("onboardingSlide3Description"), QString(), QStringLiteral("speed")},
    };
}

OnboardingPage::OnboardingPage(AppSettingsController *settings, QWidget *parent)
    : QWidget(parent), m_settings(settings), m_slides(slides()), m_pager(new OnboardingPager(this)),
      m_indicator(new PageIndicator(int(m_slides.size()), this)), m_skip(new QPushButton(this)),
      m_skipSpacer(new QWidget(this)), m_next(new QPushButton(this))
{
    setObjectName(QStringLiteral("onboardingPage"));
    setAutoFillBackground(true);
    // Strong focus lets the page receive the arrow keys handled in keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const Slide &slide : m_slides)
        m_pager->addPage(buildSlide(slide));
    layout->addWidget(m_pager, 1);
    layout->addWidget(m_indicator, 0, Qt::AlignHCenter);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 24, 24, 24);
    m_skip->setObjectName(QStringLiteral("onboardingSkip"));
    m_skip->setText(I18n::t(QStringLiteral("onboardingSkip")));
    m_skip->setFont(OrvixStyle::text());
    m_skip->setCursor(Qt::PointingHandCursor);
    m_skip->setStyleSheet(QStringLiteral("QPushButton { color: #71717A; }"));
    // The spacer takes the place of Skip on the last slide, when Skip is hidden.
    m_skipSpacer->setFixedWidth(60);
    buttons->addWidget(m_skip);
    buttons->addWidget(m_skipSpacer);
    buttons->addStretch(1);
    m_next->setObjectName(QStringLiteral("onboardingNext"));
    m_next->setFont(OrvixStyle::font(16, 700));
    m_next->setCursor(Qt::PointingHandCursor);
    // The hover, pressed and focus shades derive from the brand colour: 110 and 160 percent
    // lighter, 115 percent darker.
    const QColor brand(SemanticColors::brand);
    m_next->setStyleSheet(
        QStringLiteral(
            "QPushButton { background: %1; color: white; border-radius: 10px; padding: 12px 32px; }"
            "QPushButton:hover { background: %2; }"
            "QPushButton:pressed { background: %3; }"
            "QPushButton:focus { border: 2px solid %4; }")
            .arg(brand.name(), brand.lighter(110).name(), brand.darker(115).name(),
                 brand.lighter(160).name()));
    buttons->addWidget(m_next);
    layout->addLayout(buttons);

    connect(m_pager, &OnboardingPager::positionChanged, m_indicator, &PageIndicator::setPosition);
    connect(m_pager, &OnboardingPager::currentChanged, this, &OnboardingPage::onPageChanged);
    connect(m_skip, &QPushButton::clicked, this, &OnboardingPage::complete);
    connect(m_next, &QPushButton::clicked, this, &OnboardingPage::onNext);
    // Called directly because the pager emits currentChanged only on a change and starts at 0.
    // This sets the first slide's button labels and Skip's visibility.
    onPageChanged(0);
    m_next->setFocus();
}

QWidget *OnboardingPage::buildSlide(const Slide &slide)
{
    auto *page = new QWidget;
    page->setObjectName(slide.key);
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(24, 24, 24, 24);
    auto *content = new QWidget(page);
    content->setMaximumWidth(600);
    centre->addStretch(1);
    centre->addWidget(content, 100);
    centre->addStretch(1);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addStretch(1);
    auto *picture = new QLabel(content);
    picture->setAlignment(Qt::AlignCenter);
    // Pixmaps are made at device-pixel size and tagged with the ratio. At ratio 2 the image is
    // scaled to fit 400 by 400 and shown in a 200 by 200 label.
    const qreal dpr = devicePixelRatioF();
    if (!slide.image.isEmpty()) {
        QPixmap pixmap(slide.image);
        pixmap = pixmap.scaled(QSize(200, 200) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        pixmap.setDevicePixelRatio(dpr);
        picture->setPixmap(pixmap);
        picture->setFixedSize(200, 200);
    } else {
        // Any icon name other than "wifi" gives the speed icon.
        const AppIcon icon = slide.icon == QLatin1String("wifi") ? AppIcon::WifiFind : AppIcon::Speed;
        picture->setPixmap(AppIcons::pixmap(icon, QColor(SemanticColors::brand), 150, dpr));
        picture->setFixedSize(150, 150);
    }
    column->addWidget(picture, 0, Qt::AlignHCenter);
    column->addSpacing(40);
    auto *title = new QLabel(I18n::t(slide.titleKey), content);
    title->setObjectName(QStringLiteral("onboardingTitle"));
    title->setFont(OrvixStyle::h2());
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    column->addWidget(title);
    column->addSpacing(20);
    auto *description = new QLabel(I18n::t(slide.descriptionKey), content);
    description->setObjectName(QStringLiteral("onboardingDescription"));
    description->setFont(OrvixStyle::text());
    description->setAlignment(Qt::AlignCenter);
    description->setWordWrap(true);
    column->addWidget(description);
    column->addStretch(1);
    return page;
}

void OnboardingPage::onPageChanged(int index)
{
    // isLastPage() reads m_currentPage, so the index is stored first.
    m_currentPage = index;
    const bool last = isLastPage();
    m_skip->setVisible(!last);
    m_skipSpacer->setVisible(last);
    m_next->setText(
        I18n::t(last ? QStringLiteral("onboardingGetStarted") : QStringLiteral("onboardingNext")));
}

void OnboardingPage::onNext()
{
    // On the last slide Next completes. Otherwise it asks the pager for the next index, and the
    // labels change when the pager reports it.
    if (isLastPage())
        complete();
    else
        m_pager->setCurrentIndex(m_currentPage + 1);
}

void OnboardingPage::complete()
{
    // Completing a second time returns here, so the settings write and completed() each happen
    // once.
    if (m_completed)
        return;
    m_completed = true;
    // Not awaited: the flag is set in memory at once; the shell need not wait for the write.
    if (m_settings)
        recordCompletion(m_settings);
    emit completed();
}

void OnboardingPage::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Right:
        // Right stops on the last slide; it does not complete.
        if (!isLastPage())
            m_pager->setCurrentIndex(m_currentPage + 1);
        return;
    case Qt::Key_Left:
        // On the first slide this asks for -1, which setCurrentIndex clamps to 0.
        m_pager->setCurrentIndex(m_currentPage - 1);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
