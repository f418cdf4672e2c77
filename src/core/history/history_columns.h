#pragma once

#include <QSize>
#include <QString>
#include <QVariant>

#include <optional>

// One column of a history table: its title (a translation key), its widths, its alignment and how a
// record becomes its text and its raw value.
template <typename Record> struct HistoryColumn
{
    const char *titleKey;
    std::optional<int> width; // absent: shares the width the others leave
    std::optional<int> minimumWidth;
    bool number; // right-aligned
    QString (*text)(const Record &);
    QVariant (*raw)(const Record &);
    // The column's full name, shown as the header's tooltip where the title is a short form.
    const char *toolTipKey = nullptr;
};

namespace HistoryColumns {

// The horizontal header's data for a column, shared by both tables.
QVariant headerData(const char *titleKey, std::optional<int> width, std::optional<int> minimumWidth, int role,
                    const char *toolTipKey = nullptr);

} // namespace HistoryColumns
