#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "FileList.h"
#include "NewNamesModel.h"
#include "Recorders.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSpinEdit.h"
#include "TestFuseMount.h"
#include "TestHome.h"
#include "Unit1.h"
#include "Unit3.h"
#include "Unit4.h"
#include "WindowFont.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <initializer_list>
#include <memory>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(QFile::encodeName(path));
}

// Files of these names, written in UTF-8, in `dir`.
void touchAll(const QTemporaryDir& dir, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        touch(dir.filePath(QString::fromUtf8(name)));
}

// The preview's rows as "old → new" and, for a file that will not be renamed, ": reason".
QStringList Rows(const TForm3& form)
{
    const QAbstractItemModel* model = form.ListView1->model();
    QStringList rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        QString text = model->index(row, NewNamesModel::OldNameColumn).data().toString() +
                       QStringLiteral(" → ") +
                       model->index(row, NewNamesModel::NewNameColumn).data().toString();
        const QString reason = model->index(row, NewNamesModel::ReasonColumn).data().toString();
        if (!reason.isEmpty())
            text += QStringLiteral(": ") + reason;
        rows << text;
    }
    return rows;
}

// The preview's first line for `renamed` of `total` files in `folder`.
QString FirstLine(int renamed, int total, const QString& folder)
{
    return QStringLiteral("Будет переименовано: %1 из %2 в папке «%3».")
        .arg(renamed)
        .arg(total)
        .arg(QFileInfo(folder).fileName());
}

// Makes `folder` below the mount's backing folder with empty files of these names; gives its path
// through the mount.
QString FolderOnMount(const TestFuseMount& mount, const QString& folder, const QStringList& names)
{
    const QDir backing(mount.backing());
    if (!backing.mkpath(folder))
        return {};
    for (const QString& name : names)
        touch(backing.filePath(folder + u'/' + name));
    return mount.path() + u'/' + folder;
}

// The preview's rows, one entry each time the model tells its views that they changed.
struct RowsShown : QObject
{
    QStringList shown;

    explicit RowsShown(const TForm3& form)
    {
        const QAbstractItemModel* model = form.ListView1->model();
        const auto record = [this, &form] {
            shown << Rows(form).join(u'|');
        };
        connect(model, &QAbstractItemModel::modelReset, this, record);
        connect(model, &QAbstractItemModel::dataChanged, this, record);
    }
};

const QString kReading = QStringLiteral("Чтение папки…");

// What is painted of a widget from now on.
struct PaintedArea : QObject
{
    QRegion region;

    explicit PaintedArea(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};

} // namespace

// The preview window "Новые имена", headless, owned by a main window on a home folder of the
// test's own.
class TestUnit3 : public QObject
{
    Q_OBJECT

    TestHome home;
    std::unique_ptr<Recorders> recorders;

    // A shown main window on `folder` with its preview, made as start-up makes them.
    struct Windows
    {
        std::unique_ptr<TForm1> main = std::make_unique<TForm1>();
        TForm3* preview = new TForm3(main.get());

        explicit Windows(const QString& folder)
        {
            Form3 = preview;
            main->Files()->setCollationLocale(QLocale(QLocale::English));
            main->show();
            QApplication::setActiveWindow(main.get());
            main->Files()->takePath(folder);
        }
        ~Windows() { Form3 = nullptr; }

        // The preview opened with `prefix` in the prefix field.
        void openPreview(const QString& prefix)
        {
            main->LabeledEdit1->setText(prefix);
            main->N1->trigger();
        }
    };

private slots:
    void initTestCase() { QVERIFY(home.isValid()); }
    void init() { recorders = std::make_unique<Recorders>(); }

