#pragma once

#include "shared/styles/app_icons.h"

#include <QColor>
#include <QWidget>

#include <optional>

class AppCardShell;
class OrvixButton;
class QComboBox;
class QLabel;
class QVBoxLayout;
class ToggleSwitch;

// The body of a settings card: its subtitle first, then the controls added below it.
class SettingsCardBody : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsCardBody(const QString &subtitleKey, QWidget *parent = nullptr);

    // Adds `widget` `gap` pixels below what is already there.
    void add(int gap, QWidget *widget);
    // The subtitle becomes the label of `control` for screen readers (a control that names itself
    // after its content, such as a drop-down, needs one).
    void labelFor(QWidget *control);

private:
    QVBoxLayout *m_layout;
    QLabel *m_subtitle;
};

// A settings card: a header with a 20 px icon and the title, around `body`.
AppCardShell *settingsCard(AppIcon icon, const QString &titleKey, QWidget *body);

// A row of an icon, the switch's label and the switch, without padding.
QWidget *switchRow(AppIcon icon, ToggleSwitch *toggle);

// The settings' outlined drop-down, in the body text style.
QComboBox *outlinedComboBox(QWidget *parent = nullptr);

// An OrvixButton as wide as the card it is in.
OrvixButton *cardWideButton(const QString &label, std::optional<QColor> color = std::nullopt);
