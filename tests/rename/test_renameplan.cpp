/*
 * Checks the list of old and new names that PlanRename works out before a run touches the disk.
 * The table tests come in pairs: a _data method fills the rows, and the method of the same stem
 * fetches one row at a time and compares whole columns of the plan, split off by the two small
 * helpers. Two further tests look at what a plan must leave alone: the files in a folder, and the
 * other names of the same plan when one is changed. PlannedNewName, which gives a single name by
 * its index, serves as the second source that the plan has to agree with.
 */
#include "DiskFiles.h"
#include "RenamePlan.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArrayList NewNames(const RenamePlan& plan)
{
    QByteArrayList names;
    for (const RenamePair& pair : plan.pairs)
        names.append(pair.newName);
    return names;
}

QByteArrayList OldNames(const RenamePlan& plan)
{
    QByteArrayList names;
    for (const RenamePair& pair : plan.pairs)
        names.append(pair.oldName);
    return names;
}

} // namespace

// The plan alone: every name worked out, in list order, from the names and the fields only. How
// each name is made is pinned by test_newname and test_extractextension, and what a run makes of
// it by test_renamebatch.
class TestRenamePlan : public QObject
{
    Q_OBJECT
private slots:
    // Byte strings that hold a NUL carry their length, 7, because a plain literal would be cut at
    // the NUL. The expected one is written in two pieces so that the zero escape and the digit 1
    // after it are not read as one octal escape.
    void plan_data()
    {
        QTest::addColumn<QByteArrayList>("names");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("digitCount");
        QTest::addColumn<QByteArrayList>("newNames");

        QTest::newRow("three files, prefix, count 3")
            << QByteArrayList{"a.doc", "b.txt", "c"} << "img_"
            << "" << 3 << QByteArrayList{"img_001.doc", "img_002.txt", "img_003"};
        // The number comes from the position in the list, not from the name, so equal names at
        // positions 0 and 1 get 1 and 2.
        QTest::newRow("the same name twice gets two numbers")
            << QByteArrayList{"a1.txt", "a1.txt"} << "n"
            << "" << 1 << QByteArrayList{"n1.txt", "n2.txt"};
        QTest::newRow("a new name equal to the old one is planned all the same")
            << QByteArrayList{"1.txt", "b"} << ""
            << "" << 1 << QByteArrayList{"1.txt", "2"};
        // The byte E9 alone is not valid UTF-8. It must survive in the extension, while the fields
        // are encoded as UTF-8 and the old base name is dropped.
        QTest::newRow("Cyrillic fields as UTF-8, old bytes kept")
            << QByteArrayList{"caf\xE9.t\xE9xt"} << "фото_"
            << "_море" << 2 << QByteArrayList{"фото_01_море.t\xE9xt"};
        // 254 zeros and the 1 are 255 bytes, the longest file name that common Linux file systems
        // take.
        QTest::newRow("255 digits still make a name")
            << QByteArrayList{"a"} << ""
            << "" << 255 << QByteArrayList{QByteArray(254, '0') + "1"};
        // One byte over the limit leaves the new name empty, also for the file without an
        // extension. The pairs themselves stay, so the plan is as long as the list.
        QTest::newRow("256 digits make none") << QByteArrayList{"a.txt", "b"} << "x"
                                              << "" << 256 << QByteArrayList{QByteArray(), QByteArray()};
        QTest::newRow("the spin box's highest makes none")
            << QByteArrayList{"a.txt"} << ""
            << "" << 1000000000 << QByteArrayList{QByteArray()};
        // Refused by the run, never cut short here.
        QTest::newRow("NUL bytes stay in the names")
            << QByteArrayList{QByteArray("a\0b.txt", 7)} << QString(u'n') + QChar(0) << "" << 1
            << QByteArrayList{QByteArray("n\0"
                                         "1.txt",
                                         7)};
        QTest::newRow("no names, no pairs") << QByteArrayList{} << "x"
                                            << "y" << 3 << QByteArrayList{};
    }
    void plan()
    {
        QFETCH(QByteArrayList, names);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(int, digitCount);
        QFETCH(QByteArrayList, newNames);

        const RenamePlan plan = PlanRename("/some/folder", names, prefix, suffix, digitCount);

        QCOMPARE(plan.folder, QByteArray("/some/folder"));
        QCOMPARE(OldNames(plan), names);
        QCOMPARE(NewNames(plan), newNames);
    }

    void numbering_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<int>("digitCount");
        QTest::addColumn<QByteArrayList>("newNames");

