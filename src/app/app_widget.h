#pragma once

#include "core/bootstrap/bootstrap_data.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class AppShell;
class MonitorTray;
class OnboardingPage;
class QStackedLayout;
class TranslationCatalogue;

// The root of the interface once start-up has succeeded. It holds the four controllers for every
// screen (it never disposes them), applies the theme and language of the settings after every
// settings notification, and shows the onboarding on the first start, the shell otherwise. When
// the settings could not be read or cannot be kept, it says so once, when first shown.
class AppWidget : public QWidget
{
    Q_OBJECT
public:
    explicit AppWidget(BootstrapData data, QWidget *parent = nullptr);
    ~AppWidget() override;

    const BootstrapData &data() const { return m_data; }
    AppShell *shell() const;
    OnboardingPage *onboarding() const;
    QString language() const { return m_language; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showStartNotice();
    void applySettings();
    void applyLanguage(const QString &language);
    void showShell();
    void sayNoTray();

    BootstrapData m_data;
    QStackedLayout *m_stack;
    QPointer<AppShell> m_shell;
    QPointer<OnboardingPage> m_onboarding;
    QString m_language;
    bool m_dark = false;
    bool m_applied = false;
    bool m_startNoticeDue = true;
    bool m_noTrayNoticeDue = false;
    MonitorTray *m_tray = nullptr;
    std::unique_ptr<TranslationCatalogue> m_catalogue;
};