    // A window of its own that belongs to the main window, resizable, in the program's look.
    void window()
    {
        QTemporaryDir dir;
        Windows w(dir.path());
        QVERIFY(!w.preview->isVisible());
        QCOMPARE(w.preview->windowTitle(), QStringLiteral("Новые имена"));
        QVERIFY(w.preview->isWindow());
        QCOMPARE(w.preview->parentWidget(), w.main.get());
        QCOMPARE(w.preview->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QVERIFY(w.preview->windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(w.preview->minimumSize() != w.preview->maximumSize());
        QVERIFY(!w.preview->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(w.preview->palette().color(QPalette::Window), QColor(255, 153, 0));
        QCOMPARE(w.preview->font().family(), WindowFont().family());
        QVERIFY(w.preview->Label1->font().bold());
        QCOMPARE(w.preview->Label1->palette().color(QPalette::WindowText), QColor(Qt::black));
        QCOMPARE(w.preview->ListView1->palette().color(QPalette::Base), QColor(Qt::white));

        w.main->N1->trigger();
        QVERIFY(w.preview->isVisible());
        w.preview->resize(700, 500);
        QCOMPARE(w.preview->size(), QSize(700, 500));
        // Closing it hides it; the main window and the program go on.
        w.preview->close();
        QVERIFY(!w.preview->isVisible());
        QVERIFY(w.main->isVisible());
    }

    // Every listed file in list order with its new name; the first line counts.
    void rowsFollowATypedPrefix()
    {
        QTemporaryDir dir;
        touchAll(dir, {"b.txt", "a.txt", "c"});
        Windows w(dir.path());
        w.main->N1->trigger();
        QCOMPARE(w.preview->Label1->text(), FirstLine(3, 3, dir.path()));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → 1.txt", "b.txt → 2.txt", "c → 3"}));

        w.main->LabeledEdit1->setFocus();
        QTest::keyClicks(w.main->LabeledEdit1, QStringLiteral("img_"));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → img_1.txt", "b.txt → img_2.txt", "c → img_3"}));
        QTest::keyClicks(w.main->LabeledEdit2, QStringLiteral("x"));
        w.main->SpinEdit1->setText(QStringLiteral("3"));
        QCOMPARE(Rows(*w.preview),
                 (QStringList{"a.txt → img_001x.txt", "b.txt → img_002x.txt", "c → img_003x"}));
        w.main->MaskEdit1->setText(QStringLiteral("*.txt"));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → img_001x.txt", "b.txt → img_002x.txt"}));
        w.main->LabeledEdit1->setText(QStringLiteral("фото_"));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → фото_001x.txt", "b.txt → фото_002x.txt"}));
        QCOMPARE(w.preview->Label1->text(), FirstLine(2, 2, dir.path()));
        // The texts and places of the main window are its own.
        QCOMPARE(w.main->LabeledEdit1->geometry(), QRect(224, 32, 169, 21));
    }

    // A file that will not be renamed stands out, with its reason; a name held by a later file
    // of the list tells which file and what it becomes.
    void failuresStandOut()
    {
        QTemporaryDir dir;
        touchAll(dir, {"a.txt", "b.txt", "z1.txt", "z2.doc"});
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("z4.doc")));
        Windows w(dir.path());
        w.openPreview(QStringLiteral("z"));

        QCOMPARE(w.preview->Label1->text(), FirstLine(2, 4, dir.path()));
        QCOMPARE(Rows(*w.preview),
                 (QStringList{"a.txt → z1.txt: имя занято файлом «z1.txt», который станет «z3.txt»",
                              "b.txt → z2.txt", "z1.txt → z3.txt", "z2.doc → z4.doc: имя уже занято"}));
        const QAbstractItemModel* model = w.preview->ListView1->model();
        const QModelIndex failed = model->index(0, NewNamesModel::OldNameColumn);
        const QModelIndex fine = model->index(1, NewNamesModel::OldNameColumn);
        QVERIFY(failed.data(Qt::ForegroundRole).isValid());
        QVERIFY(failed.data(Qt::BackgroundRole).isValid());
        QVERIFY(failed.data(Qt::ForegroundRole) != fine.data(Qt::ForegroundRole));
        QVERIFY(!fine.data(Qt::BackgroundRole).isValid());
    }

    // A keystroke changes every row; the rows shown are painted again, wherever the list is
    // scrolled to.
    void shownRowsPaintedAgain()
    {
        QTemporaryDir dir;
        for (int i = 0; i < 400; ++i)
            touch(dir.filePath(QStringLiteral("f%1.txt").arg(i, 3, 10, QLatin1Char('0'))));
        Windows w(dir.path());
        w.main->N1->trigger();
        QTreeView* view = w.preview->ListView1;
        QVERIFY(QTest::qWaitForWindowExposed(w.preview));
        view->scrollTo(view->model()->index(200, 0), QAbstractItemView::PositionAtCenter);
        QTest::qWait(50);
        PaintedArea painted(view->viewport());

        w.main->LabeledEdit1->setText(QStringLiteral("n"));

        QTRY_VERIFY(!painted.region.isEmpty());
        const QModelIndex first = view->indexAt(QPoint(0, 0));
        const QModelIndex last = view->indexAt(QPoint(0, view->viewport()->height() - 1));
        QVERIFY(first.row() > 100 && last.row() < 300);
        for (int row = first.row(); row <= last.row(); ++row) {
            for (int column = 0; column < NewNamesModel::ColumnCount; ++column) {
                const QRect cell =
                    view->visualRect(view->model()->index(row, column)) & view->viewport()->rect();
                QVERIFY2(painted.region.contains(cell), qPrintable(QStringLiteral("row %1").arg(row)));
            }
        }
        QCOMPARE(view->model()->index(first.row(), NewNamesModel::NewNameColumn).data().toString(),
                 QStringLiteral("n%1.txt").arg(first.row() + 1));
    }

    // After the batch and after its undo the rows show what a batch would do then.
    void followsTheBatchAndItsUndo()
    {
        QTemporaryDir dir;
        touchAll(dir, {"a.txt", "b.txt"});
        Windows w(dir.path());
        w.openPreview(QStringLiteral("n"));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → n1.txt", "b.txt → n2.txt"}));

        QTest::mouseClick(w.main->LbSpeedButton1, Qt::LeftButton);
        QVERIFY(BatchTold(w.main.get()));
        QCOMPARE(Rows(*w.preview), (QStringList{"n1.txt → n1.txt", "n2.txt → n2.txt"}));
        QCOMPARE(w.preview->Label1->text(),
                 QStringLiteral("Все файлы в папке «%1» (2) уже носят новые имена.")
                     .arg(QFileInfo(dir.path()).fileName()));

        w.main->N2->trigger();
        QVERIFY(BatchTold(w.main.get()));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → n1.txt", "b.txt → n2.txt"}));
        QCOMPARE(w.preview->Label1->text(), FirstLine(2, 2, dir.path()));
    }

    // A closed preview's rows go as soon as a batch or its undo starts, not only once the list is
    // read again after it; reopened, it shows what a batch would do then.
    void aClosedPreviewsRowsGoWhenABatchStarts()
    {
        QTemporaryDir dir;
        touchAll(dir, {"a.txt", "b.txt"});
        Windows w(dir.path());
        w.openPreview(QStringLiteral("n"));
        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → n1.txt", "b.txt → n2.txt"}));
        // `start` begins the batch or the undo with the preview closed; `after` is what it shows
        // when opened again once that has been told.
        const auto rowsGoAndCome = [&](const std::function<void()>& start, const QStringList& after) {
            w.preview->close();
            start();
            if (!Rows(*w.preview).isEmpty())
                return false;
            if (!BatchTold(w.main.get()))
                return false;
            w.main->N1->trigger();
            return QTest::qWaitFor([&] { return !w.preview->Running(); }) && Rows(*w.preview) == after;
        };
        QVERIFY(rowsGoAndCome([&] { QTest::mouseClick(w.main->LbSpeedButton1, Qt::LeftButton); },
                              {"n1.txt → n1.txt", "n2.txt → n2.txt"}));
        QVERIFY(rowsGoAndCome([&] { w.main->N2->trigger(); }, {"a.txt → n1.txt", "b.txt → n2.txt"}));
    }

    // The preview follows the list's order, chosen or set by hand, and the numbering window.
    void rowsFollowTheOrderAndTheNumbering()
    {
        QTemporaryDir dir;
        touchAll(dir, {"10.jpg", "2.jpg", "1.jpg"});
        Windows w(dir.path());
        w.openPreview(QStringLiteral("p"));
        QCOMPARE(Rows(*w.preview), (QStringList{"1.jpg → p1.jpg", "10.jpg → p2.jpg", "2.jpg → p3.jpg"}));

        w.main->N5->trigger();
        QCOMPARE(Rows(*w.preview), (QStringList{"1.jpg → p1.jpg", "2.jpg → p2.jpg", "10.jpg → p3.jpg"}));

        w.main->Form4->SpinEdit1->setText(QStringLiteral("100"));
        w.main->Form4->SpinEdit2->setText(QStringLiteral("5"));
        w.main->SpinEdit1->setText(QStringLiteral("4"));
        QCOMPARE(Rows(*w.preview),
                 (QStringList{"1.jpg → p0100.jpg", "2.jpg → p0105.jpg", "10.jpg → p0110.jpg"}));

        QVERIFY(w.main->Files()->moveName(2, 0));
        QCOMPARE(Rows(*w.preview),
                 (QStringList{"10.jpg → p0100.jpg", "1.jpg → p0105.jpg", "2.jpg → p0110.jpg"}));

        w.main->N9->trigger();
        QVERIFY(w.main->N9->isChecked());
        QCOMPARE(Rows(*w.preview),
                 (QStringList{"10.jpg → p0100.jpg", "2.jpg → p0105.jpg", "1.jpg → p0110.jpg"}));
    }

    // A dry run that the folder's reading holds leaves the window going: the fields take keys, and
    // after a while the first line says that the folder is being read. When the reading goes on,
    // the rows of the newest keystroke show.
    void heldReadingShowsReadingThenRows()
    {
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QString folder = FolderOnMount(mount, QStringLiteral("f"), {"b.txt", "a.txt"});
        QVERIFY(!folder.isEmpty());
        Windows w(folder);
        const auto release = qScopeGuard([&] { mount.releaseReadings(); });
        mount.holdReadings(QStringLiteral("f"));

        w.main->N1->trigger();
        QVERIFY(w.preview->isVisible());
        QVERIFY(w.preview->Running());
        QTRY_VERIFY(mount.readingsHeld() > 0);
        QTRY_COMPARE(w.preview->Label1->text(), kReading);
        QCOMPARE(Rows(*w.preview), QStringList());
        QTest::keyClicks(w.main->LabeledEdit1, QStringLiteral("x"));
        QCOMPARE(w.main->LabeledEdit1->text(), QStringLiteral("x"));
        QCOMPARE(w.preview->Label1->text(), kReading);

        mount.releaseReadings();
        QTRY_COMPARE(w.preview->Label1->text(), FirstLine(2, 2, folder));
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → x1.txt", "b.txt → x2.txt"}));
        QVERIFY(!w.preview->Running());
    }

    // Keystrokes while a run waits: the older runs are stopped, and only the newest one's rows
    // ever show.
    void onlyTheNewestKeystrokeShows()
    {
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QString folder = FolderOnMount(mount, QStringLiteral("f"), {"a.txt", "b.txt"});
        QVERIFY(!folder.isEmpty());
        Windows w(folder);
        const auto release = qScopeGuard([&] { mount.releaseReadings(); });
        mount.holdReadings(QStringLiteral("f"));
        w.main->N1->trigger();
        QTRY_VERIFY(mount.readingsHeld() > 0);
        RowsShown rows(*w.preview);

        for (const char* prefix : {"a", "ab", "abc"})
            w.main->LabeledEdit1->setText(QLatin1String(prefix));
        mount.releaseReadings();

        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(rows.shown, QStringList{"a.txt → abc1.txt|b.txt → abc2.txt"});
        QCOMPARE(w.preview->Label1->text(), FirstLine(2, 2, folder));
    }

    // Closing the preview while a run waits drops the run: nothing of it shows later, and the
    // preview opened again shows a run of its own.
    void closingDropsTheRun()
    {
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QString folder = FolderOnMount(mount, QStringLiteral("f"), {"a.txt", "b.txt"});
        QVERIFY(!folder.isEmpty());
        Windows w(folder);
        const auto release = qScopeGuard([&] { mount.releaseReadings(); });
        mount.holdReadings(QStringLiteral("f"));
        w.main->N1->trigger();
        QTRY_VERIFY(mount.readingsHeld() > 0);
        RowsShown rows(*w.preview);

        w.preview->close();
        QVERIFY(!w.preview->Running());
        w.main->LabeledEdit1->setText(QStringLiteral("n"));
        mount.releaseReadings();
        // Time for the dropped run to end and, were it still wanted, to show.
        QTest::qWait(300);
        QCOMPARE(rows.shown, QStringList());
        QVERIFY(w.preview->Label1->text() != FirstLine(2, 2, folder));

        w.main->N1->trigger();
        QTRY_COMPARE(Rows(*w.preview), (QStringList{"a.txt → n1.txt", "b.txt → n2.txt"}));
        QCOMPARE(rows.shown, QStringList{"a.txt → n1.txt|b.txt → n2.txt"});
    }

    // The windows go while a run waits for a folder that never answers; the run ends later on its
    // own thread, touching nothing of them.
    void windowsGoWhileARunWaits()
    {
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QString folder = FolderOnMount(mount, QStringLiteral("f"), {"a.txt"});
        QVERIFY(!folder.isEmpty());
        const auto release = qScopeGuard([&] { mount.releaseReadings(); });
        {
            Windows w(folder);
            mount.holdReadings(QStringLiteral("f"));
            w.main->N1->trigger();
            QTRY_VERIFY(mount.readingsHeld() > 0);
            QVERIFY(w.preview->Running());
        }
        QVERIFY(!Form3);
        mount.releaseReadings();
        QTest::qWait(100);
    }

    void rowsAfterTheListChangedUnderThem_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<bool>("rowsKept");
        const QStringList same{"a.txt → n1.txt", "b.txt → n2.txt", "фото.jpg → n3.jpg"};
        QTest::newRow("read again: the same files keep their rows") << "read" << same << true;
        QTest::newRow("a file added: the rows follow")
            << "add"
            << QStringList{"a.txt → n1.txt", "aa.txt → n2.txt", "b.txt → n3.txt", "фото.jpg → n4.jpg"}
            << false;
        QTest::newRow("a file gone: the rows follow")
            << "remove" << QStringList{"b.txt → n1.txt", "фото.jpg → n2.jpg"} << false;
        QTest::newRow("another folder and back: the files made anew") << "away" << same << false;
    }

