#include "ApplicationTestMain.h"
#include "DiskFiles.h"
#include "FileList.h"
#include "NewNamesModel.h"
#include "SPLASH.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLMDLEDLabel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSPCButton.h"
#include "TShellTreeView.h"
#include "TestHome.h"
#include "TextInk.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

constexpr double kLeast = 4.5;

// Qt's light palette of the Fusion style.
QPalette LightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// The dark palette that Fusion users set (as qt6ct's "darker" and the common recipe do): light
// texts on dark grounds, and a tooltip white on white, as such recipes pair them.
QPalette FusionDarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(127, 127, 127));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Dark, QColor(35, 35, 35));
    p.setColor(QPalette::Mid, QColor(44, 44, 44));
    p.setColor(QPalette::Shadow, QColor(20, 20, 20));
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    return p;
}

// A text shown on the screen, and the box it is drawn in within its window.
struct Text
{
    QString what;
    QRect box;
};

QRect BoxIn(const QWidget* window, const QWidget* widget, const QRect& box)
{
    return QRect(widget->mapTo(window, box.topLeft()), box.size());
}

// Every text that `window` shows: its labels, fields, buttons, the hint panel, and the rows of its
// item views with, in a tree, the expand arrows beside them.
QList<Text> TextsOf(const QWidget* window)
{
    QList<Text> texts;
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->isVisibleTo(window) && !label->text().isEmpty())
            texts.append({label->text(), BoxIn(window, label, label->rect())});
    }
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        // Inside the frame, which a theme draws in colours of its own; the small buttons of a
        // number field at its right are not text.
        if (edit->isVisibleTo(window) && !edit->text().isEmpty())
            texts.append({edit->text(), BoxIn(window, edit, edit->rect().adjusted(3, 3, -16, -3))});
    }
    for (const TLbSpeedButton* button : window->findChildren<TLbSpeedButton*>())
        texts.append({button->caption(), BoxIn(window, button, button->rect().adjusted(3, 3, -3, -3))});
    for (const TSPCButton* button : window->findChildren<TSPCButton*>())
        texts.append({button->caption(), BoxIn(window, button, button->rect().adjusted(3, 3, -3, -3))});
    for (const TFourthHintPanel* panel : window->findChildren<TFourthHintPanel*>())
        texts.append({panel->text(), BoxIn(window, panel, TFourthHintPanel::textBox())});
    for (const QAbstractItemView* view : window->findChildren<QAbstractItemView*>()) {
        if (!view->isVisibleTo(window))
            continue;
        const auto* tree = qobject_cast<const QTreeView*>(view);
        const int iconRoom = view->iconSize().width() > 0 ? view->iconSize().width() + 4 : 0;
        for (int y = 0; y < view->viewport()->height();) {
            const QModelIndex index = view->indexAt(QPoint(view->viewport()->width() / 2, y));
            if (!index.isValid())
                break;
            const QRect row = view->visualRect(index).intersected(view->viewport()->rect());
            const bool hasIcon = !index.data(Qt::DecorationRole).isNull();
            texts.append({index.data().toString(),
                          BoxIn(window, view->viewport(), row.adjusted(hasIcon ? iconRoom : 0, 0, 0, 0))});
            if (tree && view->model()->hasChildren(index) && index.parent().isValid()) {
                const QRect arrow(row.left() - tree->indentation(), row.top(), tree->indentation(),
                                  row.height());
                texts.append({QStringLiteral("the arrow of ") + index.data().toString(),
                              BoxIn(window, view->viewport(), arrow)});
            }
            y = view->visualRect(index).bottom() + 1;
        }
    }
    return texts;
}

} // namespace

// Every text of every window reads on its ground, under a light theme and under dark ones: the
// windows' orange and their fields' white are fixed, the theme's colours are not.
class TestTextContrast : public QObject
{
    Q_OBJECT

    // Made in initTestCase: "-datatags", which CTest's row selection runs first, ends the program
    // without destroying the test object.
    std::unique_ptr<TestHome> home;
    // The palette the platform theme gave the application, before any row set another.
    QPalette themePalette;

    // Counts in `arrows` how many of the texts checked were a tree's expand arrows.
    void checkWindow(QWidget* window, int* arrows = nullptr)
    {
        window->show();
        QCoreApplication::processEvents();
        const QImage image = window->grab().toImage();
        const QList<Text> texts = TextsOf(window);
        QVERIFY2(!texts.isEmpty(), qPrintable(window->windowTitle()));
        for (const Text& text : texts) {
            const double contrast = InkContrast(image, text.box);
            if (arrows && text.what.startsWith(QLatin1String("the arrow of ")))
                ++*arrows;
            QVERIFY2(contrast >= kLeast, qPrintable(QStringLiteral("%1: «%2» at %3:1")
                                                        .arg(window->windowTitle(), text.what)
                                                        .arg(contrast, 0, 'f', 2)));
        }
    }

private slots:
    void initTestCase()
    {
        home = std::make_unique<TestHome>();
        QVERIFY(home->isValid());
        QVERIFY(QDir(home->desktop()).mkpath(QStringLiteral("Фото")));
        QVERIFY(QDir(home->path()).mkpath(QStringLiteral("Документы")));
        WriteFile((home->desktop() + QStringLiteral("/заметки.txt")).toUtf8(), {});
        WriteFile((home->desktop() + QStringLiteral("/отпуск.jpg")).toUtf8(), {});
        themePalette = QApplication::palette();
    }

