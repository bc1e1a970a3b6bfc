/*
 * Renames batches of real files in a temporary folder and compares the results, the names left on
 * disk and the contents. RenameBatch() plans the new names and runs the plan, and checkResult()
 * holds each result against the old name and errno value expected. Listed files are filled with a
 * text made from their own names, so reading a path back tells which file ended up there. The
 * table behind batch() covers numbering, padding, extensions and collisions; the tests after it
 * take cases that need their own setting, such as a missing folder, a "/" in the new name, a NUL
 * byte or a folder without write permission.
 */
#include "DiskFiles.h"
#include "RenamePlan.h"
#include "RenameRun.h"
#include "TemporaryFolder.h"

#include <QDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace {

// Different names give different contents, so files that were swapped or overwritten are noticed
// even when the set of names is right.
QByteArray ContentOf(const QByteArray& name)
{
    return "content of " + name;
}

// What a file holds, or a text no file of the tests holds when it is missing.
QByteArray ContentAt(const QByteArray& path)
{
    // A missing file thus shows up as a readable difference in the comparison, with no separate
    // check for it.
    return ReadFile(path).value_or("(no such file)");
}

// The main window's batch after its list: the plan of the names, run by one RenameRun.
QList<RenameResult> RenameBatch(const QByteArray& folder, const QList<QByteArray>& names,
                                const QString& prefix, const QString& suffix, int digitCount)
{
    const RenamePlan plan = PlanRename(folder, names, prefix, suffix, digitCount);
    // Without pairs no RenameRun is made; emptyList() relies on the empty result.
    if (plan.pairs.isEmpty())
        return {};
    return RenameRun(plan.folder).run(plan.pairs);
}

} // namespace

class TestRenameBatch : public QObject
{
    Q_OBJECT
private:
    QByteArray folder(const TemporaryFolder& dir) const { return QFile::encodeName(dir.path()); }

    // Each listed file holds its own name, so that where it went can be read back.
    void createListed(const QByteArray& folder, const QByteArrayList& names)
    {
        for (const QByteArray& name : names)
            WriteFile(folder + '/' + name, ContentOf(name));
    }

