/*
 * Builds the error notice inside the panel that NoticeOverlay supplies. It holds a title row with
 * a close button, an optional message and, when details are given, a toggle button over a scroll
 * area that holds the details in a tinted rounded box. The toggle flips the expanded flag, shows
 * or hides the scroll area, relabels itself and calls relayout. fitHeight takes a maximum height
 * and shrinks the visible details toward it, down to a floor. With empty details no toggle or
 * scroll area is made, and fitHeight returns at once.
 */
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
#include <QScrollArea>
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
    // With details, this spacing and the next add up to 16 px above the toggle; without details,
    // only these 8 px remain.
    layout->addSpacing(8);
    if (!errorDetails.isEmpty()) {
        layout->addSpacing(8);
        // The toggle, the scroll area and the box exist only when details are non-empty. toggle,
        // refreshToggle and fitHeight use them after checking only that condition or nothing, and
        // they are reached only through this block.
        m_toggle = new QPushButton(panel());
        m_toggle->setObjectName(QStringLiteral("alertDialogToggle"));
        m_toggle->setFont(OrvixStyle::subtitle1());
        m_toggle->setCursor(Qt::PointingHandCursor);
        m_toggle->setLayoutDirection(Qt::RightToLeft); // chevron after the text
        m_toggle->setIconSize(QSize(16, 16));
        // A sheet on the widget itself overrides the application's button rules: white,
        // underlined, unpadded text, with a darker background as the only focus cue.
        m_toggle->setStyleSheet(QStringLiteral(
            "QPushButton { color: white; background: transparent; border: none; padding: 0; min-height: 0;"
            " text-decoration: underline; text-align: left; }"
            "QPushButton:focus { background: rgba(0,0,0,0.12); }"));
        connect(m_toggle, &QPushButton::clicked, this, &AppAlertDialog::toggle);
        layout->addWidget(m_toggle, 0, Qt::AlignLeft | Qt::AlignAbsolute);

        // The details scroll inside the panel when the window cannot hold them: the title and the
        // close button stay in sight.
        m_errorScroll = new QScrollArea(panel());
        m_errorScroll->setObjectName(QStringLiteral("alertDialogErrorScroll"));
        m_errorScroll->setAccessibleName(I18n::t(QStringLiteral("errorDetails")));
        m_errorScroll->setFrameShape(QFrame::NoFrame);
        m_errorScroll->setWidgetResizable(true);
        m_errorScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_errorScroll->setAutoFillBackground(false);
        m_errorScroll->viewport()->setAutoFillBackground(false);
        // The box is a translucent black tint (alpha 26 of 255), created without a parent;
        // setWidget below reparents it into the scroll area.
        m_errorBox = new RoundedPanel(QColor(0, 0, 0, 26), 8);
        m_errorBox->setObjectName(QStringLiteral("alertDialogErrorBox"));
        auto *boxLayout = new QVBoxLayout(m_errorBox);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        auto *details = new QLabel(errorDetails, m_errorBox);
        details->setObjectName(QStringLiteral("alertDialogErrorText"));
        details->setWordWrap(true);
        details->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Plain text, so any markup in the failure text shows as written.
        details->setTextFormat(Qt::PlainText);
        OrvixStyle::apply(details, OrvixStyle::subtitle1(), QColor(Qt::white));
        boxLayout->addWidget(details);
        m_errorScroll->setWidget(m_errorBox);
        m_errorBox->setAutoFillBackground(false); // setWidget turns it on: the box paints itself
        layout->addSpacing(8);
        layout->addWidget(m_errorScroll);
        // Stays hidden until the first toggle; refreshToggle then gives the toggle its collapsed
        // label.
        m_errorScroll->hide();
        refreshToggle();
    }
    present();
}

// relayout comes last, once the visibility of the scroll area and the toggle's label match the new
// state.
void AppAlertDialog::toggle()
{
    m_expanded = !m_expanded;
    m_errorScroll->setVisible(m_expanded);
    refreshToggle();
    relayout();
}

// Works in two passes. First the scroll area is set to the full height of the details at the
// panel's inner width, the layout is activated and the panel's height is measured. Then any
// overflow beyond maxHeight is taken from the details. For example, details of 300 in a panel of
// 700 with maxHeight 500 overflow by 200 and get 100. With an overflow of 280, max(48, 20) gives
// 48 and the panel stays taller than maxHeight.
void AppAlertDialog::fitHeight(int maxHeight)
{
    if (!m_errorScroll || !m_expanded)
        return;
    const int width =
        panel()->width() - panelLayout()->contentsMargins().left() - panelLayout()->contentsMargins().right();
    const int whole =
        m_errorBox->hasHeightForWidth() ? m_errorBox->heightForWidth(width) : m_errorBox->sizeHint().height();
    m_errorScroll->setFixedHeight(whole);
    panelLayout()->activate();
    const int panelHeight = panelLayout()->hasHeightForWidth()
                                ? panelLayout()->totalHeightForWidth(panel()->width())
                                : panelLayout()->totalSizeHint().height();
    const int height = std::max(kMinErrorHeight, whole - std::max(0, panelHeight - maxHeight));
    // The min keeps the area no taller than its text even when the floor is larger; details 30
    // high stay 30 rather than 48.
    m_errorScroll->setFixedHeight(std::min(whole, height));
    // Only a cut text needs a stop of its own, where the keys scroll it.
    m_errorScroll->setFocusPolicy(height < whole ? Qt::StrongFocus : Qt::NoFocus);
}

void AppAlertDialog::refreshToggle()
{
    m_toggle->setText(I18n::t(m_expanded ? QStringLiteral("showLess") : QStringLiteral("showMore")));
    m_toggle->setIcon(AppIcons::icon(m_expanded ? AppIcon::ExpandLess : AppIcon::ExpandMore, Qt::white, 16));
}