        QTest::newRow("the defaults: from 1 by 1")
            << qint64(1) << qint64(1) << 3 << QByteArrayList{"p001.jpg", "p002.jpg", "p003"};
        QTest::newRow("from 0") << qint64(0) << qint64(1) << 1 << QByteArrayList{"p0.jpg", "p1.jpg", "p2"};
        // The number is first + index * step: 41, 41 + 10 = 51, 41 + 20 = 61, each padded to three
        // digits.
        QTest::newRow("from 41 by 10, padded")
            << qint64(41) << qint64(10) << 3 << QByteArrayList{"p041.jpg", "p051.jpg", "p061"};
        // The digit count is a least width: 98 and 99 fill two digits, and 100 takes three instead
        // of being cut.
        QTest::newRow("numbers beyond the digit count grow")
            << qint64(98) << qint64(1) << 2 << QByteArrayList{"p98.jpg", "p99.jpg", "p100"};
        QTest::newRow("the highest first number and step")
            << Numbering::kMostFirst << Numbering::kMostStep << 4
            << QByteArrayList{"p1000000000.jpg", "p1001000000.jpg", "p1002000000"};
    }
    void numbering()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, step);
        QFETCH(int, digitCount);
        QFETCH(QByteArrayList, newNames);

        const QByteArrayList names{"a.jpg", "b.jpg", "c"};
        // The last argument holds the first number and the step, in that order. The plan() test
        // leaves it out and so relies on the default numbering, 1 by 1.
        const RenamePlan plan =
            PlanRename("/f", names, QStringLiteral("p"), QString(), digitCount, {first, step});
        QCOMPARE(NewNames(plan), newNames);
        // A single name as the plan gives it, as the list's tooltip asks for it.
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(PlannedNewName(names[i], i, QStringLiteral("p"), QString(), digitCount, {first, step}),
                     newNames[i]);
    }

    // Planning looks at no file: the folder's files are as they were, taken names included, and a
    // folder that is not there plans as well.
    void planningTouchesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray where = QFile::encodeName(dir.path());
        WriteFile(where + "/a.txt", "a");
        // This file holds the very name that a.txt is planned to get, so a plan that avoided taken
        // names would show here.
        WriteFile(where + "/1.txt", "taken");

        const RenamePlan plan = PlanRename(where, {"a.txt", "gone.txt"}, "", "", 1);
        const RenamePlan nowhere = PlanRename(where + "/missing", {"a.txt"}, "", "", 1);

        // gone.txt was not written to the folder, yet it takes number 2 like a listed file.
        QCOMPARE(NewNames(plan), (QByteArrayList{"1.txt", "2.txt"}));
        QCOMPARE(NewNames(nowhere), QByteArrayList{"1.txt"});
        QCOMPARE(FileNamesIn(where), (QByteArrayList{"1.txt", "a.txt"}));
        QCOMPARE(ReadFile(where + "/1.txt"), QByteArray("taken"));
    }

    // The plan's new names share blocks: each is the name the plan gives alone, and one changed
    // or let go leaves the others as they were.
    void newNamesAreEachTheirOwn()
    {
        QByteArrayList names;
        // Three kinds of names take turns: with an extension, ending in dots and spaces, and
        // plain. For i = 0, 1, 2 they are "file 0.jpg", "file 1. . " and "file 2".
        for (int i = 0; i < 1000; ++i)
            names.append("file " + QByteArray::number(i) + (i % 3 == 0 ? ".jpg" : i % 3 == 1 ? ". . " : ""));
        RenamePlan plan =
            PlanRename("/nowhere", names, QStringLiteral("p "), QStringLiteral(" s."), 4, {7, 3});
        QCOMPARE(plan.pairs.size(), names.size());
        for (qsizetype i = 0; i < names.size(); ++i)
            QCOMPARE(plan.pairs[i].newName,
                     PlannedNewName(names[i], i, QStringLiteral("p "), QStringLiteral(" s."), 4, {7, 3}));
        QCOMPARE(plan.pairs[0].newName, QByteArray("p 0007 s..jpg"));
        // Index 1 gets 7 + 3 = 10. With nothing but dots and spaces after it, the suffix loses its
        // closing dot, whereas at index 0 the dot stays because .jpg follows.
        QCOMPARE(plan.pairs[1].newName, QByteArray("p 0010 s"));

        // A QByteArray copy shares its bytes with the original until one of them is written to, so
        // the append below must leave this copy as it was.
        const QByteArray kept = plan.pairs[1].newName;
        // The three changes differ in kind: a byte written in place, a name that grows, and a name
        // let go. Each could spoil a neighbour in a shared block in its own way.
        plan.pairs[0].newName[0] = 'q';
        plan.pairs[1].newName.append("/more");
        plan.pairs[2].newName = {};
        QCOMPARE(plan.pairs[0].newName, QByteArray("q 0007 s..jpg"));
        QCOMPARE(plan.pairs[1].newName, QByteArray("p 0010 s/more"));
        QCOMPARE(kept, QByteArray("p 0010 s"));
        for (qsizetype i = 3; i < names.size(); ++i)
            QCOMPARE(plan.pairs[i].newName,
                     PlannedNewName(names[i], i, QStringLiteral("p "), QStringLiteral(" s."), 4, {7, 3}));
    }
};

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(TestRenamePlan)
#include "test_renameplan.moc"