    // The rows hold the names the list had when they were made; when the list reads its folder
    // again and its names change, or are made anew, under the rows, the rows show what the batch
    // would do with the list as it now is, and keep their place where the files are the same.
    void rowsAfterTheListChangedUnderThem()
    {
        QFETCH(QString, change);
        QFETCH(QStringList, rows);
        QFETCH(bool, rowsKept);
        QTemporaryDir dir;
        touchAll(dir, {"b.txt", "a.txt", "фото.jpg"});
        QTemporaryDir other;
        touch(other.filePath(QStringLiteral("x.txt")));
        Windows w(dir.path());
        w.openPreview(QStringLiteral("n"));
        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → n1.txt", "b.txt → n2.txt", "фото.jpg → n3.jpg"}));
        QSignalSpy resets(w.preview->Model(), &QAbstractItemModel::modelReset);

        if (change == u"add")
            touch(dir.filePath(QStringLiteral("aa.txt")));
        if (change == u"remove")
            QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
        if (change == u"away") {
            w.main->Files()->takePath(other.path());
            QTRY_VERIFY(!w.preview->Running());
            QCOMPARE(Rows(*w.preview), QStringList{"x.txt → n1.txt"});
            resets.clear();
            w.main->Files()->takePath(dir.path());
        } else {
            w.main->Files()->read();
        }
        QTRY_VERIFY(!w.main->Files()->isReading() && !w.preview->Running());

        QCOMPARE(Rows(*w.preview), rows);
        QCOMPARE(w.preview->Label1->text(), FirstLine(rows.size(), rows.size(), dir.path()));
        QCOMPARE(w.preview->Model()->showsFiles(w.main->Files()->names()), true);
        // Rows of other files would be taken for theirs: those go; those of the same files stay.
        QCOMPARE(resets.isEmpty(), rowsKept);
    }

