#include "DiskFiles.h"
#include "ListOrder.h"
#include "NameText.h"
#include "NumberOrderKey.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ListOrder)
Q_DECLARE_METATYPE(OrderKeyKind)

namespace {

constexpr long long kSecond = 1000000000LL;

} // namespace

class TestListOrders : public QObject
{
    Q_OBJECT

private slots:
    void everyOrderHasItsRow_data()
    {
        QTest::addColumn<ListOrder>("order");
        QTest::addColumn<OrderKeyKind>("kind");
        QTest::addColumn<bool>("textMadeFromName");
        QTest::newRow("by name: the name's own text") << ListOrder::Name << OrderKeyKind::Text << false;
        QTest::newRow("by numbers: a text made from the name")
            << ListOrder::Numbers << OrderKeyKind::Text << true;
        QTest::newRow("by modification: a number") << ListOrder::Modified << OrderKeyKind::Number << false;
        QTest::newRow("by date taken: a number") << ListOrder::Taken << OrderKeyKind::Number << false;
        QTest::newRow("by size: a number") << ListOrder::Size << OrderKeyKind::Number << false;
    }
    void everyOrderHasItsRow()
    {
        QFETCH(ListOrder, order);
        QFETCH(OrderKeyKind, kind);
        QFETCH(bool, textMadeFromName);
        const ListOrderRow& row = ListOrderRowOf(order);
        QCOMPARE(row.order, order);
        QCOMPARE(row.kind, kind);
        QCOMPARE(row.textKey != nullptr, textMadeFromName);
        QCOMPARE(row.numberKeys != nullptr, kind == OrderKeyKind::Number);
        // The row stands at its order's place, so that the menu's rows, made in the table's order,
        // line up with it.
        QCOMPARE(&ListOrders()[size_t(order)], &row);
    }

    void tableHoldsEachOrderOnce()
    {
        // The five orders of the data rows above, each once: a new order without a row shows here.
        QCOMPARE(ListOrders().size(), size_t(5));
        for (size_t i = 0; i < ListOrders().size(); ++i)
            QCOMPARE(size_t(ListOrders()[i].order), i);
    }

    void numbersSortByTheNumberKey()
    {
        QString key;
        QString expected;
        for (const QString& text : {QStringLiteral("file9.txt"), QStringLiteral("IMG_0010 (2).jpg")}) {
            ListOrderRowOf(ListOrder::Numbers).textKey(text, key);
            NumberOrderKey(text, expected);
            QCOMPARE(key, expected);
        }
    }

    // Each number order's keys, from real files: the last change, the size, and the date taken
    // with the last change standing in for a file that is no photo; a name that is not in the
    // folder keeps 0.
    void numberKeysOfRealFiles_data()
    {
        QTest::addColumn<ListOrder>("order");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::addColumn<int>("standIns");
        QTest::newRow("modified: seconds of the last change")
            << ListOrder::Modified << QList<qint64>{300, 100, 0} << 0;
        QTest::newRow("size: bytes") << ListOrder::Size << QList<qint64>{1, 5, 0} << 0;
        QTest::newRow("taken: no photo, so the last change, each a stand-in")
            << ListOrder::Taken << QList<qint64>{300, 100, 0} << 3;
    }
    void numberKeysOfRealFiles()
    {
        QFETCH(ListOrder, order);
        QFETCH(QList<qint64>, expected);
        QFETCH(int, standIns);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray folder = NameBytes(dir.path());
        WriteFile(folder + "/a.txt", "1");
        WriteFile(folder + "/b.txt", "12345");
        QVERIFY(SetModifiedAt(folder + "/a.txt", 300 * kSecond));
        QVERIFY(SetModifiedAt(folder + "/b.txt", 100 * kSecond));
        const QList<FileName> names{FileName("a.txt"), FileName("b.txt"), FileName("gone.txt")};
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(fd >= 0);
        std::vector<qint64> keys(size_t(names.size()), 0);
        QSet<QByteArray> found;
        ListOrderRowOf(order).numberKeys({fd, folder, names, keys, found});
        ::close(fd);
        QCOMPARE(QList<qint64>(keys.begin(), keys.end()), expected);
        QCOMPARE(found.size(), standIns);
    }
};

QTEST_GUILESS_MAIN(TestListOrders)
#include "test_listorders.moc"
