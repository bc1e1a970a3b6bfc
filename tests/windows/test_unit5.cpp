#include "Accessibility.h"
#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FileList.h"
#include "InputLock.h"
#include "MessageBoxes.h"
#include "Platform.h"
#include "Recorders.h"
#include "SteppedRenameCalls.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "TestFuseMount.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit4.h"
#include "Unit5.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace {

// How long a test waits for a step of a batch held at the gate; never reached when all is well.
constexpr int kPatience = 10000;

// Counts the times a window is shown.
class ShowCounter : public QObject
{
public:
    explicit ShowCounter(QWidget* window) { window->installEventFilter(this); }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        shown += event->type() == QEvent::Show;
        return false;
    }
};

// Shows no message; `shown` looks at the windows as each one comes.
struct NotingMessageBoxes : MessageBoxes
{
    std::function<void()> shown;
    void warning(QWidget*, const QString&, const QString&) override { shown(); }
    void critical(QWidget*, const QString&, const QString&) override { shown(); }
};

// The names of a folder with each file's content, so that nothing lost or doubled goes unseen.
QStringList Contents(const QByteArray& folder)
{
    QStringList files;
    for (const QByteArray& name : FileNamesIn(folder))
        files << QFile::decodeName(name) + u'=' +
                     QString::fromUtf8(ReadFile(folder + '/' + name).value_or("?"));
    return files;
}

QStringList ContentsOnly(const QByteArray& folder)
{
    QStringList contents;
    for (const QByteArray& name : FileNamesIn(folder))
        contents << QString::fromUtf8(ReadFile(folder + '/' + name).value_or("?"));
    contents.sort();
    return contents;
}

} // namespace

