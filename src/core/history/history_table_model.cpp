/*
 * Implements the paging shared by the history tables. Reads are scheduled one at a time through
 * startReading and stamped with the current generation, so a reset discards stale ones. fetchMore
 * is refused while a read runs, after the end and after a failure, until retry.
 */
#include "core/history/history_table_model.h"

#include "core/history/history_store.h"

HistoryTableModel::HistoryTableModel(HistoryStore *store, QObject *parent)
    : QAbstractTableModel(parent), m_store(store)
{
}

QVariant HistoryTableModel::rowHeaderData(int section, int role) const
{
    if (section < 0 || section >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return section + 1;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

void HistoryTableModel::retry()
{
    if (m_fetching || !m_loadError)
        return;
    // Clearing the error first is required: canFetchMore refuses while m_loadError is set.
    m_loadError.reset();
    startReading();
}

void HistoryTableModel::startReading()
{
    if (m_fetching)
        return;
    m_fetching = true;
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            // A restart between scheduling and running bumps m_generation, so this stale request
            // is dropped.
            if (generation == m_generation)
                readNextPage();
        },
        Qt::QueuedConnection);
}

bool HistoryTableModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_store && !m_atEnd && !m_fetching && !m_loadError;
}

void HistoryTableModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        startReading();
}

Qt::ItemFlags HistoryTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
