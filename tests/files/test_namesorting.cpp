#include "FileNameOrder.h"

#include <QTest>

#include <algorithm>

// One sorting through reading after reading, as the list reads its folder again: each reading is
// compared with the same names sorted by a sorting of its own. Between readings the sorting keeps
// only the order it found and a hash of each name, makes its buffers to the size of the reading
// before, and lets the earlier names that the new list does not take go before it makes its own.
namespace {

QList<FileName> NamesOf(const QStringList& texts)
{
    QList<FileName> names;
    for (const QString& text : texts)
        names.append(FileName(text.toUtf8()));
    return names;
}

QStringList Renamed(const QStringList& texts, const QString& prefix, int every)
{
    QStringList renamed = texts;
    for (qsizetype i = 0; i < renamed.size(); i += every)
        renamed[i] = prefix + renamed[i];
    return renamed;
}

QStringList Folder(int count, const QString& stem)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QStringLiteral("%1_%2.txt").arg(stem).arg((i * 7919) % count));
    return texts;
}

QList<FileName> Sorted(const FileNameOrder& order, const QStringList& texts)
{
    QList<FileName> names = NamesOf(texts);
    order.sort(names);
    return names;
}

} // namespace

class TestNameSorting : public QObject
{
    Q_OBJECT

private slots:
    void readingsInTurn_data()
    {
        QTest::addColumn<QList<QStringList>>("readings");
        const QStringList folder = Folder(3000, QStringLiteral("photo"));
        QTest::newRow("the same names again: the order found before serves")
            << QList<QStringList>{folder, folder};
        QTest::newRow("a third of the names renamed: the others are taken over")
            << QList<QStringList>{folder, Renamed(folder, QStringLiteral("a-"), 3), folder};
        QTest::newRow("every name renamed, as after a batch")
            << QList<QStringList>{folder, Renamed(folder, QStringLiteral("renamed-"), 1), folder};
        QTest::newRow("a larger folder after a smaller one, and back")
            << QList<QStringList>{Folder(50, QStringLiteral("x")), folder, Folder(50, QStringLiteral("x"))};
        QTest::newRow("names beyond ASCII: texts kept apart, and names the collator sorts")
            << QList<QStringList>{QStringList{QStringLiteral("Отчёт.docx"), QStringLiteral("ёлка.jpg"),
                                              QStringLiteral("b.txt"), QStringLiteral("😀 party.png"),
                                              QStringLiteral("汉字.txt"), QStringLiteral("a.txt")},
                                  QStringList{QStringLiteral("ёлка.jpg"), QStringLiteral("Отчёт (2).docx"),
                                              QStringLiteral("😀 party.png"), QStringLiteral("a.txt")}};
        QTest::newRow("no names, then some, then none")
            << QList<QStringList>{QStringList{}, folder, QStringList{}, folder};
    }
    void readingsInTurn()
    {
        QFETCH(QList<QStringList>, readings);
        const FileNameOrder order{QLocale(QLocale::English)};
        FileNameOrder::Sorting sorting(order);
        QList<FileName> earlier;
        for (qsizetype r = 0; r < readings.size(); ++r) {
            sorting.start();
            for (const FileName& name : NamesOf(readings[r]))
                sorting.add(name.bytes(), name.text());
            QList<FileName> names;
            sorting.appendSorted(names, std::move(earlier));
            const QList<FileName> expected = Sorted(order, readings[r]);
            QCOMPARE(names.size(), expected.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                QCOMPARE(names[i].bytes(), expected[i].bytes());
                QCOMPARE(names[i].text(), expected[i].text());
            }
            earlier = std::move(names);
        }
    }

    // Sorted by given texts (the keys of an order made from the names), the names are in the keys'
    // order and show their own texts, not the keys: those made anew and those taken over from the
    // earlier list alike. The keys here run against the names' own order.
    void keyedNamesShowTheirOwnTexts()
    {
        const FileNameOrder order{QLocale(QLocale::English)};
        FileNameOrder::Sorting sorting(order, true);
        const auto keyOf = [](const QString& text) {
            return QStringLiteral("z") + QChar(u'z' - text.front().unicode() + u'a');
        };
        const QStringList first{QStringLiteral("b.txt"), QStringLiteral("a.txt"), QStringLiteral("c.txt")};
        sorting.start();
        for (const QString& text : first)
            sorting.add(text.toUtf8(), keyOf(text));
        QList<FileName> names;
        sorting.appendSorted(names);
        QCOMPARE(names.size(), 3);
        QCOMPARE(names[0].text(), QStringLiteral("c.txt"));
        QCOMPARE(names[1].text(), QStringLiteral("b.txt"));
        QCOMPARE(names[2].text(), QStringLiteral("a.txt"));
        const QStringList second{QStringLiteral("c.txt"), QStringLiteral("d.txt"), QStringLiteral("a.txt")};
        sorting.start();
        for (const QString& text : second)
            sorting.add(text.toUtf8(), keyOf(text));
        QList<FileName> again;
        sorting.appendSorted(again, std::move(names));
        QCOMPARE(again.size(), 3);
        QCOMPARE(again[0].bytes(), QByteArray("d.txt"));
        QCOMPARE(again[0].text(), QStringLiteral("d.txt"));
        QCOMPARE(again[1].bytes(), QByteArray("c.txt"));
        QCOMPARE(again[1].text(), QStringLiteral("c.txt"));
        QCOMPARE(again[2].bytes(), QByteArray("a.txt"));
        QCOMPARE(again[2].text(), QStringLiteral("a.txt"));
    }
};

QTEST_GUILESS_MAIN(TestNameSorting)
#include "test_namesorting.moc"