// The batch and its undo run on a thread of their own, and ВЫПОЛНИТЬ's handler returns: a batch
// still running after half a second shows "Переименование" over the main window, which counts
// the files and stops the batch; meanwhile the main window takes no input, and ВЫПОЛНИТЬ stays
// drawn pressed until the batch has been told.
class TestUnit5 : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;

    // The main window on a folder of `names`, each file holding its own name, whose moves go
    // through `calls`.
    std::unique_ptr<TForm1> shownForm(const QByteArray& folder, const QByteArrayList& names,
                                      const std::shared_ptr<SteppedRenameCalls>& calls)
    {
        for (const QByteArray& name : names)
            WriteFile(folder + '/' + name, name);
        auto form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        form->Files()->takePathBytes(folder);
        if (calls)
            form->SetRenameCalls(calls);
        return form;
    }

    // Runs `during` from the event loop while a batch goes on (the test waits for it to be told),
    // then opens the gate, however `during` ended, so that the batch ends and is told.
    static void DuringTheBatch(TForm1* form, const std::shared_ptr<SteppedRenameCalls>& calls,
                               std::function<void()> during)
    {
        QTimer::singleShot(0, form, [form, calls, during] {
            const auto open = qScopeGuard([&] { calls->open(); });
            QVERIFY2(form->Form5->Running(), "the batch runs while the test waits for it");
            during();
        });
    }

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }
    void init() { recorders = std::make_unique<Recorders>(); }

    // A batch of a few files ends before its window would show: told as before, with no window.
    void aQuickBatchShowsNoWindow()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, nullptr);
        ShowCounter counter(form->Form5);
        form->LabeledEdit1->setText(QStringLiteral("n"));

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt"}));
        QCOMPARE(counter.shown, 0);
        QVERIFY(!form->Form5->Running());
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    // A slow batch shows its window over the main window after half a second, with the count of
    // the files done; "Остановить" ends it after the file in hand. The rest keep their names and
    // are told, ВЫПОЛНИТЬ stays drawn pressed until then, and undo takes back exactly the files moved.
    void aSlowBatchShowsItsProgressAndStops()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt", "e.txt", "f.txt"};
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, names, calls);
        const QStringList before = Contents(folder);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        TForm5* progress = form->Form5;
        calls->shut();
        calls->letThrough(2);
        bool stopped = false;
        DuringTheBatch(form.get(), calls, [&] {
            // The third file is in hand and waits.
            QVERIFY(QTest::qWaitFor([&] { return calls->started() == 3; }, kPatience));
            QVERIFY(!progress->isVisible());
            QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), kPatience);
            QTRY_COMPARE(progress->Label1->text(), QStringLiteral("Переименовано: 2 из 6"));
            QCOMPARE(progress->windowTitle(), QStringLiteral("Переименование"));
            // The folder it renames in, above the count.
            QCOMPARE(progress->Label2->text(),
                     QStringLiteral("Папка «%1»").arg(QFileInfo(dir.path()).fileName()));
            QCOMPARE(progress->ProgressBar1->maximum(), 6);
            QCOMPARE(progress->ProgressBar1->value(), 2);
            QCOMPARE(progress->SPCButton1->caption(), QStringLiteral("Остановить"));
            QVERIFY(qAbs(progress->geometry().center().x() - form->geometry().center().x()) <= 1);
            QVERIFY(qAbs(progress->geometry().center().y() - form->geometry().center().y()) <= 1);
            QVERIFY(form->LbSpeedButton1->isDown());
            QTest::mouseClick(progress->SPCButton1, Qt::LeftButton);
            stopped = true;
        });

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QVERIFY(stopped);
        QVERIFY(!progress->isVisible());
        QVERIFY(!form->LbSpeedButton1->isDown());
        QCOMPARE(calls->finished(), 3);
        QCOMPARE(Contents(folder), (QStringList{"d.txt=d.txt", "e.txt=e.txt", "f.txt=f.txt", "n1.txt=a.txt",
                                                "n2.txt=b.txt", "n3.txt=c.txt"}));
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{"d.txt", "e.txt", "f.txt", "n1.txt", "n2.txt", "n3.txt"}));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(recorders->messages->shown.first().text,
                 QStringLiteral("Не переименовано файлов: 3 из 6.\n\n«d.txt» → «n4.txt» и ещё 2 после него: "
                                "переименование остановлено"));
        // The folder, under the message.
        QCOMPARE(recorders->messages->shown.first().note, QStringLiteral("Папка: ") + dir.path());
        QVERIFY(form->N2->isEnabled());

        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(Contents(folder), before);
        QCOMPARE(recorders->messages->shown.size(), 1);
        QVERIFY(!form->N2->isEnabled());
    }

    // Undo runs the same way. Stopped, it leaves the files it did not come to under their new
    // names, and keeps them to be taken back later.
    void aSlowUndoShowsItsProgressAndStops()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        const QByteArrayList names{"a.txt", "b.txt", "c.txt", "d.txt"};
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, names, calls);
        const QStringList before = Contents(folder);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt", "n4.txt"}));
        TForm5* progress = form->Form5;
        const int movesBefore = calls->started();
        calls->shut();
        calls->letThrough(1);
        DuringTheBatch(form.get(), calls, [&] {
            QVERIFY(QTest::qWaitFor([&] { return calls->started() == movesBefore + 2; }, kPatience));
            QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), kPatience);
            // An undo counts the files it has put back, in the batch's folder.
            QTRY_COMPARE(progress->Label1->text(), QStringLiteral("Возвращено: 1 из 4"));
            QCOMPARE(progress->Label2->toolTip(), dir.path());
            QTest::mouseClick(progress->SPCButton1, Qt::LeftButton);
        });

        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));

        QVERIFY(!progress->isVisible());
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"c.txt", "d.txt", "n1.txt", "n2.txt"}));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(recorders->messages->shown.first().text,
                 QStringLiteral("Не возвращено файлов: 2 из 4.\n\n«n2.txt» → «b.txt» и ещё 1 после него: "
                                "переименование остановлено"));
        QVERIFY(form->N2->isEnabled());

        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(Contents(folder), before);
        QCOMPARE(recorders->messages->shown.size(), 1);
        QVERIFY(!form->N2->isEnabled());
    }

    // While a batch runs the main window takes no input: what the user does to it is dropped, and
    // the batch, its folder and its fields stay as they were. Each row does one thing.
    void inputDuringABatchIsRefused_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a key in the prefix field") << "prefix key";
        QTest::newRow("a key in the mask field") << "mask key";
        QTest::newRow("a click on another folder of the tree") << "tree click";
        QTest::newRow("a second click on ВЫПОЛНИТЬ") << "execute click";
        QTest::newRow("Ctrl+Z on the list") << "undo shortcut";
        QTest::newRow("the list's context menu") << "context menu";
        QTest::newRow("a press of ВЫПОЛНИТЬ by assistive technology") << "press action";
    }
    void inputDuringABatchIsRefused()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QVERIFY(MakeFolder(folder + "/sub"));
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt"}, calls);
        // A batch before, that Ctrl+Z would take back.
        form->LabeledEdit1->setText(QStringLiteral("m"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"m1.txt", "m2.txt", "sub"}));
        form->LabeledEdit1->setText(QStringLiteral("n"));
        QTreeWidgetItem* desktop = form->ShellTreeView1->topLevelItem(0);
        QTreeWidgetItem* other = ChildNamed(desktop, QStringLiteral("Домашняя папка"));
        QVERIFY(other);
        int clicks = 0;
        connect(form->LbSpeedButton1, &TLbSpeedButton::clicked, this, [&] { ++clicks; });
        const int movesBefore = calls->started();
        calls->shut();
        DuringTheBatch(form.get(), calls, [&] {
            QVERIFY(QTest::qWaitFor([&] { return calls->started() == movesBefore + 1; }, kPatience));
            if (what == u"prefix key") {
                form->LabeledEdit1->setFocus();
                QTest::keyClicks(form->LabeledEdit1, QStringLiteral("xy"));
            } else if (what == u"mask key") {
                QTest::keyClicks(form->MaskEdit1, QStringLiteral("q"));
            } else if (what == u"tree click") {
                const QRect node = form->ShellTreeView1->visualItemRect(other);
                QVERIFY(node.isValid());
                QTest::mouseClick(form->ShellTreeView1->viewport(), Qt::LeftButton, {}, node.center());
            } else if (what == u"execute click") {
                QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
            } else if (what == u"undo shortcut") {
                QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
            } else if (what == u"context menu") {
                QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                                       form->FileListBox1->viewport()->mapToGlobal(QPoint(5, 5)));
                QApplication::sendEvent(form->FileListBox1->viewport(), &menu);
                QVERIFY(!form->PopupMenu1->isVisible());
            } else if (what == u"press action") {
                PressAction(form->LbSpeedButton1);
                QTest::qWait(50);
            }
            QCoreApplication::processEvents();
            QVERIFY(!form->PopupMenu1->isVisible());
        });

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(clicks, 1);
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("n"));
        QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*"));
        QCOMPARE(form->ShellTreeView1->currentItem(), desktop);
        QCOMPARE(form->Files()->folderBytes(), folder);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "sub"}));
        QVERIFY(recorders->messages->shown.isEmpty());
        // The window takes input again.
        QTest::keyClicks(form->LabeledEdit1, QStringLiteral("x"));
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("nx"));
    }

    // Escape, wherever it is pressed while a batch runs, stops it as "Остановить" does.
    void escapeStopsTheBatch()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        form->LabeledEdit1->setFocus();
        calls->shut();
        DuringTheBatch(form.get(), calls, [&] {
            QVERIFY(QTest::qWaitFor([&] { return calls->started() == 1; }, kPatience));
            QTest::keyClick(form->LabeledEdit1, Qt::Key_Escape);
        });

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"b.txt", "c.txt", "n1.txt"}));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QVERIFY(recorders->messages->shown.first().text.endsWith(
            QStringLiteral("«b.txt» → «n2.txt» и ещё 1 после него: переименование остановлено")));
    }

    // Through a real file system whose every rename takes a while, as a memory card's does: the
    // window shows, stops the batch, nothing is lost or doubled, and undo takes back what was done.
    void aBatchOnASlowDiskStopsAndIsTakenBack()
    {
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QByteArray backing = QFile::encodeName(mount.backing());
        QByteArrayList names;
        for (int i = 0; i < 30; ++i)
            names << "photo" + QByteArray::number(i).rightJustified(2, '0') + ".jpg";
        for (const QByteArray& name : names)
            WriteFile(backing + '/' + name, "picture " + name);
        const QStringList before = Contents(backing);
        auto form = std::make_unique<TForm1>();
        form->show();
        form->Files()->takePath(mount.path());
        QCOMPARE(form->Files()->count(), names.size());
        form->LabeledEdit1->setText(QStringLiteral("trip_"));
        form->SpinEdit1->setText(QStringLiteral("3"));
        mount.setRenameDelay(std::chrono::milliseconds(50));
        TForm5* progress = form->Form5;
        QTimer::singleShot(0, form.get(), [&] {
            const auto fast = qScopeGuard([&] { mount.setRenameDelay(std::chrono::milliseconds(0)); });
            QTRY_VERIFY_WITH_TIMEOUT(progress->isVisible(), kPatience);
            QTRY_VERIFY(progress->Label1->text() != QStringLiteral("Переименовано: 0 из 30"));
            QTest::mouseClick(progress->SPCButton1, Qt::LeftButton);
        });

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        const QByteArrayList after = FileNamesIn(backing);
        const qsizetype renamed = std::count_if(
            after.cbegin(), after.cend(), [](const QByteArray& name) { return name.startsWith("trip_"); });
        QVERIFY2(renamed > 0 && renamed < names.size(), qPrintable(QString::number(renamed)));
        QCOMPARE(after.size(), names.size());
        QStringList contents;
        for (const QString& file : before)
            contents << file.section(u'=', 1);
        contents.sort();
        QCOMPARE(ContentsOnly(backing), contents);
        QCOMPARE(recorders->messages->shown.size(), 1);
        QVERIFY(
            recorders->messages->shown.first().text.contains(QStringLiteral("переименование остановлено")));

        form->N2->trigger();
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(Contents(backing), before);
        QCOMPARE(recorders->messages->shown.size(), 1);
    }

    // The click returns while the batch goes on beside the windows: no event is handled inside
    // it, and ВЫПОЛНИТЬ stays drawn pressed, also for assistive technology, while the windows go on
    // (the progress window shows) and until the batch has been told; then it is drawn raised.
    void theClickReturnsWhileTheBatchGoesOn()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        TLbSpeedButton* execute = form->LbSpeedButton1;
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        const QImage raised = execute->grab().toImage();
        QSignalSpy told(form.get(), &TForm1::batchTold);
        calls->shut();
        // Handled only after the click, unless the click waits in a loop of its own: then the gate
        // opens, so that the click returns and the case fails rather than hangs.
        bool clickReturned = false;
        bool handledInTheClick = false;
        QTimer::singleShot(0, form.get(), [&] {
            handledInTheClick = !clickReturned;
            if (handledInTheClick)
                calls->open();
        });

        QTest::mouseClick(execute, Qt::LeftButton);
        clickReturned = true;

        QVERIFY(!handledInTheClick);
        QVERIFY(form->Form5->Running());
        QCOMPARE(told.count(), 0);
        QVERIFY(execute->isDown());
        QVERIFY(Accessible(execute)->state().pressed);
        const QImage pressed = execute->grab().toImage();
        QVERIFY(pressed != raised);
        QVERIFY(calls->waitForStarted(1, kPatience));
        QTRY_VERIFY_WITH_TIMEOUT(form->Form5->isVisible(), kPatience);
        QCOMPARE(execute->grab().toImage(), pressed);
        QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"a.txt", "b.txt", "c.txt"}));
        QCOMPARE(told.count(), 0);

        calls->open();
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(told.count(), 1);
        QVERIFY(!form->Form5->Running());
        QVERIFY(!form->Form5->isVisible());
        QVERIFY(!execute->isDown());
        QVERIFY(!Accessible(execute)->state().pressed);
        QCOMPARE(execute->grab().toImage(), raised);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt", "n3.txt"}));
        QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"n1.txt", "n2.txt", "n3.txt"}));
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    // An undo's handler returns as the batch's does, and leaves ВЫПОЛНИТЬ as it is; the undo is
    // told once it has ended.
    void theUndoReturnsWhileItGoesOn()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt"}));
        QSignalSpy told(form.get(), &TForm1::batchTold);
        calls->shut();

        form->N2->trigger();

        QVERIFY(form->Form5->Running());
        QCOMPARE(told.count(), 0);
        QVERIFY(!form->LbSpeedButton1->isDown());
        QVERIFY(form->N2->isEnabled());
        calls->open();
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(told.count(), 1);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"a.txt", "b.txt"}));
        QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"a.txt", "b.txt"}));
        QVERIFY(!form->N2->isEnabled());
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    // A batch that went on past its click is told in the order of a quick one: the progress window
    // gone and input taken again, the list read again, then the message, with ВЫПОЛНИТЬ still
    // drawn pressed under it; raised once the batch has been told.
    void aBatchThatWentOnIsToldInOrder()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        int messages = 0;
        QStringList listed;
        bool progressShown = true;
        bool inputRefused = true;
        bool executeDown = false;
        auto boxes = std::make_unique<NotingMessageBoxes>();
        boxes->shown = [&] {
            ++messages;
            listed = ShownNames(form->FileListBox1);
            progressShown = form->Form5->isVisible();
            inputRefused = InputLock::Refuses(form->LabeledEdit1);
            executeDown = form->LbSpeedButton1->isDown();
        };
        Platform::setMessageBoxes(std::move(boxes));
        calls->shut();
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(calls->waitForStarted(1, kPatience));
        QTRY_VERIFY_WITH_TIMEOUT(form->Form5->isVisible(), kPatience);
        QVERIFY(InputLock::Refuses(form->LabeledEdit1));
        form->Form5->Stop();
        calls->open();

        QVERIFY(BatchTold(form.get()));

        QCOMPARE(messages, 1);
        QCOMPARE(listed, (QStringList{"b.txt", "c.txt", "n1.txt"}));
        QVERIFY(!progressShown);
        QVERIFY(!inputRefused);
        QVERIFY(executeDown);
        QVERIFY(!form->LbSpeedButton1->isDown());
    }

    // Assistive technology's press passes a modal message box: a batch started while the message
    // of the one before is shown holds ВЫПОЛНИТЬ for itself, down until it has been told in turn.
    void aBatchStartedUnderTheMessageOfTheOneBeforeKeepsTheHold()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        int messages = 0;
        bool secondRuns = false;
        auto boxes = std::make_unique<NotingMessageBoxes>();
        boxes->shown = [&] {
            if (++messages > 1)
                return;
            calls->shut();
            form->LabeledEdit1->setText(QStringLiteral("m"));
            form->LbSpeedButton1->pressAndClick();
            secondRuns = form->Form5->Running();
        };
        Platform::setMessageBoxes(std::move(boxes));
        calls->shut();
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(calls->waitForStarted(1, kPatience));
        form->Form5->Stop();
        calls->open();

        QTRY_COMPARE_WITH_TIMEOUT(messages, 1, kPatience);

        QVERIFY(secondRuns);
        QVERIFY(form->Form5->Running());
        QVERIFY(form->LbSpeedButton1->isDown());
        QVERIFY(InputLock::Refuses(form->LabeledEdit1));
        // The close waits for the second batch, which stops after the file in hand.
        QVERIFY(calls->waitForStarted(2, kPatience));
        QCOMPARE(form->close(), false);
        calls->open();
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(messages, 2);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"c.txt", "m1.txt", "n1.txt"}));
        QVERIFY(!form->LbSpeedButton1->isDown());
        QTRY_VERIFY(!form->isVisible());
    }

    // What the user does while the batch goes on after its click has returned is refused in every
    // window but "Переименование", and taken again once the batch has been told. Each row does
    // one thing twice: during the batch, and after it.
    void inputWhileTheBatchGoesOnIsRefusedUntilTold_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a key in the prefix field") << "prefix key";
        QTest::newRow("a click on ПОМОЩЬ") << "help click";
        QTest::newRow("a press of ПОМОЩЬ by assistive technology") << "help press";
        QTest::newRow("a second click on ВЫПОЛНИТЬ") << "execute click";
        QTest::newRow("Ctrl+Z on the list") << "undo shortcut";
        QTest::newRow("a key in the numbering window") << "numbering key";
    }
    void inputWhileTheBatchGoesOnIsRefusedUntilTold()
    {
        QFETCH(QString, what);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt"}, calls);
        // A batch before, that Ctrl+Z would take back.
        form->LabeledEdit1->setText(QStringLiteral("m"));
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));
        form->LabeledEdit1->setText(QStringLiteral("n"));
        int clicks = 0;
        connect(form->LbSpeedButton1, &TLbSpeedButton::clicked, this, [&] { ++clicks; });
        TForm4* numbering = form->Form4;
        // What the row does, and what shows that it was taken.
        std::function<void()> act;
        std::function<QString()> seen;
        if (what == u"prefix key") {
            act = [&] {
                QTest::keyClicks(form->LabeledEdit1, QStringLiteral("x"));
            };
            seen = [&] {
                return form->LabeledEdit1->text();
            };
        } else if (what == u"help click" || what == u"help press") {
            act = [&] {
                if (what == u"help click")
                    QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
                else
                    PressAction(form->LbSpeedButton2);
            };
            seen = [&] {
                return QString::number(recorders->help->requests.size());
            };
        } else if (what == u"execute click") {
            act = [&] {
                QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
            };
            seen = [&] {
                return QString::number(clicks);
            };
        } else if (what == u"undo shortcut") {
            form->FileListBox1->setFocus();
            QVERIFY(QTest::qWaitFor([&] { return form->FileListBox1->hasFocus(); }));
            act = [&] {
                QTest::keyClick(form->FileListBox1, Qt::Key_Z, Qt::ControlModifier);
            };
            seen = [&] {
                return QString::fromUtf8(FileNamesIn(folder).join(' '));
            };
        } else if (what == u"numbering key") {
            form->N12->trigger();
            QVERIFY(numbering->isVisible());
            act = [&] {
                QTest::keyClicks(numbering->SpinEdit1, QStringLiteral("5"));
            };
            seen = [&] {
                return numbering->SpinEdit1->text();
            };
        }
        calls->shut();
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(form->Form5->Running());
        QCOMPARE(clicks, 1);
        QVERIFY(calls->waitForStarted(1, kPatience));
        const QString during = seen();

        act();
        QTest::qWait(50);

        QCOMPARE(seen(), during);
        QCOMPARE(clicks, 1);
        QVERIFY(form->Form5->Running());
        QVERIFY(form->LbSpeedButton1->isDown());
        calls->open();
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"n1.txt", "n2.txt"}));
        const QString told = seen();

        act();

        QTRY_VERIFY(seen() != told);
        QVERIFY(BatchTold(form.get()));
        QVERIFY(recorders->messages->shown.isEmpty());
    }

    // Closing the main window after the click has returned, while the batch goes on: the window
    // stays until the batch has stopped after the file in hand and been told, and closes then.
    void closingWhileTheBatchGoesOnClosesOnceTold()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        calls->shut();
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(calls->waitForStarted(1, kPatience));

        QVERIFY(!form->close());

        QTest::qWait(50);
        QVERIFY(form->isVisible());
        QVERIFY(form->Form5->Running());
        QVERIFY(form->LbSpeedButton1->isDown());
        calls->open();
        QVERIFY(BatchTold(form.get()));
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"b.txt", "c.txt", "n1.txt"}));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QVERIFY(
            recorders->messages->shown.first().text.contains(QStringLiteral("переименование остановлено")));
        QTRY_VERIFY(!form->isVisible());
    }

    // Closing the main window while a batch runs stops the batch after the file in hand; the
    // window closes once the batch has ended and been told, never under it. Last: the main
    // window's closing ends the application's event loops.
    void closingDuringABatchStopsItFirst()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        auto calls = std::make_shared<SteppedRenameCalls>();
        auto form = shownForm(folder, {"a.txt", "b.txt", "c.txt"}, calls);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        calls->shut();
        bool closedAtOnce = true;
        DuringTheBatch(form.get(), calls, [&] {
            QVERIFY(QTest::qWaitFor([&] { return calls->started() == 1; }, kPatience));
            closedAtOnce = form->close();
            QVERIFY(form->isVisible());
        });

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QVERIFY(!closedAtOnce);
        QCOMPARE(FileNamesIn(folder), (QByteArrayList{"b.txt", "c.txt", "n1.txt"}));
        QCOMPARE(recorders->messages->shown.size(), 1);
        QTRY_VERIFY(!form->isVisible());
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestUnit5)
#include "test_unit5.moc"
