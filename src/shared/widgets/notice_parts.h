#pragma once

#include "shared/styles/app_icons.h"

#include <QFont>
#include <QString>

class IconButton;
class QVBoxLayout;

// The pieces both notices share: the title row with its close button, and the two-line message.
namespace NoticeParts {

IconButton *addTitleRow(QVBoxLayout *layout, AppIcon icon, const QString &title, const QFont &titleFont);
void addMessage(QVBoxLayout *layout, const QString &message, const QFont &font, const QString &objectName);

} // namespace NoticeParts
