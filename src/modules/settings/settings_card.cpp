/*
 * Shared pieces for the settings cards: the body column with its subtitle, the outlined drop-down,
 * the titled card shell, the icon-and-label row around a switch, and the full-width button. A body
 * keeps a stretch as its last item, and add() inserts each widget after a gap, so content stacks
 * from the top in call order. The drop-down's style sheet takes its colours from the current theme
 * when the drop-down is made. Its arrow takes the text colour at each paint.
 */
#include "settings_card.h"

#include "core/i18n/i18n.h"
#include "shared/styles/orvix_style.h"
#include "shared/styles/surface_colors.h"
#include "shared/styles/theme.h"
#include "shared/widgets/app_card_shell.h"
#include "shared/widgets/orvix_button.h"
#include "shared/widgets/toggle_switch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kArrowSize = 24;
constexpr int kArrowInset = 8;

QString comboStyle()
{
    const ColorScheme &scheme = Theme::current();
    // On focus or hover the border grows by 1 px and the padding shrinks by 1 px, so the text
    // stays put: 1 + 8 = 2 + 7.
    return QStringLiteral(
               "QComboBox { border: 1px solid %1; border-radius: 8px; padding: 8px 12px; color: %2;"
               " background: transparent; }"
               "QComboBox:focus, QComboBox:hover { border: 2px solid %3; padding: 7px 11px; }"
               "QComboBox::drop-down { border: none; width: %4px; }"
               "QComboBox::down-arrow { image: none; }")
        .arg(scheme.outline.name(), SurfaceColors::text().name(), scheme.primary.name())
        .arg(kArrowSize + 2 * kArrowInset);
}

// A style sheet that draws the outline hides the platform's arrow, so the arrow is drawn here:
// without it the field does not read as something that opens.
class OutlinedComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QComboBox::paintEvent(event);
        QPainter painter(this);
        const QPixmap arrow =
            AppIcons::pixmap(AppIcon::ExpandMore, SurfaceColors::text(), kArrowSize, devicePixelRatioF());
        // The arrow sits 8 px from the right edge and is centred vertically: at height 39 its top
        // is (39 - 24) / 2 = 7.
        painter.drawPixmap(width() - kArrowInset - kArrowSize, (height() - kArrowSize) / 2, arrow);
    }
};

QLabel *iconLabel(AppIcon icon, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(AppIcons::pixmap(icon, SurfaceColors::text(), size));
    label->setFixedSize(size, size);
    return label;
}

} // namespace

SettingsCardBody::SettingsCardBody(const QString &subtitleKey, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_subtitle(new QLabel(I18n::t(subtitleKey), this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_subtitle->setObjectName(QStringLiteral("cardSubtitle"));
    m_subtitle->setWordWrap(true);
    OrvixStyle::apply(m_subtitle, OrvixStyle::text(), SurfaceColors::text());
    m_layout->addWidget(m_subtitle);
    m_layout->addStretch(1);
}

void SettingsCardBody::labelFor(QWidget *control)
{
    // Screen readers find a label among the control's siblings.
    Q_ASSERT(control->parentWidget() == this);
    m_subtitle->setBuddy(control);
}

void SettingsCardBody::add(int gap, QWidget *widget)
{
    // Keeps the stretch last, so the card's content sits at its top.
    const int at = m_layout->count() - 1;
    m_layout->insertSpacing(at, gap);
    m_layout->insertWidget(at + 1, widget);
}

QComboBox *outlinedComboBox(QWidget *parent)
{
    auto *box = new OutlinedComboBox(parent);
    box->setFont(OrvixStyle::text());
    // The fixed height keeps every drop-down the same size whatever its font or content.
    box->setFixedHeight(39);
    box->setStyleSheet(comboStyle());
    return box;
}

AppCardShell *settingsCard(AppIcon icon, const QString &titleKey, QWidget *body)
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(iconLabel(icon, 20, header));
    auto *title = new QLabel(I18n::t(titleKey), header);
    title->setObjectName(QStringLiteral("cardTitle"));
    title->setWordWrap(true);
    OrvixStyle::apply(title, OrvixStyle::h4(), SurfaceColors::text());
    row->addWidget(title, 1);
    auto *card = new AppCardShell(header, body);
    // The object name is the title key with "Card" appended, e.g. a key "x" gives "xCard".
    card->setObjectName(titleKey + QStringLiteral("Card"));
    return card;
}

QWidget *switchRow(AppIcon icon, ToggleSwitch *toggle)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(iconLabel(icon, 24, row));
    // The label copies the switch's text as it is now; a later change to the switch's text is not
    // reflected.
    auto *label = new QLabel(toggle->text(), row);
    label->setObjectName(QStringLiteral("switchLabel"));
    label->setWordWrap(true);
    OrvixStyle::apply(label, OrvixStyle::text(), SurfaceColors::text());
    // Screen readers relate the label to the switch it names.
    label->setBuddy(toggle);
    layout->addWidget(label, 1);
    // The switch moves into the row, so it is owned and laid out there, to the right of the label
    // that takes the spare width.
    toggle->setParent(row);
    layout->addWidget(toggle);
    return row;
}

OrvixButton *cardWideButton(const QString &label, std::optional<QColor> color)
{
    auto *button = new OrvixButton(label, 0, color);
    // Dropping the width limits and making the policy expanding lets the button fill the body's
    // width at its own fixed height.
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}
