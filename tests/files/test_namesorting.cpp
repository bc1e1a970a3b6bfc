#include "FileNameOrder.h"
#include "NameText.h"

#include <QTest>

#include <algorithm>

// One sorting through reading after reading, as the list reads its folder again: each reading is
// compared with the same names sorted by a sorting of its own. Between readings the sorting keeps
// only the order it found and a hash of each name, makes its buffers to the size of the reading
// before, and lets the earlier names go before it makes its own.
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
        QTest::newRow("a third of the names renamed")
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

    // The names of a reading share one block of bytes, yet each is a name of its own: each ends
    // with a NUL (the system calls take its bytes as they are), one changed leaves the others as
    // they were, and one kept outlives the list and the sorting, however it is changed then.
    void namesOfOneReadingStayApart()
    {
        const QByteArrayList added{"b.txt",
                                   "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.docx",
                                   "caf\xe9.txt",
                                   "a.txt",
                                   "\xd0\x9f\xd1.txt",
                                   "c"};
        const QByteArrayList sorted{
            "a.txt",           "b.txt", "c", "caf\xe9.txt", "\xd0\x9e\xd1\x82\xd1\x87\xd1\x91\xd1\x82.docx",
            "\xd0\x9f\xd1.txt"};
        QByteArray kept;
        QByteArray changed;
        {
            const FileNameOrder order{QLocale(QLocale::English)};
            FileNameOrder::Sorting sorting(order);
            sorting.start();
            for (const QByteArray& bytes : added)
                sorting.add(bytes, NameText(bytes));
            QList<FileName> names;
            sorting.appendSorted(names);
            QCOMPARE(names.size(), sorted.size());
            for (qsizetype i = 0; i < names.size(); ++i) {
                QCOMPARE(names[i].bytes(), sorted[i]);
                QCOMPARE(names[i].text(), NameText(sorted[i]));
                QCOMPARE(names[i].bytes().constData()[names[i].bytes().size()], '\0');
            }
            changed = names[1].bytes();
            changed[0] = 'B';
            changed.append("-more");
            QCOMPARE(changed, QByteArray("B.txt-more"));
            for (qsizetype i = 0; i < names.size(); ++i)
                QCOMPARE(names[i].bytes(), sorted[i]);
            kept = names[3].bytes();
        }
        QCOMPARE(kept, sorted[3]);
        QCOMPARE(NameText(kept), QStringLiteral("caf\uFFFD.txt"));
        QCOMPARE(changed, QByteArray("B.txt-more"));
        // The last holder of the block: it may now grow where the other names were.
        kept.append("-x");
        kept.prepend("y-");
        QCOMPARE(kept, QByteArray("y-caf\xe9.txt-x"));
        kept.squeeze();
        QCOMPARE(kept, QByteArray("y-caf\xe9.txt-x"));
    }

    // A copy of a name that grows takes room for itself, not for the names before it in the
    // reading's bytes (Qt keeps the room before a string's bytes when it copies it to grow it).
    void aGrownCopyOfANameStaysSmall()
    {
        const FileNameOrder order{QLocale(QLocale::English)};
        FileNameOrder::Sorting sorting(order);
        const QStringList texts = Folder(20000, QStringLiteral("photo"));
        sorting.start();
        for (const QString& text : texts)
            sorting.add(text.toUtf8(), text);
        QList<FileName> names;
        sorting.appendSorted(names);
        QCOMPARE(names.size(), texts.size());
        for (const FileName& name : {names.first(), names.last()}) {
            QByteArray grown = name.bytes();
            grown.append(".bak");
            QCOMPARE(grown, name.bytes() + ".bak");
            QVERIFY2(grown.data_ptr()->allocatedCapacity() < 16 * 1024, grown.constData());
        }
    }

    // A folder read again unchanged: the earlier names are the new list's, not copied.
    void namesReadAgainUnchangedAreTheEarlierOnes()
    {
        const FileNameOrder order{QLocale(QLocale::English)};
        FileNameOrder::Sorting sorting(order);
        const QStringList texts = Folder(100, QStringLiteral("photo"));
        QList<FileName> earlier;
        QList<FileName> names;
        for (int r = 0; r < 2; ++r) {
            earlier = std::move(names);
            names = {};
            const QList<FileName> held = earlier;
            sorting.start();
            for (const QString& text : texts)
                sorting.add(text.toUtf8(), text);
            sorting.appendSorted(names, std::move(earlier));
            QCOMPARE(names.size(), texts.size());
            if (r == 1) {
                for (qsizetype i = 0; i < names.size(); ++i)
                    QCOMPARE(static_cast<const void*>(names[i].bytes().constData()),
                             static_cast<const void*>(held[i].bytes().constData()));
            }
        }
    }

    // Sorted by given texts (the keys of an order made from the names), the names are in the keys'
    // order and show their own texts, not the keys, in every reading. The keys here run against the names'
    // own order.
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

    // A name's size and its text's length are kept in 16 bits, and a longer one apart: none that
    // a folder gives is, but a caller's own names and the keys given may be. Names about those
    // limits, alone and beside short ones, come in order with all their bytes, read again
    // unchanged, then with one changed (the keys made late, from the texts kept), and sorted by
    // given keys about the same limits.
    void namesAboutTheFieldsLimits()
    {
        QStringList texts{QStringLiteral("b.txt"), QStringLiteral("Ёлка.txt"), QStringLiteral("a.txt")};
        for (const qsizetype size : {0x7ffe, 0x7fff, 0x8000, 70000}) {
            texts.append(QString(size - 1, u'a') + u'c');
            texts.append(QStringLiteral("b") + QString(size - 1, u'-'));
        }
        // Two bytes a character: the longest one's text is over 16 bits as well.
        for (const qsizetype length : {0x3fff, 0x4000, 0x8000})
            texts.append(QString(length - 1, u'ё') + u'я');
        const FileNameOrder order{QLocale(QLocale::English)};
        const auto sortedByName = [&](const QStringList& texts) {
            QList<FileName> names = NamesOf(texts);
            std::sort(names.begin(), names.end(),
                      [&](const FileName& a, const FileName& b) { return order.compare(a, b) < 0; });
            return names;
        };
        FileNameOrder::Sorting sorting(order);
        QList<FileName> earlier;
        const QStringList renamed = Renamed(texts, QStringLiteral("z"), 4);
        for (const QStringList& reading : {texts, texts, renamed}) {
            sorting.start();
            for (const FileName& name : NamesOf(reading))
                sorting.add(name.bytes(), name.text());
            QList<FileName> names;
            sorting.appendSorted(names, std::move(earlier));
            const QList<FileName> expected = sortedByName(reading);
            QCOMPARE(names.size(), expected.size());
            for (qsizetype i = 0; i < names.size(); ++i)
                QCOMPARE(names[i].bytes(), expected[i].bytes());
            earlier = std::move(names);
        }

        // The keys run against the names' own order, the longest first.
        const QStringList keyed{QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt"),
                                QStringLiteral("4.txt"), QStringLiteral("5.txt")};
        const qsizetype lengths[] = {70000, 0x10000, 0xffff, 0xfffe, 3};
        FileNameOrder::Sorting byKeys(order, true);
        for (int r = 0; r < 2; ++r) {
            byKeys.start();
            for (qsizetype i = 0; i < keyed.size(); ++i)
                byKeys.add(keyed[i].toUtf8(), QString(lengths[i], u'x'));
            QList<FileName> names;
            byKeys.appendSorted(names, std::move(earlier));
            QCOMPARE(names.size(), keyed.size());
            for (qsizetype i = 0; i < names.size(); ++i)
                QCOMPARE(names[i].text(), keyed[keyed.size() - 1 - i]);
            earlier = std::move(names);
        }
    }
};

QTEST_GUILESS_MAIN(TestNameSorting)
#include "test_namesorting.moc"
