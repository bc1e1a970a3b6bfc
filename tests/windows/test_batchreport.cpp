/*
 * Checks the Russian messages for files that were not renamed, not put back by an undo or not
 * verified, and for folders that could not be entered or read. No disk is touched: small builders
 * make RenameResult values by hand, one for each fate a file can meet here, and the tests pass
 * them to the report functions. FailureReason and ErrorReason give the words for one error, while
 * BatchFailureText, UndoFailureText and FolderFailureText give whole messages. Many texts are
 * compared in full, so a change of wording, line breaks or counting shows up here.
 */
#include "BatchReport.h"
#include "FolderError.h"

#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <clocale>
#include <cstring>

namespace {

// Builds a result that carries an errno value. sourceMissing tells apart two cases that share
// ENOENT: the file itself is gone, or something about the new name is not there. Tests set further
// flags, such as unverified or otherFile, on the returned value.
RenameResult failed(const char* oldName, const char* newName, int error, bool sourceMissing = false)
{
    RenameResult r;
    r.oldName = oldName;
    r.newName = newName;
    r.error = error;
    r.sourceMissing = sourceMissing;
    return r;
}

// A file the batch did not come to before it was stopped.
RenameResult notReached(const char* oldName, const char* newName)
{
    RenameResult r;
    r.oldName = oldName;
    r.newName = newName;
    // The program's own marking is used rather than fields set by hand, so these tests follow it
    // if it changes.
    MarkStopped(r);
    return r;
}

// The file in hand when a stop let go of a rename the disk did not give back.
RenameResult unanswered(const char* oldName, const char* newName)
{
    RenameResult r;
    r.oldName = oldName;
    r.newName = newName;
    // Marked differently from a file not reached: the report gives this one a line of its own with
    // "диск не отвечает" and does not count it among those after the stop.
    MarkUnanswered(r);
    return r;
}

// Such a result adds to the total of a message but gets no line in it.
RenameResult done(const char* oldName, const char* newName)
{
    RenameResult r;
    r.oldName = oldName;
    r.newName = newName;
    r.renamed = true;
    return r;
}

} // namespace

// Lets QList<RenameResult> serve as a column type for addColumn and QFETCH. The macro has to stand
// at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(RenameResult)

