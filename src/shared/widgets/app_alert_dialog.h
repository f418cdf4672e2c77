#pragma once

#include "notice_overlay.h"

class ElidedLabel;
class IconButton;
class QLabel;
class QPushButton;
class QScrollArea;
class RoundedPanel;

// The red error notice: a short message and, behind a toggle, the technical text of the failure.
// Opened through Dialogs::alert; it never closes by itself.
class AppAlertDialog : public NoticeOverlay
{
    Q_OBJECT
public:
    AppAlertDialog(QWidget *window, const QString &errorDetails, const QString &message);

    // The least height of the details when the window is short.
    static constexpr int kMinErrorHeight = 48;

    bool isExpanded() const { return m_expanded; }

protected:
    void fitHeight(int maxHeight) override;

private:
    void toggle();
    void refreshToggle();

    QString m_errorDetails;
    bool m_expanded = false;
    QPushButton *m_toggle = nullptr;
    QScrollArea *m_errorScroll = nullptr;
    RoundedPanel *m_errorBox = nullptr;
};
