/*
 * Checks the texts that name a batch's folder to the user. The cases pair a folder path or a
 * predicted batch with the exact Russian wording expected, and the paths are plain strings, so no
 * folder needs to exist. Each data function fills the rows that the test slot of the same name
 * then runs through once per row.
 */
#include "FolderNaming.h"

#include <QTest>

namespace {

RenameResult Result(const char* oldName, const char* newName, bool renamed)
{
    RenameResult r;
    r.oldName = oldName;
    r.newName = newName;
    r.renamed = renamed;
    return r;
}

} // namespace

// Lets a QList of these results serve as a column of test data, which QTest stores by metatype.
Q_DECLARE_METATYPE(RenameResult)

// The folder a batch renames in, named where the user looks: its name in the preview's first line
// and the progress window, its path in the note under the message.
class TestFolderNaming : public QObject
{
    Q_OBJECT

private slots:
    void folderName_data()
    {
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<QString>("name");
        QTest::newRow("a folder: its last part")
            << QByteArray("/home/u/Фото/Длинные") << QStringLiteral("Длинные");
        QTest::newRow("a closing slash is no part")
            << QByteArray("/home/u/Длинные/") << QStringLiteral("Длинные");
        // Dropping the closing slash here would leave an empty name, so the root keeps its "/".
        QTest::newRow("the root") << QByteArray("/") << QStringLiteral("/");
    }

    void folderName()
    {
        QFETCH(QByteArray, folder);
        QFETCH(QString, name);
        QCOMPARE(FolderName(folder), name);
    }

    void previewFirstLine_data()
    {
        QTest::addColumn<QList<RenameResult>>("predicted");
        QTest::addColumn<QString>("line");
        QTest::newRow("all to be renamed")
            << QList<RenameResult>{Result("a.txt", "1.txt", true), Result("b.txt", "2.txt", true)}
            << QStringLiteral("Будет переименовано: 2 из 2 в папке «Длинные».");
        QTest::newRow("one refused") << QList<RenameResult>{Result("a.txt", "1.txt", true),
                                                            Result("b.txt", "1.txt", false)}
                                     << QStringLiteral("Будет переименовано: 1 из 2 в папке «Длинные».");
        // Flagged as renamed, yet old and new names are equal, so neither file counts as still to
        // be renamed.
        QTest::newRow("after the batch: every file has its new name already")
            << QList<RenameResult>{Result("1.txt", "1.txt", true), Result("2.txt", "2.txt", true)}
            << QStringLiteral("Все файлы в папке «Длинные» (2) уже носят новые имена.");
        // Of the three, 1.txt is counted apart as already named, c.txt is refused, and only b.txt
        // is left: "1 из 3".
        QTest::newRow("some have their new names, the others are to be renamed")
            << QList<RenameResult>{Result("1.txt", "1.txt", true), Result("b.txt", "2.txt", true),
                                   Result("c.txt", "2.txt", false)}
            << QStringLiteral("Будет переименовано: 1 из 3 в папке «Длинные»; уже с новыми именами: 1.");
        QTest::newRow("an empty list")
            << QList<RenameResult>{} << QStringLiteral("Будет переименовано: 0 из 0 в папке «Длинные».");
    }

    void previewFirstLine()
    {
        QFETCH(QList<RenameResult>, predicted);
        QFETCH(QString, line);
        QCOMPARE(PreviewFirstLine(predicted, "/home/u/Длинные"), line);
    }

    // A long name loses its middle, so that the line stays one a window can show.
    void aLongNameIsCut()
    {
        // The last part is 66 characters long, with MIDDLE at its exact centre, so a cut that
        // keeps both ends must remove it. The checks leave the exact length limit open.
        const QByteArray folder = "/m/" + QByteArray(30, 'a') + "MIDDLE" + QByteArray(30, 'z');
        const QString line = ProgressFolderText(folder);
        QVERIFY(line.startsWith(QStringLiteral("Папка «aaaa")));
        QVERIFY(line.endsWith(QStringLiteral("zzzz»")));
        QVERIFY(line.contains(QChar(0x2026)));
        QVERIFY(!line.contains(QStringLiteral("MIDDLE")));
    }

    void folderNote() { QCOMPARE(FolderNote("/home/u/Длинные"), QStringLiteral("Папка: /home/u/Длинные")); }
};

QTEST_GUILESS_MAIN(TestFolderNaming)

#include "test_foldernaming.moc"
