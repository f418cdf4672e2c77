/*
 * Answers a history table's horizontal header roles for one column, translating its title and
 * tooltip keys at each call so headers follow the current language.
 */
#include "core/history/history_columns.h"

#include "core/history/history_table_model.h"
#include "core/i18n/i18n.h"

namespace HistoryColumns {

QVariant headerData(const char *titleKey, std::optional<int> width, std::optional<int> minimumWidth, int role,
                    const char *toolTipKey)
{
    switch (role) {
    case Qt::DisplayRole:
        return I18n::t(QString::fromLatin1(titleKey));
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        // With no tooltip key both roles answer an invalid QVariant, so the header shows no
        // tooltip.
        return toolTipKey ? QVariant(I18n::t(QString::fromLatin1(toolTipKey))) : QVariant();
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case HistoryTableModel::PreferredWidthRole:
        return width ? QVariant(*width) : QVariant();
    case HistoryTableModel::MinimumWidthRole:
        return minimumWidth ? QVariant(*minimumWidth) : QVariant();
    default:
        return {};
    }
}

} // namespace HistoryColumns
