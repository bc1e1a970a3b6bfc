/*
 * Checks the order in which FileList gives a folder's names: by digits as numbers, by modification
 * time, size or date of taking, turned round, and moved by hand. A test fills a temporary folder
 * through Fixture, opens it in the list, sets an order and compares the names' texts with a list
 * written out in full. Contents, times and photo dates have to be on the disk before the list is
 * opened, or before read() when the folder changes later. Several tests read twice, since an order
 * must outlast a new reading.
 */
#include "DiskFiles.h"
#include "FileList.h"
#include "PhotoFiles.h"
#include "NameText.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList textsOf(const FileList& list)
{
    QStringList texts;
    for (const FileName& name : list.names())
        texts << name.text();
    return texts;
}

// A list in its own folder, in a named locale, with the files given made there.
struct Fixture
{
    // Declared before the list, so it is destroyed after it: the folder still exists while the
    // list goes.
    QTemporaryDir dir;
    FileList list;

    explicit Fixture(const QStringList& files = {})
    {
        // A fixed locale keeps the expected lists the same on every machine. It shows where
        // scripts meet: English puts Latin before Cyrillic, Russian the other way round.
        list.setCollationLocale(QLocale(QLocale::English));
        list.setReadingEnabled(true);
        for (const QString& file : files)
            make(file);
    }
    QByteArray path(const QString& name) const { return NameBytes(dir.filePath(name)); }
    void make(const QString& name, const QByteArray& content = {}) const { WriteFile(path(name), content); }
    // Apart from the constructor, so that a test can still add files, contents and times before
    // the list first looks at the folder.
    void open() { list.takePath(dir.path()); }
};

// Nanoseconds in a second. SetModifiedAt is given times since the epoch in nanoseconds, about
// 1.7e18 for 2023, which needs 64 bits.
constexpr long long kSecond = 1000000000LL;

} // namespace