class TestBatchReport : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // The system's words for the reasons stay the same on every machine.
        std::setlocale(LC_ALL, "C.UTF-8");
    }

    void reasons_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("sourceMissing");
        // The new name matters for ENOENT when the source is still there. With a slash in it, as
        // in "sub/b", the folder is what is missing; a bare "b:c" lies beside the file, so the
        // name itself was refused.
        QTest::addColumn<QByteArray>("newName");
        QTest::addColumn<QString>("reason");
        QTest::newRow("name taken") << EEXIST << false << QByteArray("b") << "имя уже занято";
        QTest::newRow("folder in the way not empty")
            << ENOTEMPTY << false << QByteArray("b") << "имя уже занято";
        QTest::newRow("file gone") << ENOENT << true << QByteArray("b") << "файл не найден";
        QTest::newRow("target folder missing") << ENOENT << false << QByteArray("sub/b") << "нет такой папки";
        QTest::newRow("target folder above missing")
            << ENOENT << false << QByteArray("../x/b") << "нет такой папки";
        // The file and its folder are there: FUSE exFAT answers so for a name it does not take.
        QTest::newRow("no such name beside the file")
            << ENOENT << false << QByteArray("b:c") << "файловая система не принимает такое имя";
        QTest::newRow("path part not a folder") << ENOTDIR << false << QByteArray("b") << "нет такой папки";
        QTest::newRow("access denied") << EACCES << false << QByteArray("b") << "нет доступа";
        QTest::newRow("not permitted") << EPERM << false << QByteArray("b") << "нет доступа";
        QTest::newRow("too long") << ENAMETOOLONG << false << QByteArray("b") << "слишком длинное имя";
        QTest::newRow("a name the file system refuses")
            << EINVAL << false << QByteArray("b:c") << "файловая система не принимает такое имя";
        QTest::newRow("read-only file system")
            << EROFS << false << QByteArray("b") << "диск только для чтения";
        QTest::newRow("no space") << ENOSPC << false << QByteArray("b") << "на диске нет места";
        QTest::newRow("busy") << EBUSY << false << QByteArray("b") << "файл занят";
        QTest::newRow("a running program's file") << ETXTBSY << false << QByteArray("b") << "файл занят";
        QTest::newRow("every way unsupported")
            << ENOTSUP << false << QByteArray("b") << "файловая система не поддерживает такое переименование";
        QTest::newRow("every way missing")
            << ENOSYS << false << QByteArray("b") << "файловая система не поддерживает такое переименование";
        QTest::newRow("a disk that fails")
            << EIO << false << QByteArray("b") << "ошибка чтения или записи на диске";
        QTest::newRow("a FUSE disk whose program ended")
            << ENOTCONN << false << QByteArray("b") << "диск отключён";
        QTest::newRow("a damaged file system")
            << EUCLEAN << false << QByteArray("b") << "файловая система на диске повреждена";
        QTest::newRow("a new name on another disk")
            << EXDEV << false << QByteArray("/mnt/b") << "новое имя ведёт на другой диск";
        QTest::newRow("a name not in the file system's character set")
            << EILSEQ << false << QByteArray("b") << "файловая система не принимает такое имя";
        // EDOM stands for errors without Russian words of their own: the text falls back to the
        // symbolic name of the error.
        QTest::newRow("an error no renaming meets, by its code")
            << EDOM << false << QByteArray("b") << "ошибка системы EDOM";
    }
    void reasons()
    {
        QFETCH(int, error);
        QFETCH(bool, sourceMissing);
        QFETCH(QByteArray, newName);
        QFETCH(QString, reason);
        // The old name is the same for all rows, since the reason does not mention it.
        QCOMPARE(FailureReason(failed("a", newName.constData(), error, sourceMissing)), reason);
    }

    // Whatever the locale, no errno is told in the system's words: each has Russian words, or, for
    // one that no renaming meets, its code.
    void everyErrnoInRussian()
    {
        // Anchored at both ends, so that only a text made up wholly of this form passes, such as
        // "ошибка системы EDOM".
        const QRegularExpression code(QStringLiteral("^ошибка системы E[A-Z0-9]+$"));
        const QRegularExpression latin(QStringLiteral("[A-Za-z]"));
        for (int error = 1; error < 134; ++error) {
            const QString reason = ErrorReason(error);
            QVERIFY2(!reason.isEmpty(), strerrorname_np(error));
            // Latin letters betray the system's own wording. "нет доступа" passes because it has
            // none, the code form passes by the pattern, and "Permission denied" would fail.
            QVERIFY2(!reason.contains(latin) || code.match(reason).hasMatch(), qPrintable(reason));
            // The source counts as present and the new name has no slash, so ENOENT takes the
            // branch of a refused name here.
            RenameResult r = failed("a", "b", error);
            QVERIFY2(!FailureReason(r).contains(latin) || code.match(FailureReason(r)).hasMatch(),
                     qPrintable(FailureReason(r)));
            // The path "/f" has a Latin letter of its own, so the fixed opening with the path is
            // cut off by its length before the search.
            QVERIFY2(!FolderFailureText(FolderError(FolderError::Operation::Read, "/f", error))
                             .mid(QStringLiteral("Не удаётся прочитать папку \"/f\": ").size())
                             .contains(latin) ||
                         code.match(ErrorReason(error)).hasMatch(),
                     strerrorname_np(error));
        }
    }

    // Files whose fate a failing disk hid are counted apart from those not renamed, and told so.
    void filesNotVerifiedAreToldApart()
    {
        // Starts as an ordinary failure with EIO; the flag alone moves it to the other count and
        // wraps its reason in "не удалось проверить (...)".
        RenameResult lost = failed("c.txt", "n3.txt", EIO);
        lost.unverified = true;
        RenameResult lostToo = failed("d.txt", "n4.txt", EIO);
        lostToo.unverified = true;
        // Of four files one was renamed, one failed and two are unknown, which gives "1 из 4" and
        // "2 из 4". Both counts are taken against the whole batch.
        QCOMPARE(
            BatchFailureText({done("a.txt", "n1.txt"), failed("b.txt", "n2.txt", EIO), lost, lostToo}),
            QStringLiteral("Не переименовано файлов: 1 из 4.\n"
                           "Не удалось проверить файлов: 2 из 4.\n"
                           "\n«b.txt» → «n2.txt»: ошибка чтения или записи на диске"
                           "\n«c.txt» → «n3.txt»: не удалось проверить (ошибка чтения или записи на диске)"
                           "\n«d.txt» → «n4.txt»: не удалось проверить (ошибка чтения или записи на диске)"));
        // With nothing but unverified files the line about files not put back is left out
        // altogether instead of saying 0.
        QCOMPARE(UndoFailureText({lost}), QStringLiteral("Не удалось проверить файлов: 1 из 1.\n"
                                                         "\n«c.txt» → «n3.txt»: не удалось проверить (ошибка "
                                                         "чтения или записи на диске)"));
    }

    void nothingToSayWhenAllWereRenamed()
    {
        // An empty text is how the report says that there is nothing to show; a batch without
        // files counts as such too.
        QCOMPARE(BatchFailureText({}), QString());
        QCOMPARE(BatchFailureText({done("a.txt", "1.txt"), done("b.txt", "2.txt")}), QString());
    }

    void listsTenThenCountsTheRest()
    {
        // One success and twelve failures: the success makes the total 13 but must not take up one
        // of the ten lines.
        QList<RenameResult> results{done("ok.txt", "0.txt")};
        for (int i = 1; i <= 12; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            results.append(failed(name.constData(), ("n" + QByteArray::number(i)).constData(), EEXIST));
        }
        const QString text = BatchFailureText(results);
        QVERIFY(text.startsWith(QStringLiteral("Не переименовано файлов: 12 из 13.\n")));
        QVERIFY(text.contains(QStringLiteral("«f10» → «n10»: имя уже занято")));
        // The quotation marks belong to the search: they tie it to a listed old name, so a number
        // elsewhere in the text cannot match.
        QVERIFY(!text.contains(QStringLiteral("«f11»")));
        // Twelve failures less the ten listed leave 2.
        QVERIFY(text.endsWith(QStringLiteral("\nи ещё 2")));
        // Twelve line breaks: one ends the heading, one stands before each of the ten files and
        // one before the closing "и ещё 2".
        QCOMPARE(text.count(QLatin1Char('\n')), 1 + 1 + 10);
    }

    // Taking a batch back leaves a file where it is when the name holds another file, or when the
    // batch's folder is not where it was; the message says which, in the batch's form.
    void undoRefusals()
    {
        // Both refusals carry the same ESTALE and still get different words, so it is the flag
        // that decides the reason here and not the errno.
        RenameResult other = failed("n2.txt", "b.txt", ESTALE);
        other.otherFile = true;
        RenameResult gone = failed("sub/n1.txt", "a.txt", ESTALE);
        gone.folderGone = true;
        // In an undo the left name is where the file is now and the right one is where it should
        // return to. The file put back counts only in the total, hence 2 of 3.
        QCOMPARE(UndoFailureText({done("n3.txt", "c.txt"), other, gone}),
                 QStringLiteral("Не возвращено файлов: 2 из 3.\n"
                                "\n«n2.txt» → «b.txt»: на этом месте уже другой файл"
                                "\n«sub/n1.txt» → «a.txt»: папка перемещена или удалена"));
    }

    // A stopped batch is never a silent success: its message ends with the first file it did not
    // come to and how many more, and that line is never cut, however many failures come before.
    void aStopIsTold_data()
    {
        // Chooses the function under test: UndoFailureText when true, BatchFailureText when false.
        QTest::addColumn<bool>("undo");
        QTest::addColumn<QList<RenameResult>>("results");
        QTest::addColumn<QString>("text");
        QTest::newRow("the last file left")
            << false << QList<RenameResult>{done("a.txt", "n1.txt"), notReached("b.txt", "n2.txt")}
            << "Не переименовано файлов: 1 из 2.\n\n«b.txt» → «n2.txt»: переименование остановлено";
        // Three files were not reached. The heading counts all three, while the last line names
        // b.txt and sums up the other two as "и ещё 2 после него".
        QTest::newRow("several left: the first and how many more")
            << false
            << QList<RenameResult>{done("a.txt", "n1.txt"), notReached("b.txt", "n2.txt"),
                                   notReached("c.txt", "n3.txt"), notReached("d.txt", "n4.txt")}
            << "Не переименовано файлов: 3 из 4.\n\n«b.txt» → «n2.txt» и ещё 2 после него: переименование "
               "остановлено";
        // The heading adds failures and files not reached: 1 + 2 = 3 of 4. Below it they stay
        // apart, the failure with its own reason and the rest in the closing line.
        QTest::newRow("a failure before the stop is listed first")
            << false
            << QList<RenameResult>{failed("a.txt", "n1.txt", EEXIST), done("b.txt", "n2.txt"),
                                   notReached("c.txt", "n3.txt"), notReached("d.txt", "n4.txt")}
            << "Не переименовано файлов: 3 из 4.\n\n«a.txt» → «n1.txt»: имя уже занято"
               "\n«c.txt» → «n3.txt» и ещё 1 после него: переименование остановлено";
        QTest::newRow("stopped before the first file")
            << false << QList<RenameResult>{notReached("a.txt", "n1.txt"), notReached("b.txt", "n2.txt")}
            << "Не переименовано файлов: 2 из 2.\n\n«a.txt» → «n1.txt» и ещё 1 после него: переименование "
               "остановлено";
        QTest::newRow("a disk that did not answer for the file in hand")
            << false
            << QList<RenameResult>{done("a.txt", "n1.txt"), unanswered("b.txt", "n2.txt"),
                                   notReached("c.txt", "n3.txt"), notReached("d.txt", "n4.txt")}
            << "Не переименовано файлов: 3 из 4.\n\n«b.txt» → «n2.txt»: диск не отвечает"
               "\n«c.txt» → «n3.txt» и ещё 1 после него: переименование остановлено";
        // Nothing follows the unanswered file, so there is no closing line about a stop.
        QTest::newRow("a disk that did not answer for the last file")
            << false << QList<RenameResult>{done("a.txt", "n1.txt"), unanswered("b.txt", "n2.txt")}
            << "Не переименовано файлов: 1 из 2.\n\n«b.txt» → «n2.txt»: диск не отвечает";
        // The heading is that of an undo, but the closing line keeps the words used for a batch.
        QTest::newRow("an undo whose disk did not answer")
            << true << QList<RenameResult>{unanswered("n2.txt", "b.txt"), notReached("n1.txt", "a.txt")}
            << "Не возвращено файлов: 2 из 2.\n\n«n2.txt» → «b.txt»: диск не отвечает"
               "\n«n1.txt» → «a.txt»: переименование остановлено";
        QTest::newRow("an undo stopped")
            << true << QList<RenameResult>{done("n2.txt", "b.txt"), notReached("n1.txt", "a.txt")}
            << "Не возвращено файлов: 1 из 2.\n\n«n1.txt» → «a.txt»: переименование остановлено";
    }
    void aStopIsTold()
    {
        QFETCH(bool, undo);
        QFETCH(QList<RenameResult>, results);
        QFETCH(QString, text);
        QCOMPARE(undo ? UndoFailureText(results) : BatchFailureText(results), text);
        // Asked about a single file, FailureReason must give the same words that end the whole
        // message.
        for (const RenameResult& r : results) {
            if (r.stopped)
                QCOMPARE(FailureReason(r), QStringLiteral("переименование остановлено"));
        }
    }

    void aStopAfterTenFailuresIsStillTold()
    {
        // Twelve failures are more than the ten lines allowed, so the list is cut just before the
        // two files that were not reached.
        QList<RenameResult> results;
        for (int i = 1; i <= 12; ++i) {
            const QByteArray name = "f" + QByteArray::number(i);
            results.append(failed(name.constData(), ("n" + QByteArray::number(i)).constData(), EEXIST));
        }
        results.append(notReached("g.txt", "n13.txt"));
        results.append(notReached("h.txt", "n14.txt"));
        const QString text = BatchFailureText(results);
        QVERIFY(text.startsWith(QStringLiteral("Не переименовано файлов: 14 из 14.\n")));
        // This 2 counts the failures cut from the list, f11 and f12, not the two files after the
        // stop. The line break after it shows that another line follows.
        QVERIFY(text.contains(QStringLiteral("\nи ещё 2\n")));
        QVERIFY(text.endsWith(
            QStringLiteral("\n«g.txt» → «n13.txt» и ещё 1 после него: переименование остановлено")));
        // Thirteen line breaks: the heading's own, ten for the files listed, one before "и ещё 2"
        // and one before the line about the stop.
        QCOMPARE(text.count(QLatin1Char('\n')), 1 + 1 + 10 + 1);
    }

    void aNameThatWasNeverBuiltShowsTheOldNameOnly()
    {
        // An empty new name drops the arrow and the right-hand side, so that no empty quotation
        // marks are shown.
        const QString text = BatchFailureText({failed("a.txt", "", ENAMETOOLONG)});
        QCOMPARE(text, QStringLiteral("Не переименовано файлов: 1 из 1.\n\n«a.txt»: слишком длинное имя"));
    }

    // The file list reports a folder it cannot enter or read as data; these are its words. A name
    // that is not UTF-8 shows its undecodable bytes as replacement characters.
    void folderFailures_data()
    {
        // The operation travels as an int, which needs no metatype of its own, and is cast back to
        // the enum in the test. The folder is a byte array because a path need not be valid UTF-8.
        QTest::addColumn<int>("operation");
        QTest::addColumn<QByteArray>("folder");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("text");
        // A folder has its own words for some errors: ENOENT is "папка не найдена" here but "нет
        // такой папки" for a new name, and ENOTDIR is "это не папка". EACCES and EIO read the same
        // in both.
        QTest::newRow("a folder gone")
            << int(FolderError::Operation::Enter) << QByteArray("/home/u/Фото") << ENOENT
            << "Не удаётся перейти в папку \"/home/u/Фото\": папка не найдена";
        QTest::newRow("a folder that may not be listed")
            << int(FolderError::Operation::Read) << QByteArray("/srv/closed") << EACCES
            << "Не удаётся прочитать папку \"/srv/closed\": нет доступа";
        QTest::newRow("a disk that fails")
            << int(FolderError::Operation::Read) << QByteArray("/media/u/stick") << EIO
            << "Не удаётся прочитать папку \"/media/u/stick\": ошибка чтения или "
               "записи на диске";
        // The single byte E9 is not valid UTF-8 at the end of a string, so the message shows one
        // U+FFFD in its place, while the bytes before it stay as they are.
        QTest::newRow("a folder name that is not UTF-8")
            << int(FolderError::Operation::Enter) << QByteArray("/tmp/caf\xE9") << ENOTDIR
            << "Не удаётся перейти в папку \"/tmp/caf\uFFFD\": это не папка";
    }
    void folderFailures()
    {
        QFETCH(int, operation);
        QFETCH(QByteArray, folder);
        QFETCH(int, error);
        QFETCH(QString, text);
        QCOMPARE(FolderFailureText(FolderError(FolderError::Operation(operation), folder, error)), text);
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestBatchReport)
#include "test_batchreport.moc"
