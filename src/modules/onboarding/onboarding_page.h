#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class AppSettingsController;
class OnboardingPager;
class PageIndicator;
class QPushButton;
class QWidget;

// The three slides shown on the first start. Skipping or finishing records that they were seen
// and emits completed(); the frame then puts the main shell in its place for good.
class OnboardingPage : public QWidget
{
    Q_OBJECT
public:
    struct Slide
    {
        QString key;
        QString titleKey;
        QString descriptionKey;
        QString image; // an asset path, or empty
        QString icon;  // "wifi" or another name (a speedometer)
    };
    static QList<Slide> slides();

    explicit OnboardingPage(AppSettingsController *settings, QWidget *parent = nullptr);

    int currentPage() const { return m_currentPage; }
    bool isLastPage() const { return m_currentPage + 1 == int(m_slides.size()); }
    OnboardingPager *pager() const { return m_pager; }
    QPushButton *skipButton() const { return m_skip; }
    QPushButton *nextButton() const { return m_next; }

signals:
    void completed();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildSlide(const Slide &slide);
    void onPageChanged(int index);
    void onNext();
    void complete();

    AppSettingsController *m_settings;
    QList<Slide> m_slides;
    int m_currentPage = 0;
    bool m_completed = false;
    OnboardingPager *m_pager;
    PageIndicator *m_indicator;
    QPushButton *m_skip;
    QWidget *m_skipSpacer;
    QPushButton *m_next;
};
