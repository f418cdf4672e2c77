/*
 * Tests for the grid table model and its free helpers: column ordering, filling in a row_index
 * cell, and how cells, vertical header numbers, flags and the row role come out. Columns are built
 * by a local helper whose title is the field in upper case, so header checks can expect "TWICE"
 * for "twice". In cellsAndNumbers a QAbstractItemModelTester watches the model, so an inconsistent
 * model signal or answer also fails the test.
 */
#include "core/history/grid_table_model.h"

#include <QAbstractItemModelTester>
#include <QTest>

namespace {

// Title is the upper-cased field, so header assertions can predict it.
GridColumn column(const QString &field)
{
    GridColumn c;
    c.field = field;
    c.title = field.toUpper();
    return c;
}

// Reduces columns to their field names in order, so ordering can be compared as plain string
// lists.
QStringList fields(const QList<GridColumn> &columns)
{
    QStringList out;
    for (const GridColumn &c : columns)
        out << c.field;
    return out;
}

} // namespace

class TestGridTableModel : public QObject
{
    Q_OBJECT

private slots:
    // Without an "actions" column the order is unchanged. With "actions" given last, it moves to
    // the front and the other columns keep their relative order.
    void columnOrder_data()
    {
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("no actions") << QStringList{QStringLiteral("a"), QStringLiteral("b")}
                                    << QStringList{QStringLiteral("a"), QStringLiteral("b")};
        QTest::newRow("actions listed last come first")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("actions")}
            << QStringList{QStringLiteral("actions"), QStringLiteral("a"), QStringLiteral("b")};
    }

    void columnOrder()
    {
        QFETCH(QStringList, given);
        QFETCH(QStringList, shown);
        QList<GridColumn> columns;
        for (const QString &f : given)
            columns << column(f);
        QCOMPARE(fields(orderedGridColumns(columns)), shown);
        // The constructor must apply the same ordering as orderedGridColumns to the columns it is
        // given.
        QCOMPARE(fields(GridTableModel(columns).columns()), shown);
    }

    void ensureRowIndexCell()
    {
        // Row 0 lacks row_index and row 1 already has one. Only row 0 may gain an empty string,
        // and the other cells and the existing value must stay as they were.
        QList<QVariantMap> rows = {{{QStringLiteral("a"), 1}},
                                   {{QStringLiteral("row_index"), QStringLiteral("kept")}}};
        ::ensureRowIndexCell(rows);
        QCOMPARE(rows[0].value(QStringLiteral("row_index")), QVariant(QString()));
        QCOMPARE(rows[0].value(QStringLiteral("a")), QVariant(1));
        QCOMPARE(rows[1].value(QStringLiteral("row_index")), QVariant(QStringLiteral("kept")));
    }

    // Cells from the column's function or the row's field; numbers are the position + 1 whatever
    // row_index holds; nothing is editable; an empty list has the header only.
    void cellsAndNumbers()
    {
        GridColumn computed = column(QStringLiteral("twice"));
        // Computed cell doubles field n, so the row with n = 5 reads 10 at (1, 1).
        computed.cell = [](const QVariantMap &row) -> QVariant {
            return row.value(QStringLiteral("n")).toInt() * 2;
        };
        computed.type = GridColumn::Type::Number;
        GridTableModel model({column(QStringLiteral("n")), computed});
        // The tester is attached before any rows exist, so it also checks the reset done by
        // setRows.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("TWICE"));

        // The first row carries row_index 42, yet its vertical header below reads 1. This shows
        // that numbering follows position, not that cell.
        model.setRows(
            {{{QStringLiteral("n"), 3}, {QStringLiteral("row_index"), 42}}, {{QStringLiteral("n"), 5}}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.columnCount(), 2);
        QCOMPARE(model.index(0, 0).data().toInt(), 3);
        QCOMPARE(model.index(1, 1).data().toInt(), 10);
        QCOMPARE(model.headerData(0, Qt::Vertical).toInt(), 1);
        QCOMPARE(model.headerData(1, Qt::Vertical).toInt(), 2);
        QVERIFY(!model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
        // RowRole hands back the whole row map, not a single cell.
        QCOMPARE(model.index(1, 0).data(GridTableModel::RowRole).toMap().value(QStringLiteral("n")).toInt(),
                 5);

        // Going from two rows to none must leave the header only, and the tester sees this reset
        // too.
        model.setRows({});
        QCOMPARE(model.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(TestGridTableModel)
#include "tst_grid_table_model.moc"
