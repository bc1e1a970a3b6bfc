#include "NameBlocks.h"

#include <QTest>

#include <memory>

// Names made in shared blocks are each one's own bytes, NUL-ended as Qt's own, and stay right
// however the others are changed, copied or let go.
class TestNameBlocks : public QObject
{
    Q_OBJECT
private slots:
    void namesAreTheirBytes_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::newRow("a few short names") << QByteArrayList{"a.txt", "b", "photo 001.jpg"};
        QTest::newRow("an empty name among others") << QByteArrayList{"a", "", "b"};
        QByteArrayList many;
        for (int i = 0; i < 2000; ++i)
            many.append("name " + QByteArray::number(i) + ".txt");
        QTest::newRow("enough names for several blocks") << many;
        QTest::newRow("a name longer than a block")
            << QByteArrayList{"a", QByteArray(10000, 'x'), "b", QByteArray(4096, 'y')};
    }
    void namesAreTheirBytes()
    {
        QFETCH(QByteArrayList, names);
        auto blocks = std::make_unique<NameBlocks>();
        QByteArrayList made;
        for (const QByteArray& name : names)
            made.append(blocks->add(name));
        // The names outlive what made them.
        blocks.reset();
        QCOMPARE(made, names);
        for (const QByteArray& name : std::as_const(made))
            QCOMPARE(name.constData()[name.size()], '\0');
    }

    // A name changed, appended to or let go leaves the names beside it in its block as they were.
    void aChangedNameLeavesTheOthersAlone()
    {
        NameBlocks blocks;
        QByteArray first = blocks.add("first.txt");
        QByteArray second = blocks.add("second.txt");
        QByteArray third = blocks.add("third.txt");
        const QByteArray copy = second;

        second[0] = 'S';
        first.append(" and more");
        third.clear();

        QCOMPARE(first, QByteArray("first.txt and more"));
        QCOMPARE(second, QByteArray("Second.txt"));
        QCOMPARE(copy, QByteArray("second.txt"));
        QVERIFY(third.isEmpty());
        const QByteArray fourth = blocks.add("fourth.txt");
        QCOMPARE(fourth, QByteArray("fourth.txt"));
        QCOMPARE(copy, QByteArray("second.txt"));
        QCOMPARE(copy.constData()[copy.size()], '\0');
    }
};

QTEST_GUILESS_MAIN(TestNameBlocks)
#include "test_nameblocks.moc"