    // A closed preview keeps its rows for when it is opened again on the same files, but not the
    // list's names once the list changes them: the rows go then, and opened again, it runs anew.
    void closedPreviewLetsGoOfRowsWhenTheListChanges()
    {
        QTemporaryDir dir;
        touchAll(dir, {"a.txt", "b.txt"});
        Windows w(dir.path());
        w.main->N1->trigger();
        QTRY_VERIFY(!w.preview->Running());
        const QStringList rows{"a.txt → 1.txt", "b.txt → 2.txt"};
        QCOMPARE(Rows(*w.preview), rows);

        w.preview->close();
        QCOMPARE(Rows(*w.preview), rows);
        touch(dir.filePath(QStringLiteral("c.txt")));
        w.main->Files()->read();
        QTRY_VERIFY(!w.main->Files()->isReading());
        QCOMPARE(Rows(*w.preview), QStringList());
        QVERIFY(!w.preview->Running());

        w.main->N1->trigger();
        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(Rows(*w.preview), (QStringList{"a.txt → 1.txt", "b.txt → 2.txt", "c.txt → 3.txt"}));
        QCOMPARE(w.preview->Label1->text(), FirstLine(3, 3, dir.path()));
        // Shown, the preview follows the list as before.
        QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
        w.main->Files()->read();
        QTRY_VERIFY(!w.main->Files()->isReading() && !w.preview->Running());
        QCOMPARE(Rows(*w.preview), (QStringList{"b.txt → 1.txt", "c.txt → 2.txt"}));

        // A name moved in the list while the preview is closed: the rows go too.
        w.preview->close();
        QCOMPARE(Rows(*w.preview), (QStringList{"b.txt → 1.txt", "c.txt → 2.txt"}));
        QVERIFY(w.main->Files()->moveName(1, 0));
        QCOMPARE(Rows(*w.preview), QStringList());
        w.main->N1->trigger();
        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(Rows(*w.preview), (QStringList{"c.txt → 1.txt", "b.txt → 2.txt"}));
    }