    // `renamed` must be true exactly when the error is 0. A failed QCOMPARE returns from this
    // helper alone: the calling test is marked as failed but goes on.
    void checkResult(const RenameResult& result, const QByteArray& oldName, int error)
    {
        QCOMPARE(result.oldName, oldName);
        QCOMPARE(result.error, error);
        QCOMPARE(result.renamed, error == 0);
    }

private slots:
    // `finals` is where each listed file is afterwards: its new name, or its old one when it
    // failed with the error of `errors`. `others` are files that are there but not listed.
    void batch_data()
    {
        QTest::addColumn<QByteArrayList>("others");
        QTest::addColumn<QByteArrayList>("listed");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("digitCount");
        QTest::addColumn<QByteArrayList>("finals");
        QTest::addColumn<QList<int>>("errors");

        // Twelve names take the numbers from one digit to two, which is where padding shows.
        const QByteArrayList twelve{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt",
                                    "g.txt", "h.txt", "i.txt", "j.txt", "k.txt", "l.txt"};
        const QList<int> twelveOk(12, 0);

        QTest::newRow("three files, prefix, count 3")
            << QByteArrayList{} << QByteArrayList{"a.doc", "b.txt", "c"} << "img_"
            << "" << 3 << QByteArrayList{"img_001.doc", "img_002.txt", "img_003"} << QList<int>{0, 0, 0};
        // The count is a least width, not a limit: the ninth file gets "9" and the tenth "10",
        // whole.
        QTest::newRow("twelve files, count 1: no padding, no shortening")
            << QByteArrayList{} << twelve << ""
            << "" << 1 << QByteArrayList{"1.txt", "2.txt", "3.txt", "4.txt",  "5.txt",  "6.txt",
                                         "7.txt", "8.txt", "9.txt", "10.txt", "11.txt", "12.txt"}
            << twelveOk;
        // The same files with two digits: "01" to "09" are padded, "10" to "12" already fill the
        // width.
        QTest::newRow("twelve files, count 2")
            << QByteArrayList{} << twelve << ""
            << "" << 2 << QByteArrayList{"01.txt", "02.txt", "03.txt", "04.txt", "05.txt", "06.txt",
                                         "07.txt", "08.txt", "09.txt", "10.txt", "11.txt", "12.txt"}
            << twelveOk;
        QTest::newRow("prefix and suffix")
            << QByteArrayList{} << QByteArrayList{"a.jpg", "b.png"} << "trip-"
            << "-sea" << 2 << QByteArrayList{"trip-01-sea.jpg", "trip-02-sea.png"} << QList<int>{0, 0};
        QTest::newRow("empty prefix and suffix: bare numbers")
            << QByteArrayList{} << QByteArrayList{"a.jpg", "b.png", "c"} << ""
            << "" << 1 << QByteArrayList{"1.jpg", "2.png", "3"} << QList<int>{0, 0, 0};
        // "10.jpg" stands first and gets 1, "2.jpg" gets 2; neither the digits in the old names
        // nor their sorting count.
        QTest::newRow("the list's order gives the numbers, not the old numbers")
            << QByteArrayList{} << QByteArrayList{"10.jpg", "2.jpg"} << "p"
            << "" << 1 << QByteArrayList{"p1.jpg", "p2.jpg"} << QList<int>{0, 0};
        // Files are renamed one after the other, without looking ahead. "a.txt" wants "z1.txt",
        // which the third file still holds, so it fails with EEXIST; only later does "z1.txt"
        // become "z3.txt". The failed file uses up its number, so "b.txt" still gets 2.
        QTest::newRow("a name further down is still taken")
            << QByteArrayList{} << QByteArrayList{"a.txt", "b.txt", "z1.txt"} << "z"
            << "" << 1 << QByteArrayList{"a.txt", "z2.txt", "z3.txt"} << QList<int>{EEXIST, 0, 0};
        // The reverse case: "3.txt" becomes "1.txt" first, so its old name is free by the time
        // "b.txt" needs it.
        QTest::newRow("an earlier rename frees a name")
            << QByteArrayList{} << QByteArrayList{"3.txt", "a.txt", "b.txt"} << ""
            << "" << 1 << QByteArrayList{"1.txt", "2.txt", "3.txt"} << QList<int>{0, 0, 0};
        // "a.txt" keeps its name because "1.txt" belongs to a file outside the batch, and "b.txt"
        // goes on with 2.
        QTest::newRow("a file that is not listed is never overwritten")
            << QByteArrayList{"1.txt"} << QByteArrayList{"a.txt", "b.txt"} << ""
            << "" << 1 << QByteArrayList{"a.txt", "2.txt"} << QList<int>{EEXIST, 0};
        // "1.txt" and "3" get the names they have. Their target exists, but it is the file itself,
        // so this must not end in EEXIST.
        QTest::newRow("a name that stays the same counts as done")
            << QByteArrayList{} << QByteArrayList{"1.txt", "b.txt", "3"} << ""
            << "" << 1 << QByteArrayList{"1.txt", "2.txt", "3"} << QList<int>{0, 0, 0};
        QTest::newRow("count 0 pads nothing")
            << QByteArrayList{} << QByteArrayList{"a.txt", "b.txt"} << "n"
            << "" << 0 << QByteArrayList{"n1.txt", "n2.txt"} << QList<int>{0, 0};
        QTest::newRow("negative count pads nothing")
            << QByteArrayList{} << QByteArrayList{"a.txt", "b.txt"} << "n"
            << "" << -7 << QByteArrayList{"n1.txt", "n2.txt"} << QList<int>{0, 0};
        // INT_MIN has no positive counterpart in an int, so it is tried apart from other negative
        // counts.
        QTest::newRow("lowest count pads nothing")
            << QByteArrayList{} << QByteArrayList{"a.txt"} << "n"
            << "" << INT_MIN << QByteArrayList{"n1.txt"} << QList<int>{0};
        // 254 zeros and the "1" make 255 bytes, the longest name common Linux file systems take;
        // the file has no extension that would add to it.
        QTest::newRow("255 digits make a valid name")
            << QByteArrayList{} << QByteArrayList{"a"} << ""
            << "" << 255 << QByteArrayList{QByteArray(254, '0') + "1"} << QList<int>{0};
        // 250 letters, "001" and ".txt" make 257 bytes, too many; 250 letters and "002" make 253,
        // which fit. One failure does not stop the batch.
        QTest::newRow("a name the file system cannot hold fails alone")
            << QByteArrayList{} << QByteArrayList{"a.txt", "b"} << QString(250, u'x') << "" << 3
            << QByteArrayList{"a.txt", QByteArray(250, 'x') + "002"} << QList<int>{ENAMETOOLONG, 0};
        // The extension runs from the last dot, so ".tar" goes with the rest of the old name.
        QTest::newRow("only the last extension is kept")
            << QByteArrayList{} << QByteArrayList{"archive.tar.gz"} << ""
            << "" << 1 << QByteArrayList{"1.gz"} << QList<int>{0};
        // A dot in first place is treated like any other last dot: the whole of ".htaccess" is the
        // extension.
        QTest::newRow("hidden file: the leading dot counts")
            << QByteArrayList{} << QByteArrayList{".htaccess"} << ""
            << "" << 1 << QByteArrayList{"1.htaccess"} << QList<int>{0};
        // Nothing follows the dot, so the result is "x1" and not "x1.".
        QTest::newRow("a name ending in a dot gets none")
            << QByteArrayList{} << QByteArrayList{"name."} << "x"
            << "" << 1 << QByteArrayList{"x1"} << QList<int>{0};
        // The suffix here is nothing but a space, a dot and a space, so all of it goes and "x1"
        // remains.
        QTest::newRow("trailing dots and spaces of the suffix go")
            << QByteArrayList{} << QByteArrayList{"a"} << "x"
            << " . " << 1 << QByteArrayList{"x1"} << QList<int>{0};
        QTest::newRow("Cyrillic names, prefix and suffix")
            << QByteArrayList{} << QByteArrayList{"отчёт.документ", "Фото.jpg"} << "фото_"
            << "_море" << 2 << QByteArrayList{"фото_01_море.документ", "фото_02_море.jpg"}
            << QList<int>{0, 0};
        // The byte E9 is not valid UTF-8 here; decoding the name to text and back would replace
        // it. The extension must therefore be carried over as bytes. The second name has no dot
        // and so no extension.
        QTest::newRow("names that are not UTF-8 keep their bytes and extension")
            << QByteArrayList{} << QByteArrayList{"caf\xE9.t\xE9xt", "\xFF\xFE"} << "img_"
            << "" << 1 << QByteArrayList{"img_1.t\xE9xt", "img_2"} << QList<int>{0, 0};
    }
    void batch()
    {
        QFETCH(QByteArrayList, others);
        QFETCH(QByteArrayList, listed);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(int, digitCount);
        QFETCH(QByteArrayList, finals);
        QFETCH(QList<int>, errors);
        // The columns are read side by side by one index below, so a row with lists of unequal
        // length must stop here.
        QCOMPARE(finals.size(), listed.size());
        QCOMPARE(errors.size(), listed.size());

        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        for (const QByteArray& name : others)
            WriteFile(where + '/' + name, "not listed: " + name);
        createListed(where, listed);

        const QList<RenameResult> results = RenameBatch(where, listed, prefix, suffix, digitCount);

        QCOMPARE(results.size(), listed.size());
        for (qsizetype i = 0; i < listed.size(); ++i) {
            checkResult(results[i], listed[i], errors[i]);
            // For a file that failed, `finals` holds the old name, while the result may carry the
            // new name that was wanted, so the two are not compared.
            if (errors[i] == 0)
                QCOMPARE(results[i].newName, finals[i]);
            // The contents went with their files.
            QCOMPARE(ContentAt(where + '/' + finals[i]), ContentOf(listed[i]));
        }
        for (const QByteArray& name : others)
            QCOMPARE(ContentAt(where + '/' + name), "not listed: " + name);
        // The whole folder is compared, not just the names expected: a file lost or left over
        // would show. The sorting brings the expected names into the order of FileNamesIn().
        QByteArrayList expected = finals + others;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(FileNamesIn(where), expected);
    }

