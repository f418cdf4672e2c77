#pragma once

#include "notice_overlay.h"

class ElidedLabel;
class IconButton;
class QLabel;
class QPushButton;
class RoundedPanel;

// The red error notice: a short message and, behind a toggle, the technical text of the failure.
// Opened through Dialogs::alert; it never closes by itself.
class AppAlertDialog : public NoticeOverlay
{
    Q_OBJECT
public:
    AppAlertDialog(QWidget *window, const QString &errorDetails, const QString &message);

    bool isExpanded() const { return m_expanded; }

private:
    void toggle();
    void refreshToggle();

    QString m_errorDetails;
    bool m_expanded = false;
    QPushButton *m_toggle = nullptr;
    RoundedPanel *m_errorBox = nullptr;
};