    // A closed preview whose rows go takes a new list, which Qt's keeps the room of every row it
    // laid out: opened again, it shows the new rows in the window as before, its columns as sized.
    void aClosedPreviewsRowsGoWithItsList()
    {
        QTemporaryDir dir;
        touchAll(dir, {"a.txt", "b.txt", "c.txt"});
        Windows w(dir.path());
        w.main->N1->trigger();
        QTRY_VERIFY(!w.preview->Running());
        QVERIFY(QTest::qWaitForWindowExposed(w.preview));
        const QRect place = w.preview->ListView1->geometry();
        w.preview->ListView1->header()->resizeSection(NewNamesModel::OldNameColumn, 123);
        w.preview->close();
        const QPointer<QTreeView> before = w.preview->ListView1;

        QVERIFY(w.main->Files()->moveName(1, 0));

        QCOMPARE(Rows(*w.preview), QStringList());
        QVERIFY(before.isNull());
        QTreeView* view = w.preview->ListView1;
        QCOMPARE(view->parentWidget(), w.preview);
        QCOMPARE(view->header()->sectionSize(NewNamesModel::OldNameColumn), 123);
        QCOMPARE(view->accessibleName(), QStringLiteral("Новые имена"));
        w.main->N1->trigger();
        QTRY_VERIFY(!w.preview->Running());
        QVERIFY(QTest::qWaitForWindowExposed(w.preview));
        QCOMPARE(w.preview->ListView1, view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->geometry(), place);
        QCOMPARE(view->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(Rows(*w.preview), (QStringList{"b.txt → 1.txt", "a.txt → 2.txt", "c.txt → 3.txt"}));
        QCOMPARE(view->model()->rowCount(), 3);
        QVERIFY(view->visualRect(view->model()->index(2, 0)).isValid());
    }

    void rowsWhileReading_data()
    {
        QTest::addColumn<bool>("otherFolder");
        QTest::newRow("the same files keep their rows") << false;
        QTest::newRow("another folder's files: the rows go") << true;
    }

    // While the first line says that the folder is being read, rows of the same files stay, so that
    // the view keeps its place; rows of other files would be taken for theirs, and go.
    void rowsWhileReading()
    {
        QFETCH(bool, otherFolder);
        TestFuseMount mount;
        if (!mount.skipReason().isEmpty())
            QSKIP(qPrintable(mount.skipReason()));
        const QString folder = FolderOnMount(mount, QStringLiteral("f"), {"a.txt", "b.txt"});
        const QString other = FolderOnMount(mount, QStringLiteral("g"), {"c.txt"});
        QVERIFY(!folder.isEmpty() && !other.isEmpty());
        Windows w(folder);
        w.main->N1->trigger();
        const QStringList rows{"a.txt → 1.txt", "b.txt → 2.txt"};
        QCOMPARE(Rows(*w.preview), rows);
        // Opened again, the preview reads its folder anew.
        w.preview->close();
        if (otherFolder)
            w.main->Files()->takePath(other);
        const auto release = qScopeGuard([&] { mount.releaseReadings(); });
        mount.holdReadings(otherFolder ? QStringLiteral("g") : QStringLiteral("f"));

        w.main->N1->trigger();
        QTRY_COMPARE(w.preview->Label1->text(), kReading);
        QCOMPARE(Rows(*w.preview), otherFolder ? QStringList() : rows);

        mount.releaseReadings();
        QTRY_VERIFY(!w.preview->Running());
        QCOMPARE(Rows(*w.preview), otherFolder ? QStringList{"c.txt → 1.txt"} : rows);
        QCOMPARE(w.preview->Label1->text(), otherFolder ? FirstLine(1, 1, other) : FirstLine(2, 2, folder));
    }
};

KVILTON_APPLICATION_TEST_MAIN(TestUnit3)
#include "test_unit3.moc"
