#include "app_alert_dialog.h"
#include "shared/styles/semantic_colors.h"

#include "core/i18n/i18n.h"
#include "elided_label.h"
#include "icon_button.h"
#include "notice_parts.h"
#include "rounded_panel.h"
#include "shared/styles/app_icons.h"
#include "shared/styles/orvix_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

AppAlertDialog::AppAlertDialog(QWidget *window, const QString &errorDetails, const QString &message)
    : NoticeOverlay(window, QColor(SemanticColors::error)), m_errorDetails(errorDetails)
{
    setObjectName(QStringLiteral("appAlertDialog"));
    QVBoxLayout *layout = panelLayout();
    QFont titleFont = OrvixStyle::h3();
    titleFont.setWeight(QFont::Bold);
    auto *close =
        NoticeParts::addTitleRow(layout, AppIcon::ErrorOutline, I18n::t(QStringLiteral("alert")), titleFont);
    connect(close, &IconButton::clicked, this, [this] { _closeDialog(); });
    if (!message.isEmpty()) {
        QFont font = OrvixStyle::text();
        font.setWeight(QFont::Medium);
        NoticeParts::addMessage(layout, message, font, QStringLiteral("alertDialogSubtitle"));
    }
    layout->addSpacing(8);
    if (!errorDetails.isEmpty()) {
        layout->addSpacing(8);
        m_toggle = new QPushButton(panel());
        m_toggle->setObjectName(QStringLiteral("alertDialogToggle"));
        m_toggle->setFont(OrvixStyle::subtitle1());
        m_toggle->setCursor(Qt::PointingHandCursor);
        m_toggle->setLayoutDirection(Qt::RightToLeft); // chevron after the text
        m_toggle->setIconSize(QSize(16, 16));
        m_toggle->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: transparent; border: none; padding: 0; min-height: 0;"
            " text-decoration: underline; text-align: left; }"
            "QPushButton:focus { background: rgba(0,0,0,0.12); }"));
        connect(m_toggle, &QPushButton::clicked, this, &AppAlertDialog::toggle);
        layout->addWidget(m_toggle, 0, Qt::AlignLeft | Qt::AlignAbsolute);

        m_errorBox = new RoundedPanel(QColor(0, 0, 0, 26), 8, panel());
        m_errorBox->setObjectName(QStringLiteral("alertDialogErrorBox"));
        auto *boxLayout = new QVBoxLayout(m_errorBox);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        auto *details = new QLabel(errorDetails, m_errorBox);
        details->setObjectName(QStringLiteral("alertDialogErrorText"));
        details->setWordWrap(true);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        details->setTextFormat(Qt::PlainText);
        OrvixStyle::apply(details, OrvixStyle::subtitle1(), QColor(Qt::white));
        boxLayout->addWidget(details);
        layout->addSpacing(8);
        layout->addWidget(m_errorBox);
        m_errorBox->hide();
        refreshToggle();
    }
    present();
}

void AppAlertDialog::toggle()
{
    m_expanded = !m_expanded;
    m_errorBox->setVisible(m_expanded);
    refreshToggle();
    relayout();
}

void AppAlertDialog::refreshToggle()
{
    m_toggle->setText(I18n::t(m_expanded ? QStringLiteral("showLess") : QStringLiteral("showMore")));
    m_toggle->setIcon(AppIcons::icon(m_expanded ? AppIcon::ExpandLess : AppIcon::ExpandMore, Qt::white, 16));
}
