#include "Accessibility.h"
#include "ApplicationTestMain.h"
#include "FileList.h"
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "Platform.h"
#include "Recorders.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "TestHome.h"
#include "Unit1.h"
#include "WidgetEvents.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

void touch(const QString& path, const QByteArray& content = {})
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(content.isEmpty() ? QFile::encodeName(QFileInfo(path).fileName()) : content);
}

QStringList filesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

// The main window, headless, on a home folder made for the test.
class TestUnit1 : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;

    QString desktop() const { return home.desktop(); }

    std::unique_ptr<TForm1> shownForm()
    {
        auto form = std::make_unique<TForm1>();
        form->show();
        QApplication::setActiveWindow(form.get());
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        QVERIFY(QDir(desktop()).mkpath(QStringLiteral("sub")));
        touch(desktop() + QStringLiteral("/on-desktop.txt"));
    }

    void init() { recorders = std::make_unique<Recorders>(); }

    void controlsAtTheirPlaces_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("text");
        QTest::newRow("Label3") << "Label3" << QRect(24, 17, 42, 13) << "Папка:";
        QTest::newRow("ShellTreeView1") << "ShellTreeView1" << QRect(21, 32, 177, 177) << "";
        QTest::newRow("Label4") << "Label4" << QRect(24, 210, 47, 13) << "Файлы:";
        QTest::newRow("FileListBox1") << "FileListBox1" << QRect(21, 224, 177, 129) << "";
        QTest::newRow("Label5") << "Label5" << QRect(24, 356, 43, 13) << "Маска:";
        QTest::newRow("MaskEdit1") << "MaskEdit1" << QRect(21, 370, 177, 21) << "*.*";
        QTest::newRow("LabeledEdit1") << "LabeledEdit1" << QRect(224, 32, 169, 21) << "";
        QTest::newRow("LabeledEdit2") << "LabeledEdit2" << QRect(224, 80, 169, 21) << "";
        QTest::newRow("Label1") << "Label1" << QRect(224, 112, 108, 13) << "Количество цифр:";
        QTest::newRow("SpinEdit1") << "SpinEdit1" << QRect(224, 128, 57, 22) << "1";
        QTest::newRow("LbSpeedButton1") << "LbSpeedButton1" << QRect(248, 176, 129, 23) << "ВЫПОЛНИТЬ";
        QTest::newRow("LbSpeedButton2") << "LbSpeedButton2" << QRect(248, 208, 129, 23) << "ПОМОЩЬ";
        QTest::newRow("LbSpeedButton3") << "LbSpeedButton3" << QRect(248, 240, 129, 23) << "О ПРОГРАММЕ";
        QTest::newRow("LbSpeedButton4") << "LbSpeedButton4" << QRect(248, 272, 129, 23) << "ВЫХОД";
        QTest::newRow("FourthHintPanel1")
            << "FourthHintPanel1" << QRect(232, 320, 171, 33) << "Для получения справки нажмите \"ПОМОЩЬ\"";
    }
    void controlsAtTheirPlaces()
    {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, text);
        TForm1 form;
        const QHash<QString, QWidget*> widgets{
            {"Label3", form.Label3},
            {"ShellTreeView1", form.ShellTreeView1},
            {"Label4", form.Label4},
            {"FileListBox1", form.FileListBox1},
            {"Label5", form.Label5},
            {"MaskEdit1", form.MaskEdit1},
            {"LabeledEdit1", form.LabeledEdit1},
            {"LabeledEdit2", form.LabeledEdit2},
            {"Label1", form.Label1},
            {"SpinEdit1", form.SpinEdit1},
            {"LbSpeedButton1", form.LbSpeedButton1},
            {"LbSpeedButton2", form.LbSpeedButton2},
            {"LbSpeedButton3", form.LbSpeedButton3},
            {"LbSpeedButton4", form.LbSpeedButton4},
            {"FourthHintPanel1", form.FourthHintPanel1},
        };
        QWidget* w = widgets.value(name);
        QVERIFY(w);
        QCOMPARE(w->geometry(), geometry);
        QString shown;
        if (auto* label = qobject_cast<QLabel*>(w))
            shown = label->text();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            shown = edit->text();
        else if (auto* button = qobject_cast<TLbSpeedButton*>(w))
            shown = button->caption();
        else if (auto* hint = qobject_cast<TFourthHintPanel*>(w))
            shown = hint->text();
        QCOMPARE(shown, text);
    }

    void windowFrameAndSize()
    {
        TForm1 form;
        form.show();
        QCOMPARE(form.windowTitle(), QStringLiteral("Квилтон"));
        QCOMPARE(form.size(), QSize(419, 421));
        QCOMPARE(form.minimumSize(), form.maximumSize());
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(255, 153, 0));
        QCOMPARE(form.LabeledEdit1->EditLabel()->text(), QStringLiteral("Добавить в начало:"));
        QCOMPARE(form.LabeledEdit2->EditLabel()->text(), QStringLiteral("Добавить в конец:"));
        QCOMPARE(form.LabeledEdit1->EditLabel()->geometry().bottom() + 1 + 3, 32);
        QCOMPARE(form.SpinEdit1->minValue(), 1);
        QCOMPARE(form.SpinEdit1->maxValue(), 1000000000);
    }

    void tabOrder()
    {
        auto form = shownForm();
        const QList<QWidget*> expected{form->FileListBox1, form->MaskEdit1, form->LabeledEdit1,
                                       form->LabeledEdit2, form->SpinEdit1, form->ShellTreeView1,
                                       form->FileListBox1};
        form->FileListBox1->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form->FileListBox1->hasFocus(); }));
        for (int i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), expected[i]);
        }
        for (TLbSpeedButton* b :
             {form->LbSpeedButton1, form->LbSpeedButton2, form->LbSpeedButton3, form->LbSpeedButton4})
            QCOMPARE(b->focusPolicy(), Qt::NoFocus);
    }

    void listStartsOnTheDesktopFolder()
    {
        QDir::setCurrent(QDir::tempPath());
        auto form = shownForm();
        QCOMPARE(form->Files()->folder(), desktop());
        QCOMPARE(QDir::currentPath(), desktop());
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{QStringLiteral("on-desktop.txt")});
    }

    void pathlessNodeLeavesTheListOnItsFolder()
    {
        auto form = shownForm();
        form->FileListBox1->setCurrentIndex(form->FileListBox1->model()->index(0, 0));
        QCOMPARE(form->Files()->currentIndex(), 0);
        form->ShellTreeView1->setCurrentItem(
            ChildNamed(form->ShellTreeView1->topLevelItem(0), QStringLiteral("Корзина")));
        QCOMPARE(form->ShellTreeView1->Path(), QStringLiteral("Корзина"));
        QCOMPARE(form->Files()->folder(), desktop());
        QCOMPARE(form->Files()->currentIndex(), -1); // read again: the selection is gone
        QCOMPARE(ShownNames(form->FileListBox1), QStringList{QStringLiteral("on-desktop.txt")});
    }

    void prefixFilterTypedButNotPasted()
    {
        auto form = shownForm();
        form->LabeledEdit1->setFocus();
        QTest::keyClicks(form->LabeledEdit1, QStringLiteral("a\"+,;<=>[\\]|b*?/:"));
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("ab*?/:"));
        QApplication::clipboard()->setText(QStringLiteral("+;|"));
        QTest::keySequence(form->LabeledEdit1, QKeySequence::Paste);
        QCOMPARE(form->LabeledEdit1->text(), QStringLiteral("ab*?/:+;|"));
        // The suffix field takes every character.
        QTest::keyClicks(form->LabeledEdit2, QStringLiteral("+[x]"));
        QCOMPARE(form->LabeledEdit2->text(), QStringLiteral("+[x]"));
    }

    void everyMaskChangeReadsTheFolder()
    {
        QTemporaryDir dir;
        for (const char* name : {"a.txt", "b.TXT", "c.jpg", "d.png"})
            touch(dir.filePath(QLatin1String(name)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QCOMPARE(ShownNames(form->FileListBox1).size(), 4);
        form->MaskEdit1->setFocus();
        form->MaskEdit1->selectAll();
        QTest::keyClicks(form->MaskEdit1, QStringLiteral("*.txt"));
        QCOMPARE(form->Files()->mask(), QStringLiteral("*.txt"));
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.TXT")}));
        form->MaskEdit1->setText(QStringLiteral("*.jpg;*.png"));
        QCOMPARE(ShownNames(form->FileListBox1),
                 (QStringList{QStringLiteral("c.jpg"), QStringLiteral("d.png")}));
    }

    // Each case twice: clicked with the mouse, and pressed through the button's accessible
    // interface, as a screen reader, switch access or voice control presses it. Both are the same
    // click.
    void executeRenamesTheListedFiles_data()
    {
        QTest::addColumn<bool>("pressAction");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("message");
        for (const bool pressAction : {false, true}) {
            const char* way = pressAction ? "press action" : "mouse";
            QTest::addRow("three files, three digits; %s", way)
                << pressAction << QStringList{"a.doc", "b.txt", "c"} << "img_"
                << ""
                << "3" << QStringList{"img_001.doc", "img_002.txt", "img_003"} << "";
            QTest::addRow("count typed as zero is used as typed; %s", way)
                << pressAction << QStringList{"x.jpg", "y.jpg"} << "p"
                << "s"
                << "0" << QStringList{"p1s.jpg", "p2s.jpg"} << "";
            QTest::addRow("a taken name is reported; %s", way)
                << pressAction << QStringList{"a.txt", "b.txt", "z1.txt"} << "z"
                << ""
                << "1" << QStringList{"a.txt", "z2.txt", "z3.txt"}
                << "Не переименовано файлов: 1 из 3.\n\n«a.txt» → «z1.txt»: имя уже занято";
            QTest::addRow("an empty folder: only the list is read again; %s", way)
                << pressAction << QStringList{} << "p"
                << ""
                << "1" << QStringList{} << "";
        }
    }
    void executeRenamesTheListedFiles()
    {
        QFETCH(bool, pressAction);
        QFETCH(QStringList, files);
        QFETCH(QString, prefix);
        QFETCH(QString, suffix);
        QFETCH(QString, digits);
        QFETCH(QStringList, after);
        QFETCH(QString, message);
        QTemporaryDir dir;
        for (const QString& f : files)
            touch(dir.filePath(f));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        form->LabeledEdit1->setText(prefix);
        form->LabeledEdit2->setText(suffix);
        form->SpinEdit1->setText(digits);
        form->SpinEdit1->setFocus();
        QVERIFY(QTest::qWaitFor([&] { return form->SpinEdit1->hasFocus(); }));
        int clicks = 0;
        bool drawnPressed = false;
        connect(form->LbSpeedButton1, &TLbSpeedButton::clicked, this, [&] {
            ++clicks;
            drawnPressed = form->LbSpeedButton1->isDown();
        });

        if (pressAction)
            PressAction(form->LbSpeedButton1);
        else
            QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

        // The press action's click runs from the event loop.
        QTRY_COMPARE(clicks, 1);
        QVERIFY(drawnPressed);
        QVERIFY(!form->LbSpeedButton1->isDown());
        QCOMPARE(filesIn(dir.path()), after);
        QCOMPARE(ShownNames(form->FileListBox1), after);
        // The rows that assistive technology reads are the new names too.
        QAccessibleInterface* list = Accessible(form->FileListBox1);
        QStringList read;
        for (int i = 0; i < list->childCount(); ++i)
            read << list->child(i)->text(QAccessible::Name);
        QCOMPARE(read, after);
        QCOMPARE(QApplication::focusWidget(), form->SpinEdit1);
        QCOMPARE(form->SpinEdit1->text(), digits); // not clamped: the focus never left
        if (message.isEmpty()) {
            QVERIFY(recorders->messages->shown.isEmpty());
        } else {
            QCOMPARE(recorders->messages->shown.size(), 1);
            const MessageRecord& shown = recorders->messages->shown.first();
            QCOMPARE(shown.kind, QStringLiteral("warning"));
            QCOMPARE(shown.title, QStringLiteral("Квилтон"));
            QCOMPARE(shown.text, message);
        }
    }

    void hourglassDuringALongReading_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("hourglass");
        QTest::newRow("100 names: no hourglass") << 100 << false;
        QTest::newRow("101 names: hourglass") << 101 << true;
    }
    void hourglassDuringALongReading()
    {
        QFETCH(int, files);
        QFETCH(bool, hourglass);
        QTemporaryDir dir;
        for (int i = 0; i < files; ++i)
            touch(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
        auto form = shownForm();
        bool waitCursorSeen = false;
        // Connected after the list view, so it sees the cursor the view has set.
        connect(form->Files(), &FileList::namesChanged, this, [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            waitCursorSeen = waitCursorSeen || (cursor && cursor->shape() == Qt::WaitCursor);
        });
        form->Files()->takePath(dir.path());
        QCOMPARE(waitCursorSeen, hourglass);
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    void hourglassGoesWhenTheReadingFails()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 150; ++i)
            touch(dir.filePath(QStringLiteral("f%1.txt").arg(i)));
        auto form = shownForm();
        form->Files()->takePath(dir.path());
        QVERIFY(dir.remove());
        QVERIFY_THROWS_EXCEPTION(std::exception, form->Files()->read());
        QVERIFY(QApplication::overrideCursor() == nullptr);
        QDir::setCurrent(QDir::tempPath());
    }

    void helpHandsTheFileToTheViewer_data()
    {
        QTest::addColumn<QString>("helpFile");
        QTest::newRow("the name start-up sets") << "help.hlp";
        QTest::newRow("whatever name the application carries") << "другая справка.hlp";
    }
    void helpHandsTheFileToTheViewer()
    {
        QFETCH(QString, helpFile);
        TApplication::instance()->setHelpFile(helpFile);
        auto form = shownForm();
        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        QCOMPARE(recorders->help->requests.size(), 1);
        QCOMPARE(recorders->help->requests[0].file, helpFile);
        QCOMPARE(recorders->help->requests[0].command, 3);
        QCOMPARE(recorders->help->requests[0].data, 0);
    }

    // With the desktop viewer: one help window, brought back to the front however it was left.
    void helpShowsOneHelpWindow()
    {
        auto viewer = std::make_unique<DesktopHelpViewer>();
        DesktopHelpViewer* desktop = viewer.get();
        Platform::setHelpViewer(std::move(viewer));
        const auto closeHelp = qScopeGuard([] { Platform::helpViewer().close(); });
        const auto helpWindows = [] {
            QList<QWidget*> found;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Квилтон: справка"))
                    found << w;
            }
            return found;
        };
        auto form = shownForm();

        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        const QPointer<HelpWindow> help = desktop->window();
        QVERIFY(help);
        QCOMPARE(helpWindows(), QList<QWidget*>{help.data()});
        QVERIFY(QTest::qWaitForWindowActive(help));

        QApplication::setActiveWindow(form.get());
        help->showMinimized();
        QTest::mouseClick(form->LbSpeedButton2, Qt::LeftButton);
        QCOMPARE(desktop->window(), help.data());
        QCOMPARE(helpWindows(), QList<QWidget*>{help.data()});
        QVERIFY(!help->isMinimized());
        QVERIFY(QTest::qWaitForWindowActive(help));
        // The main window is still the one the program runs on.
        QVERIFY(form->isVisible());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // F1 is no way to the help; the button is.
    void f1AsksForNoHelp()
    {
        auto form = shownForm();
        form->FileListBox1->setFocus();
        QTest::keyClick(form->FileListBox1, Qt::Key_F1);
        QTest::keyClick(form.get(), Qt::Key_F1);
        QTest::keyClick(form->LabeledEdit1, Qt::Key_F1);
        QVERIFY(recorders->help->requests.isEmpty());
    }

    void exitClosesTheWindow()
    {
        auto form = shownForm();
        QTest::mouseClick(form->LbSpeedButton4, Qt::LeftButton);
        QVERIFY(!form->isVisible());
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestUnit1)
#include "test_unit1.moc"
