/*
 * Builds the "tips" help text two ways: as a fixed-width side panel, or as a modal dialog sized to
 * its window. Both use the same title and a vertical scroll area that holds a PassageLabel over a
 * stretch. The panel draws a 1 px line down its left edge. The dialog adds a Close button that
 * accepts it and is deleted when closed.
 */
#include "tips_panel.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/passage_label.h"
#include "shared/widgets/vertical_scroll_area.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QLabel *tipsTitle(const QFont &font, QWidget *parent)
{
    auto *title = new QLabel(I18n::t(QStringLiteral("tips")), parent);
    title->setObjectName(QStringLiteral("tipsTitle"));
    OrvixStyle::apply(title, font, SurfaceColors::text());
    title->setAlignment(Qt::AlignCenter);
    return title;
}

VerticalScrollArea *helpArea(const PageText &help)
{
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    // Only the right margin is set, to 8 px; the other three sides have none.
    layout->setContentsMargins(0, 0, 8, 0);
    layout->addWidget(new PassageLabel(help));
    // The stretch keeps short help text at the top of the scroll area.
    layout->addStretch(1);
    auto *area = new VerticalScrollArea(content);
    area->setObjectName(QStringLiteral("helpContent"));
    area->scrollableByKeyboard(I18n::t(QStringLiteral("tips")));
    return area;
}

} // namespace

TipsPanel::TipsPanel(const PageText &help, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tipsPanel"));
    setFixedWidth(kWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(20);
    layout->addWidget(tipsTitle(OrvixStyle::h2(), this));
    layout->addWidget(helpArea(help), 1);
}

void TipsPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Only a 1 px line in the theme's outline-variant colour is painted, down the left edge. The
    // rest of the panel is left unpainted.
    p.fillRect(QRect(0, 0, 1, height()), Theme::current().outlineVariant);
}

QDialog *showTipsDialog(QWidget *parent, const PageText &help)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tipsDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(I18n::t(QStringLiteral("tips")));
    dialog->setModal(true);
    QPalette pal = dialog->palette();
    pal.setColor(QPalette::Window, SurfaceColors::card());
    pal.setColor(QPalette::WindowText, SurfaceColors::text());
    dialog->setPalette(pal);
    // Auto-fill is needed for the palette's card colour to be painted as the dialog's background.
    dialog->setAutoFillBackground(true);

    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 16);
    layout->setSpacing(16);
    QFont titleFont = OrvixStyle::text();
    titleFont.setWeight(QFont::Bold);
    layout->addWidget(tipsTitle(titleFont, dialog));
    layout->addWidget(helpArea(help), 1);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *close = new QPushButton(I18n::t(QStringLiteral("close")), dialog);
    close->setObjectName(QStringLiteral("tipsDialogClose"));
    // Accepting closes the dialog, and WA_DeleteOnClose then deletes it.
    QObject::connect(close, &QPushButton::clicked, dialog, &QDialog::accept);
    actions->addWidget(close);
    layout->addLayout(actions);

    // As tall as the window allows, never wider than is comfortable to read.
    const QWidget *window = parent ? parent->window() : nullptr;
    const QSize room = window ? window->size() : QSize(800, 600);
    // A 1000×700 window gives a 560×620 dialog, and a 300×200 window gives 320×240. With no
    // parent, 800×600 is assumed, which gives 560×520.
    dialog->resize(std::min(560, std::max(320, room.width() - 64)), std::max(240, room.height() - 80));
    // open() shows the dialog window-modal and returns at once. The dialog pointer is returned so
    // callers can connect to its finished signals.
    dialog->open();
    // Focus is set after open(), so the dialog opens with its Close button focused.
    close->setFocus();
    return dialog;
}
