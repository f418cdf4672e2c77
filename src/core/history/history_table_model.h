#pragma once

#include "core/database/models/history_key.h"

#include <QAbstractTableModel>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QStringList>

#include <optional>

class HistoryStore;

// What the history tables share, whatever record they list: the roles, the paging state and the
// failure of a read. The rows are a window onto the store, newest first, read a page at a time as
// the view asks for more (canFetchMore / fetchMore); each page arrives as one insertion. The model
// then follows the store's signals: an added record is one rowsInserted at its place, a removed one
// one rowsRemoved, a trim one rowsRemoved for the rows it took; only emptying the whole store
// resets the model.
class HistoryTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Role {
        // The value behind a cell, for charts and sorting: a number, a QDateTime, a QStringList.
        RawValueRole = Qt::UserRole + 1,
        // The row's record id (qint64).
        IdRole,
    };
    // The column's preferred width in pixels (header data, horizontal): a QSize, or none where the
    // column shares what the others leave.
    static constexpr int PreferredWidthRole = Qt::UserRole + 10;
    static constexpr int MinimumWidthRole = Qt::UserRole + 11;

    // Rows read per page: more than a tall window shows, few enough to arrive at once.
    static constexpr int pageSize = 200;

    // A read is under way.
    bool isLoading() const { return m_fetching; }
    // The first page has arrived.
    bool hasLoaded() const { return m_loaded; }
    // Every record of the store is in the model.
    bool atEnd() const { return m_atEnd; }
    // The store holds no record at all (known once the first page has arrived).
    bool isEmpty() const { return m_loaded && m_atEnd && rowCount() == 0; }
    // Why the last read failed; absent after a read that worked.
    const std::optional<QString> &loadError() const { return m_loadError; }

    // Reads the next page again after a failure (the first page, if none has arrived).
    void retry();
    // The row of the record with this id among the rows read so far, or -1.
    virtual int rowOf(qint64 id) const = 0;

    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A read finished, well or not (loadError() tells), or the model was emptied and starts again.
    void loadStateChanged();

protected:
    explicit HistoryTableModel(HistoryStore *store, QObject *parent = nullptr);

    // The vertical header: the row's position + 1.
    QVariant rowHeaderData(int section, int role) const;

    // Starts reading the next page on the next turn of the event loop, unless a read is under way: the
    // page then never arrives inside the call that asked for it (a view's fetchMore, say, from within
    // its handling of the previous insertion), and there is one insertion per turn.
    void startReading();
    // Reads the page after m_cursor and inserts it; a read answered after the model was reset is dropped.
    virtual QCoro::Task<void> readNextPage() = 0;

    QPointer<HistoryStore> m_store;
    std::optional<HistoryKey> m_cursor; // the last record read; kept when that row is removed
    bool m_atEnd = false;
    bool m_fetching = false;
    bool m_loaded = false;
    std::optional<QString> m_loadError;
    quint64 m_generation = 0;
};

// The rows of one kind of record and what the table does with them; SpeedTestTableModel and
// ScanTableModel give the columns and the store's calls.
template <typename Record> class PagedHistoryModel : public HistoryTableModel
{
public:
    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }

    // The record at `row`, or null outside the rows read so far.
    const Record *recordAt(int row) const
    {
        return row >= 0 && row < m_rows.size() ? &m_rows[row].record : nullptr;
    }

    int rowOf(qint64 id) const override
    {
        for (int row = 0; row < m_rows.size(); ++row)
            if (m_rows[row].record.id == id)
                return row;
        return -1;
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const Row &row = m_rows[index.row()];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            // Formatted once per row, when first shown.
            if (row.texts.isEmpty()) {
                row.texts.reserve(columnCount());
                for (int c = 0; c < columnCount(); ++c)
                    row.texts << text(row.record, c);
            }
            return row.texts.value(index.column());
        case RawValueRole:
            return raw(row.record, index.column());
        case IdRole:
            return row.record.id ? QVariant(*row.record.id) : QVariant();
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(alignment(index.column()));
        default:
            return {};
        }
    }

protected:
    using HistoryTableModel::HistoryTableModel;

    virtual QString text(const Record &record, int column) const = 0;
    virtual QVariant raw(const Record &record, int column) const = 0;
    virtual Qt::Alignment alignment(int column) const = 0;
    virtual QCoro::Task<QList<Record>> readPage(HistoryStore &store, std::optional<HistoryKey> after,
                                                int limit) = 0;

    static HistoryKey keyOf(const Record &record) { return {record.date, record.id.value_or(0)}; }

    QCoro::Task<void> readNextPage() override
    {
        const QPointer<HistoryTableModel> self(this);
        const quint64 generation = m_generation;
        QPointer<HistoryStore> store = m_store;
        if (!store) {
            m_fetching = false;
            co_return;
        }
        QList<Record> page;
        std::optional<QString> failure;
        try {
            QCoro::Task<QList<Record>> reading = readPage(*store, m_cursor, pageSize);
            page = co_await reading;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("unknown failure");
        }
        if (!self || generation != m_generation)
            co_return;
        m_fetching = false;
        m_loadError = failure;
        if (!failure) {
            m_loaded = true;
            m_atEnd = page.size() < pageSize;
            if (!page.isEmpty()) {
                m_cursor = keyOf(page.constLast());
                // The whole page as one insertion, below the rows already read.
                beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.size() - 1));
                m_rows.reserve(m_rows.size() + page.size());
                for (Record &record : page)
                    m_rows.append(Row{std::move(record), {}});
                endInsertRows();
            }
        }
        emit loadStateChanged();
    }

    // The store's signals.
    void recordAdded(const Record &record)
    {
        const HistoryKey key = keyOf(record);
        // Older than everything read so far, with more to read: the next page brings it (or the page
        // being read already holds it: the store answers in the order it was asked).
        const bool pastTheWindow = !m_cursor || !key.isBefore(*m_cursor);
        if (pastTheWindow && !m_atEnd)
            return;
        int at = 0;
        while (at < m_rows.size() && keyOf(m_rows[at].record).isBefore(key))
            ++at;
        beginInsertRows({}, at, at);
        m_rows.insert(at, Row{record, {}});
        endInsertRows();
    }

    void recordRemoved(qint64 id)
    {
        const int row = rowOf(id);
        if (row < 0)
            return;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }

    // Every record dated before `cutoff` is gone: the oldest rows, at the end.
    void recordsTrimmed(const QString &cutoff)
    {
        qsizetype first = m_rows.size();
        while (first > 0 && m_rows[first - 1].record.date < cutoff)
            --first;
        if (first == m_rows.size())
            return;
        beginRemoveRows({}, int(first), int(m_rows.size() - 1));
        m_rows.remove(first, m_rows.size() - first);
        endRemoveRows();
    }

    // The store was emptied: start again from the first page.
    void restart()
    {
        beginResetModel();
        ++m_generation;
        m_rows.clear();
        m_cursor.reset();
        m_atEnd = false;
        m_fetching = false;
        m_loaded = false;
        m_loadError.reset();
        endResetModel();
        emit loadStateChanged();
        startReading();
    }

private:
    struct Row
    {
        Record record;
        mutable QStringList texts; // the columns' display texts, made when the row is first shown
    };
    QList<Row> m_rows;
};
