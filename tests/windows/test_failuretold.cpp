#include "BatchReport.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "ErrorText.h"
#include "FileList.h"
#include "FolderError.h"
#include "HeldReadings.h"
#include "Recorders.h"
#include "TApplication.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TestHome.h"
#include "Unit1.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QLineEdit>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("Квилтон");

// The program's application object, less its last net: whatever escapes an event handler is only
// counted here, so that a failure that reaches the window by an exception is seen.
class CountingApplication : public TApplication
{
public:
    using TApplication::TApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            ++thrown;
        }
        return false;
    }

    int thrown = 0;
};

CountingApplication* application()
{
    return static_cast<CountingApplication*>(QCoreApplication::instance());
}

// The box the window shows for a folder the list could not enter.
QString GoneFolderBox(const QByteArray& folder)
{
    return ErrorText(FolderFailureText(FolderError(FolderError::Operation::Enter, folder, ENOENT)));
}

} // namespace

// A reading's failure comes to the main window as data and is shown there, in the box the default
// error handler showed it in, at the same step; nothing is thrown through Qt's event delivery.
class TestFailureTold : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;

    std::unique_ptr<TForm1> shownForm(const QByteArray& folder)
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        form->Files()->takePathBytes(folder);
        return form;
    }

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }
    void init()
    {
        recorders = std::make_unique<Recorders>();
        application()->thrown = 0;
    }

    void aKeystrokeInTheMaskOnAGoneFolder()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/list";
        QVERIFY(MakeFolder(folder));
        WriteFile(folder + "/a.txt", "a");
        auto form = shownForm(folder);
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{"a.txt"});
        QVERIFY(RemoveTree(folder));

        form->MaskEdit1->setFocus();
        form->MaskEdit1->end(false);
        QTest::keyClick(form->MaskEdit1, Qt::Key_X);

        QCOMPARE(application()->thrown, 0);
        QCOMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(recorders->messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders->messages->shown[0].title, kTitle);
        QCOMPARE(recorders->messages->shown[0].text, GoneFolderBox(folder));
        // Told once the list shows itself empty; the field took the key all the same.
        QVERIFY(ShownNames(form->FileListBox1).isEmpty());
        QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*x"));
    }

    // The list reads its folder when its window first shows: the Desktop, gone by then.
    void theFirstShowOnAGoneFolder()
    {
        const QByteArray desktop = QFile::encodeName(home.desktop());
        auto form = std::make_unique<TForm1>();
        QVERIFY(RemoveTree(desktop));
        const auto desktopBack = qScopeGuard([&] { MakeFolder(desktop); });

        form->show();

        QCOMPARE(application()->thrown, 0);
        QCOMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(recorders->messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders->messages->shown[0].text, GoneFolderBox(desktop));
        QVERIFY(ShownNames(form->FileListBox1).isEmpty());
    }

    // The batch's failures first, then the list's reading again.
    void executeOnAGoneFolder()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/list";
        QVERIFY(MakeFolder(folder));
        WriteFile(folder + "/a.txt", "a");
        auto form = shownForm(folder);
        form->LabeledEdit1->setText(QStringLiteral("n"));
        QVERIFY(RemoveTree(folder));

        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(form.get()));

        QCOMPARE(application()->thrown, 0);
        QCOMPARE(recorders->messages->shown.size(), 2);
        QCOMPARE(recorders->messages->shown[0].kind, QStringLiteral("warning"));
        QCOMPARE(recorders->messages->shown[1].kind, QStringLiteral("critical"));
        QCOMPARE(recorders->messages->shown[1].title, kTitle);
        QCOMPARE(recorders->messages->shown[1].text, GoneFolderBox(folder));
    }

    // A reading that ends after the short wait fails on the window's thread, from its event loop.
    void aLateReadingFails()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path()) + "/list";
        QVERIFY(MakeFolder(folder));
        WriteFile(folder + "/a.txt", "a");
        auto form = shownForm(folder);
        HeldReadings held;
        form->Files()->setReadingHook(held.hook());
        held.hold(folder);
        form->MaskEdit1->setText(QStringLiteral("*.txt"));
        QVERIFY(form->Files()->isReading());
        QTRY_COMPARE(held.waiting(), 1);
        QVERIFY(RemoveTree(folder));
        QVERIFY(recorders->messages->shown.isEmpty());

        held.release();

        QTRY_VERIFY(!form->Files()->isReading());
        QTRY_COMPARE(recorders->messages->shown.size(), 1);
        QCOMPARE(application()->thrown, 0);
        QCOMPARE(recorders->messages->shown[0].kind, QStringLiteral("critical"));
        QCOMPARE(recorders->messages->shown[0].text, GoneFolderBox(folder));
        form->Files()->setReadingHook({});
    }
};

int main(int argc, char** argv)
{
    CountingApplication app(argc, argv);
    app.setTitle(kTitle);
    TestFailureTold test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_failuretold.moc"