    void cleanupTestCase() { home.reset(); }

    void everyTextReads_data()
    {
        QTest::addColumn<QString>("theme");
        // The rows tagged "Qt: " run offscreen with palettes set on the application; "GTK: " runs
        // under Xvfb with the GTK platform theme loaded (test_textcontrast.GTK), whose own
        // palettes for the item views and the rest a palette set here would not replace.
        QTest::newRow("Qt: Fusion, light") << QStringLiteral("light");
        QTest::newRow("Qt: Fusion, dark palette") << QStringLiteral("dark");
        QTest::newRow("GTK: Adwaita dark") << QStringLiteral("platform");
    }

    void everyTextReads()
    {
        QFETCH(QString, theme);
        if (theme == QLatin1String("platform")) {
            if (qEnvironmentVariable("QT_QPA_PLATFORMTHEME") != QLatin1String("gtk3"))
                QSKIP("run without the GTK platform theme (QT_QPA_PLATFORMTHEME=gtk3)");
            if (themePalette.color(QPalette::Window).lightness() >= 128)
                QSKIP("the GTK platform theme gave no dark palette (is qt6-gtk-platformtheme installed?)");
            QApplication::setPalette(themePalette);
        } else {
            QApplication::setStyle(QStringLiteral("Fusion"));
            QApplication::setPalette(theme == QLatin1String("light") ? LightPalette() : FusionDarkPalette());
        }

        TForm1 form;
        Form1 = &form;
        form.LabeledEdit1->setText(QStringLiteral("Отпуск_"));
        form.LabeledEdit2->setText(QStringLiteral("_2024"));
        form.show();
        QVERIFY(QTest::qWaitFor([&] { return form.Files()->count() == 2; }));
        // The Desktop's subfolder, so that its node has an arrow too.
        form.ShellTreeView1->topLevelItem(0)->setExpanded(true);
        QCoreApplication::processEvents();
        // The tree's highlight hides without the focus, on its own white whatever the theme's base.
        const QPalette tree = form.ShellTreeView1->palette();
        QCOMPARE(tree.color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
        QCOMPARE(tree.color(QPalette::Inactive, QPalette::HighlightedText),
                 tree.color(QPalette::Inactive, QPalette::Text));
        int arrows = 0;
        checkWindow(&form, &arrows);
        QVERIFY(arrows >= 2); // the home folder's and the computer's

        TForm2 information(&form);
        checkWindow(&information);

        TForm3 preview(&form);
        Form3 = &preview;
        form.N1->trigger();
        QVERIFY(QTest::qWaitFor([&] { return !preview.Running() && preview.Model()->rowCount() == 2; }));
        checkWindow(&preview);
        Form3 = nullptr;

        checkWindow(form.Form4);

        form.Form5->Label1->setText(QStringLiteral("Переименовано: 1 из 2"));
        checkWindow(form.Form5);
        form.Form5->hide();

        TSplashForm splash(0);
        checkWindow(&splash);
        Form1 = nullptr;
    }

    void lightThemeKeepsItsColours_data()
    {
        QTest::addColumn<bool>("unused");
        QTest::newRow("Qt: a light palette with a navy window text and a brown tooltip text") << true;
    }

    // Under a light theme the theme's own colours stay where they read.
    void lightThemeKeepsItsColours()
    {
        QApplication::setStyle(QStringLiteral("Fusion"));
        QPalette light = LightPalette();
        light.setColor(QPalette::WindowText, QColor(20, 20, 60));
        light.setColor(QPalette::ToolTipText, QColor(40, 0, 0));
        QApplication::setPalette(light);
        TForm1 form;
        QCOMPARE(form.LabeledEdit1->EditLabel()->palette().color(QPalette::WindowText), QColor(20, 20, 60));
        QCOMPARE(form.ShellTreeView1->palette().color(QPalette::WindowText), QColor(20, 20, 60));
        // The hint panel's text: the tooltip's own brown, not the window's navy. The darkest
        // pixel of the text is a glyph's fully covered one.
        const QImage image = form.FourthHintPanel1->grab().toImage();
        const QRect box = TFourthHintPanel::textBox();
        QColor darkest = Qt::white;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                if (image.pixelColor(x, y).lightness() < darkest.lightness())
                    darkest = image.pixelColor(x, y);
        QVERIFY2(darkest.red() > darkest.blue() + 10, qPrintable(darkest.name()));
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestTextContrast)

#include "test_textcontrast.moc"