class TestListOrder : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each data row too, not just once for each test function.
    void init()
    {
        // Each test starts somewhere that exists; earlier tests' folders are gone.
        QVERIFY(QDir::setCurrent(QDir::tempPath()));
    }

    void byNumbers_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("numbers alone") << QStringList{"10.jpg", "2.jpg", "1.jpg", "100.jpg"}
                                       << QStringList{"1.jpg", "2.jpg", "10.jpg", "100.jpg"};
        // A name that ends where another goes on with a number comes first: "file" before "file1".
        QTest::newRow("number at the end") << QStringList{"file10", "file9", "file1", "file"}
                                           << QStringList{"file", "file1", "file9", "file10"};
        QTest::newRow("number in the middle")
            << QStringList{"img12a.jpg", "img3a.jpg", "img3b.jpg", "img100a.jpg"}
            << QStringList{"img3a.jpg", "img3b.jpg", "img12a.jpg", "img100a.jpg"};
        // Each run of digits is a number of its own and the dot is no decimal point: in v1.9 and
        // v1.10 the ones are equal, then 9 is less than 10.
        QTest::newRow("several numbers") << QStringList{"v1.10.txt", "v1.9.txt", "v10.1.txt", "v2.1.txt"}
                                         << QStringList{"v1.9.txt", "v1.10.txt", "v2.1.txt", "v10.1.txt"};
        QTest::newRow("leading zeros count as the number")
            << QStringList{"007.txt", "10.txt", "8.txt", "0009.txt"}
            << QStringList{"007.txt", "8.txt", "0009.txt", "10.txt"};
        // 0 and 00 are equal, so "a0" and "a00x" are decided by what follows: nothing comes before
        // "x". "a01" and "a1" are equal throughout and fall back to the order by name, where the
        // character 0 precedes 1.
        QTest::newRow("zero before one")
            << QStringList{"a1", "a0", "a00x", "a01"} << QStringList{"a0", "a00x", "a01", "a1"};
        // All three are 7, so the names are compared character by character: "007" and "07" part
        // at the second character, 0 against 7.
        QTest::newRow("equal numbers: by name")
            << QStringList{"07.txt", "7.txt", "007.txt"} << QStringList{"007.txt", "07.txt", "7.txt"};
        QTest::newRow("Cyrillic names") << QStringList{"фото10.jpg", "Фото2.jpg", "фото1.jpg", "альбом3.jpg"}
                                        << QStringList{"альбом3.jpg", "фото1.jpg", "Фото2.jpg", "фото10.jpg"};
        QTest::newRow("Latin and Cyrillic together")
            << QStringList{"снимок 10.png", "Shot 2.png", "снимок 9.png", "shot 10.png"}
            << QStringList{"Shot 2.png", "shot 10.png", "снимок 9.png", "снимок 10.png"};
        QTest::newRow("case ignored as by name")
            << QStringList{"B2", "a10", "A3", "b1"} << QStringList{"A3", "a10", "b1", "B2"};
        // Thirty digits do not fit in a 64-bit integer, and a double could not tell the last two
        // names apart. The run of nines starts with a higher digit but is shorter, so it is the
        // smaller number.
        QTest::newRow("very long digit runs")
            << QStringList{"x123456789012345678901234567890.txt", "x99999999999999999999.txt",
                           "x123456789012345678901234567889.txt", "x5.txt"}
            << QStringList{"x5.txt", "x99999999999999999999.txt", "x123456789012345678901234567889.txt",
                           "x123456789012345678901234567890.txt"};
        QTest::newRow("no digits: as by name")
            << QStringList{"b", "A", "c", "a"} << QStringList{"A", "a", "b", "c"};
        // The text before the digits decides first: DSC01234 stays ahead of IMG_0042 although 1234
        // is more than 42.
        QTest::newRow("two cameras") << QStringList{"IMG_0042.JPG", "DSC01234.JPG", "IMG_0100.JPG",
                                                    "DSC00999.JPG"}
                                     << QStringList{"DSC00999.JPG", "DSC01234.JPG", "IMG_0042.JPG",
                                                    "IMG_0100.JPG"};
    }

    void byNumbers()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        Fixture f(files);
        f.open();
        f.list.setOrder(ListOrder::Numbers);
        QCOMPARE(textsOf(f.list), expected);
        // Sorting must move a name's bytes and text together. The check works because all names in
        // these rows are valid UTF-8.
        for (const FileName& name : f.list.names())
            QCOMPARE(name.bytes(), name.text().toUtf8());
        // Read again, the same order.
        f.list.read();
        QCOMPARE(textsOf(f.list), expected);
    }

    // Read again after the folder changed, the names and their texts are a fresh reading's.
    void byNumbersReadAgainAfterAChange()
    {
        Fixture f({"img10.jpg", "img9.jpg", "фото2.jpg", "b", "a1"});
        f.open();
        f.list.setOrder(ListOrder::Numbers);
        // One name goes and two come, each next to a number it must be weighed against: 11 after
        // 10, and 10 after 2 in the Cyrillic names.
        QVERIFY(QFile::remove(f.dir.filePath(QStringLiteral("img9.jpg"))));
        f.make("img11.jpg");
        f.make("фото10.jpg");
        f.list.read();
        const QStringList expected{"a1", "b", "img10.jpg", "img11.jpg", "фото2.jpg", "фото10.jpg"};
        QCOMPARE(textsOf(f.list), expected);
        for (const FileName& name : f.list.names())
            QCOMPARE(name.bytes(), name.text().toUtf8());
        // This time the folder has not changed since the last reading, and the result must not
        // either.
        f.list.read();
        QCOMPARE(textsOf(f.list), expected);
    }

    void byNumbersKeepsNamesThatAreNoUtf8()
    {
        Fixture f;
        WriteFile(f.path(QStringLiteral("a10")), {});
        // Joined from raw bytes, since path() takes a QString, which cannot carry the lone byte
        // 0xFF through to the file name.
        WriteFile(QFile::encodeName(f.dir.path()) + "/a2\xff", {});
        f.open();
        f.list.setOrder(ListOrder::Numbers);
        QCOMPARE(f.list.count(), 2);
        // 2 comes before 10 in spite of the bad byte. The bytes stay as they are on the disk; only
        // the text shows the replacement character.
        QCOMPARE(f.list.names()[0].bytes(), QByteArray("a2\xff"));
        QCOMPARE(f.list.names()[0].text(), QStringLiteral("a2\uFFFD"));
        QCOMPARE(f.list.names()[1].bytes(), QByteArray("a10"));
        // Qt's folder cannot remove a name that is no UTF-8.
        QVERIFY(RemoveTree(QFile::encodeName(f.dir.path())));
    }

    void byModificationTimeTiesByName()
    {
        Fixture f({"c.txt", "a.txt", "b.txt", "d.txt"});
        QVERIFY(SetModifiedAt(f.path("c.txt"), 1000 * kSecond));
        QVERIFY(SetModifiedAt(f.path("a.txt"), 3000 * kSecond));
        QVERIFY(SetModifiedAt(f.path("b.txt"), 2000 * kSecond));
        QVERIFY(SetModifiedAt(f.path("d.txt"), 2000 * kSecond));
        f.open();
        f.list.setOrder(ListOrder::Modified);
        QCOMPARE(textsOf(f.list), (QStringList{"c.txt", "b.txt", "d.txt", "a.txt"}));
        // Turning round reverses the whole list, ties included: b.txt and d.txt have the same
        // time, and now d.txt comes first.
        f.list.setReversed(true);
        QCOMPARE(textsOf(f.list), (QStringList{"a.txt", "d.txt", "b.txt", "c.txt"}));
    }

    void bySizeTiesByName()
    {
        Fixture f;
        f.make("big", QByteArray(300, 'x'));
        f.make("empty");
        // "B" and "a" both hold two bytes, so the name decides, with case ignored: "a" first,
        // though the byte of "B" is lower.
        f.make("B", "12");
        f.make("a", "34");
        f.open();
        f.list.setOrder(ListOrder::Size);
        QCOMPARE(textsOf(f.list), (QStringList{"empty", "a", "B", "big"}));
        // The file at index 0 is empty and has no date of taking, but the list reports that only
        // while it is ordered by that date.
        QVERIFY(!f.list.lacksDateTaken(0));
    }

    void reversedNameOrder()
    {
        Fixture f({"b", "A", "c", "a"});
        f.open();
        QCOMPARE(f.list.order(), ListOrder::Name);
        QVERIFY(!f.list.reversed());
        f.list.setReversed(true);
        QCOMPARE(textsOf(f.list), (QStringList{"c", "b", "a", "A"}));
        // Read again, still turned round; back again, the order by name.
        f.list.read();
        QCOMPARE(textsOf(f.list), (QStringList{"c", "b", "a", "A"}));
        // And after the folder changed.
        QVERIFY(QFile::remove(f.dir.filePath(QStringLiteral("b"))));
        f.make("d");
        f.make("B");
        f.list.read();
        QCOMPARE(textsOf(f.list), (QStringList{"d", "c", "B", "a", "A"}));
        f.list.setReversed(false);
        QCOMPARE(textsOf(f.list), (QStringList{"A", "a", "B", "c", "d"}));
    }

    // Photos with the date of taking are ordered by it; files without one by their last change,
    // among them, and the list tells which those are.
    void byDateTaken()
    {
        Fixture f;
        QVERIFY(
            WritePhoto(f.path("IMG_0042.JPG"), "JPG", "Exif.Photo.DateTimeOriginal", "2023:05:01 12:00:00"));
        QVERIFY(
            WritePhoto(f.path("DSC01234.JPG"), "JPG", "Exif.Photo.DateTimeOriginal", "2023:05:01 11:00:00"));
        QVERIFY(
            WritePhoto(f.path("DSC01235.JPG"), "JPG", "Exif.Photo.DateTimeOriginal", "2023:05:01 13:00:00"));
        // Taken at the same second as IMG_0042.JPG, so the name decides and this one comes second.
        QVERIFY(WritePhoto(f.path("same-time-b.png"), "PNG", "Exif.Photo.DateTimeOriginal",
                           "2023:05:01 12:00:00"));
        QVERIFY(WritePhoto(f.path("scan.jpg"), "JPG"));
        f.make("notes.txt", "text");
        // Half past twelve in local time, despite the name: between the photos of 12:00 and the
        // one of 13:00, so scan.jpg must land there. notes.txt, a day (86400 seconds) earlier,
        // comes first.
        const qint64 noon = QDateTime(QDate(2023, 5, 1), QTime(12, 30)).toSecsSinceEpoch();
        QVERIFY(SetModifiedAt(f.path("scan.jpg"), noon * kSecond));
        QVERIFY(SetModifiedAt(f.path("notes.txt"), (noon - 86400) * kSecond));
        f.open();
        f.list.setOrder(ListOrder::Taken);
        const QStringList expected{"notes.txt",       "DSC01234.JPG", "IMG_0042.JPG",
                                   "same-time-b.png", "scan.jpg",     "DSC01235.JPG"};
        QCOMPARE(textsOf(f.list), expected);
        QList<bool> undated;
        for (int i = 0; i < f.list.count(); ++i)
            undated << f.list.lacksDateTaken(i);
        QCOMPARE(undated, (QList<bool>{true, false, false, false, true, false}));
        // An index outside the list is answered with false, both below zero and at the count.
        QVERIFY(!f.list.lacksDateTaken(-1));
        QVERIFY(!f.list.lacksDateTaken(f.list.count()));

        f.list.setOrder(ListOrder::Name);
        QVERIFY(!f.list.lacksDateTaken(0));
    }

    // Changing the order keeps the selected file selected.
    void selectionStaysWithItsFile()
    {
        Fixture f({"10", "9", "1"});
        f.open();
        QCOMPARE(textsOf(f.list), (QStringList{"1", "10", "9"}));
        // Selects "10", which the order by numbers moves from index 1 to 2; a selection kept by
        // index would end up on "9".
        f.list.setCurrentIndex(1);
        f.list.setOrder(ListOrder::Numbers);
        QCOMPARE(textsOf(f.list), (QStringList{"1", "9", "10"}));
        QCOMPARE(f.list.currentIndex(), 2);
    }

    // "to" is the index the name has after the move, so 3 is the end of four names. A selected
    // name follows its own move, shifts by one when another passes over it, and otherwise keeps
    // its index.
    void movingByHand_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<int>("selectedAfter");

        QTest::newRow("first one down, selected") << 0 << 1 << 0 << QStringList{"b", "a", "c", "d"} << 1;
        QTest::newRow("last to the top, another selected")
            << 3 << 0 << 1 << QStringList{"d", "a", "b", "c"} << 2;
        QTest::newRow("top to the end past the selected")
            << 0 << 3 << 2 << QStringList{"b", "c", "d", "a"} << 1;
        QTest::newRow("selection outside the move") << 1 << 2 << 3 << QStringList{"a", "c", "b", "d"} << 3;
    }

    void movingByHand()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        QFETCH(int, selectedAfter);

        Fixture f({"a", "b", "c", "d"});
        f.open();
        f.list.setCurrentIndex(selected);
        // The spies are set up after open() and the selection, so they count only the signals of
        // the move.
        QSignalSpy aboutToMove(&f.list, &FileList::nameAboutToMove);
        QSignalSpy moved(&f.list, &FileList::nameMoved);
        QSignalSpy reset(&f.list, &FileList::namesAboutToChange);
        QVERIFY(f.list.moveName(from, to));
        QCOMPARE(textsOf(f.list), expected);
        QCOMPARE(f.list.currentIndex(), selectedAfter);
        QCOMPARE(aboutToMove.size(), 1);
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.first(), (QVariantList{from, to}));
        // A move is announced as a move, not as a change of the whole list.
        QCOMPARE(reset.size(), 0);
        QVERIFY(f.list.hasOrderByHand());
    }

    void movingNowhereDoesNothing()
    {
        Fixture f({"a", "b"});
        f.open();
        QSignalSpy moved(&f.list, &FileList::nameMoved);
        QVERIFY(!f.list.moveName(0, 0));
        QVERIFY(!f.list.moveName(-1, 0));
        // With two names the last index is 1: a target or a source equal to the count is refused,
        // not taken as the end.
        QVERIFY(!f.list.moveName(1, 2));
        QVERIFY(!f.list.moveName(2, 1));
        QCOMPARE(moved.size(), 0);
        QVERIFY(!f.list.hasOrderByHand());
    }

    // The order by hand holds for the readings of the same folder and mask, with new names after
    // the known ones, and goes when the mask, the folder or the order changes.
    void orderByHandLastsUntilFolderMaskOrOrderChange()
    {
        Fixture f({"a.txt", "b.txt", "c.txt"});
        QVERIFY(QDir(f.dir.path()).mkdir(QStringLiteral("sub")));
        f.open();
        QVERIFY(f.list.moveName(2, 0));
        f.make("0.txt");
        f.list.read();
        // By name 0.txt would come first; as a newcomer to an order by hand it goes last.
        QCOMPARE(textsOf(f.list), (QStringList{"c.txt", "a.txt", "b.txt", "0.txt"}));

        // The mask lets through the same four files, yet setting it is enough to drop the order by
        // hand.
        f.list.setMask(QStringLiteral("*.txt"));
        QCOMPARE(textsOf(f.list), (QStringList{"0.txt", "a.txt", "b.txt", "c.txt"}));
        QVERIFY(!f.list.hasOrderByHand());

        // A fresh move before each change gives that change an order by hand to drop.
        QVERIFY(f.list.moveName(0, 3));
        f.list.setOrder(ListOrder::Numbers);
        QCOMPARE(textsOf(f.list), (QStringList{"0.txt", "a.txt", "b.txt", "c.txt"}));
        QVERIFY(f.list.moveName(0, 3));
        f.list.setReversed(true);
        QCOMPARE(textsOf(f.list), (QStringList{"c.txt", "b.txt", "a.txt", "0.txt"}));

        QVERIFY(f.list.moveName(0, 3));
        // Leaving and coming back is enough to forget the order by hand, while the reversal set
        // above stays in force.
        f.list.takePath(f.dir.filePath(QStringLiteral("sub")));
        f.list.takePath(f.dir.path());
        QVERIFY(!f.list.hasOrderByHand());
        QCOMPARE(textsOf(f.list), (QStringList{"c.txt", "b.txt", "a.txt", "0.txt"}));
    }
};

// Guiless, as the tests need no windows. The .moc include below has to stay because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestListOrder)
#include "test_listorder.moc"