    void listedFileGone()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"b.txt"});

        // "gone.txt" was not created, yet it keeps its place in the numbering: it would have been
        // "1.txt", and "b.txt" becomes "2.txt".
        const QList<RenameResult> results = RenameBatch(where, {"gone.txt", "b.txt"}, "", "", 1);

        QCOMPARE(results.size(), 2);
        checkResult(results[0], "gone.txt", ENOENT);
        // ENOENT alone does not tell whether the file or the folder it should go to is missing;
        // this flag does. suffixWithSlash() and folderCannotBeOpened() have the other cases.
        QVERIFY(results[0].sourceMissing);
        QCOMPARE(results[0].newName, QByteArray("1.txt"));
        checkResult(results[1], "b.txt", 0);
        QCOMPARE(FileNamesIn(where), QByteArrayList{"2.txt"});
    }

    void emptyList()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        QVERIFY(RenameBatch(folder(dir), {}, "x", "y", 3).isEmpty());
    }

    // The digits alone would be a name longer than any file system holds: every file fails at
    // once, and no name is built at all.
    void hugeDigitCount_data()
    {
        QTest::addColumn<int>("digitCount");
        // One more than the 255 that still works in batch_data().
        QTest::newRow("256") << 256;
        QTest::newRow("the spin box's highest") << 1000000000;
        QTest::newRow("the highest typed") << INT_MAX;
    }
    void hugeDigitCount()
    {
        QFETCH(int, digitCount);
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        const QByteArrayList listed{"a.txt", "b"};
        createListed(where, listed);

        const QList<RenameResult> results = RenameBatch(where, listed, "x", "", digitCount);

        // There is still a result for each file, although no new name was built; the plan must not
        // come back empty, or RenameBatch() would return nothing.
        QCOMPARE(results.size(), 2);
        for (qsizetype i = 0; i < results.size(); ++i) {
            checkResult(results[i], listed[i], ENAMETOOLONG);
            QVERIFY(results[i].newName.isEmpty());
        }
        QCOMPARE(FileNamesIn(where), QByteArrayList({"a.txt", "b"}));
    }

    // A "/" in the suffix makes the new name a path: the file moves into that subfolder when it
    // is there, and fails where it is not.
    void suffixWithSlash_data()
    {
        QTest::addColumn<bool>("subfolderExists");
        QTest::addColumn<int>("error");
        QTest::newRow("into an existing subfolder") << true << 0;
        QTest::newRow("into a missing subfolder") << false << ENOENT;
    }
    void suffixWithSlash()
    {
        QFETCH(bool, subfolderExists);
        QFETCH(int, error);
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"a.txt"});
        // The number comes before the suffix, so "img", "1", "/moved" and ".txt" give
        // "img1/moved.txt" and the subfolder must be called "img1".
        if (subfolderExists)
            QVERIFY(MakeFolder(where + "/img1"));

        const QList<RenameResult> results = RenameBatch(where, {"a.txt"}, "img", "/moved", 1);

        QCOMPARE(results.size(), 1);
        checkResult(results[0], "a.txt", error);
        QVERIFY(!results[0].sourceMissing); // the file is there; its new folder is not
        QCOMPARE(results[0].newName, QByteArray("img1/moved.txt"));
        if (error == 0) {
            QCOMPARE(ContentAt(where + "/img1/moved.txt"), ContentOf("a.txt"));
            QVERIFY(!Exists(where + "/a.txt"));
        } else {
            QCOMPARE(ContentAt(where + "/a.txt"), ContentOf("a.txt"));
        }
    }

    void suffixWithSlashNeverOverwrites()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"a.txt"});
        // With an empty prefix the number itself names the subfolder: the target is "1/x.txt",
        // which is taken by the file written next.
        QVERIFY(MakeFolder(where + "/1"));
        WriteFile(where + "/1/x.txt", "keep");

        const QList<RenameResult> results = RenameBatch(where, {"a.txt"}, "", "/x", 1);

        checkResult(results.value(0), "a.txt", EEXIST);
        QCOMPARE(ContentAt(where + "/1/x.txt"), QByteArray("keep"));
        QCOMPARE(ContentAt(where + "/a.txt"), ContentOf("a.txt"));
    }

    // "../" typed in the prefix moves the files up one folder, still without replacing anything.
    void prefixMovesUp()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray parent = folder(dir);
        // The listed folder lies one level below the temporary one, so that "../" still ends
        // inside it.
        const QByteArray where = parent + "/list";
        QVERIFY(MakeFolder(where));
        createListed(where, {"a.txt", "b.txt"});
        // "a.txt" goes to "../up1.txt", which is free; "b.txt" wants "../up2.txt", finds this file
        // there and stays.
        WriteFile(parent + "/up2.txt", "keep");

        const QList<RenameResult> results = RenameBatch(where, {"a.txt", "b.txt"}, "../up", "", 1);

        QCOMPARE(results.size(), 2);
        checkResult(results[0], "a.txt", 0);
        checkResult(results[1], "b.txt", EEXIST);
        QCOMPARE(ContentAt(parent + "/up1.txt"), ContentOf("a.txt"));
        QCOMPARE(ContentAt(parent + "/up2.txt"), QByteArray("keep"));
        QCOMPARE(FileNamesIn(where), QByteArrayList{"b.txt"});
    }

    // The names are resolved against the folder given, whatever the working directory is.
    void workingDirectoryDoesNotMatter()
    {
        TemporaryFolder dir, elsewhere;
        QVERIFY(dir.isValid() && elsewhere.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"a.txt"});
        // A file of the same name in the working directory: a rename that went by the working
        // directory would succeed on this one, and the names compared at the end would show it.
        WriteFile(folder(elsewhere) + "/a.txt", "elsewhere");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(elsewhere.path()));

        const QList<RenameResult> results = RenameBatch(where, {"a.txt"}, "", "", 1);

        // Set back before the results are checked, since a failed check returns and would leave
        // the later tests in a folder of this one.
        QVERIFY(QDir::setCurrent(previous));
        checkResult(results.value(0), "a.txt", 0);
        QCOMPARE(FileNamesIn(where), QByteArrayList{"1.txt"});
        QCOMPARE(FileNamesIn(folder(elsewhere)), QByteArrayList{"a.txt"});
    }

    void folderCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("relativeFolder"); // below the temporary folder
        QTest::addColumn<int>("error");
        QTest::newRow("missing folder") << QByteArray("/missing") << ENOENT;
        // The file made by createListed() is given as the folder.
        QTest::newRow("a file, not a folder") << QByteArray("/a.txt") << ENOTDIR;
    }
    void folderCannotBeOpened()
    {
        QFETCH(QByteArray, relativeFolder);
        QFETCH(int, error);
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"a.txt", "b.txt"});

        const QList<RenameResult> results =
            RenameBatch(where + relativeFolder, {"a.txt", "b.txt"}, "", "", 1);

        QCOMPARE(results.size(), 2);
        // The folder's own error is reported for each file of the batch, so the caller still gets
        // one result per name.
        checkResult(results[0], "a.txt", error);
        checkResult(results[1], "b.txt", error);
        QVERIFY(!results[0].sourceMissing); // the folder is what is missing
        QCOMPARE(FileNamesIn(where), QByteArrayList({"a.txt", "b.txt"}));
    }

    // A name with a NUL byte would reach the system cut short and name another file.
    void nulInNamesTouchesNothing()
    {
        TemporaryFolder dir;
        QVERIFY(dir.isValid());
        const QByteArray where = folder(dir);
        createListed(where, {"a.txt", "b.txt"});
        // The length is given because a literal alone would be read up to its NUL: five bytes of
        // "a.txt", the NUL and "x" make 7. Cut short, the name would be that of a file which
        // exists.
        const QByteArray nulName("a.txt\0x", 7);

        // The first pair has a NUL in its old name as well as its new one. For "b.txt" it comes
        // from the prefix alone, so a bad new name must be enough for EINVAL.
        const QList<RenameResult> results =
            RenameBatch(where, {nulName, "b.txt"}, QString(u'n') + QChar(0) + u'x', "", 1);

        QCOMPARE(results.size(), 2);
        checkResult(results[0], nulName, EINVAL);
        checkResult(results[1], "b.txt", EINVAL);
        QCOMPARE(FileNamesIn(where), QByteArrayList({"a.txt", "b.txt"}));
    }

    // A folder the user may not write to: every file fails on its own with the system's reason.
    void noPermission()
    {
        // The batch has to run as a user who can reach the folder but not write to it. Where that
        // cannot be arranged, the test is skipped with the reason.
        TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
        if (!dir.isValid())
            QSKIP(qPrintable(dir.whyNot()));
        const QByteArray where = folder(dir);
        QVERIFY(ChangeMode(where, 0755)); // others may enter and read, not write
        // The files are made by the test's own user, who may write here.
        createListed(where, {"a.txt", "b.txt"});

        // The results come back as plain bytes, one line per file with `renamed` and `error`, and
        // are compared outside the function run as the other user.
        const std::optional<QByteArray> output = RunAsNobody([&] {
            QByteArray errors;
            for (const RenameResult& result : RenameBatch(where, {"a.txt", "b.txt"}, "", "", 1))
                errors += QByteArray::number(result.renamed) + ' ' + QByteArray::number(result.error) + '\n';
            return errors;
        });

        // Without output there is nothing to compare, and *output below must not be read.
        QVERIFY(output);
        // A bool prints as a digit, so "0 " stands for not renamed; two such lines are expected,
        // one for each file.
        const QByteArray denied = "0 " + QByteArray::number(EACCES) + '\n';
        QCOMPARE(*output, denied + denied);
        QCOMPARE(FileNamesIn(where), QByteArrayList({"a.txt", "b.txt"}));
    }
};

// No windows are needed, so the tests run on a QCoreApplication and without a display.
QTEST_GUILESS_MAIN(TestRenameBatch)
#include "test_renamebatch.moc"
