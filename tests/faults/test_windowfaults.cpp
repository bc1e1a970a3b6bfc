#include "ApplicationTestMain.h"
#include "BatchTold.h"
#include "DiskFiles.h"
#include "FaultTexts.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "ListedFolder.h"
#include "Meddle.h"
#include "NewNamesModel.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TemporaryFolder.h"
#include "Unit3.h"
#include "WidgetEvents.h"
#include "WindowFixture.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The faults of a batch as the user meets them: through the main window, with its message box
// recorded. Each failure is told with its reason in words; the window stays usable.
class TestWindowFaults : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowFixture> fixture;

private slots:
    void initTestCase() { fixture = std::make_unique<WindowFixture>(); }
    void init() { fixture->record(); }

    void execute_data();
    void execute();
    void noWritePermission();
    void previewFollowsAnotherProgram();
    void pastedLongMask_data();
    void pastedLongMask();
    void typedOverPastedMask();
};

// Every file below the test's root afterwards, with what it holds.
using Tree = QMap<QByteArray, QByteArray>;

// `meddled` is a bare name inside the list's folder, while the keys of `tree` are paths from the
// test's root. `told` is empty where the window must stay silent.
void TestWindowFaults::execute_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<Meddle>("meddle");
    QTest::addColumn<QByteArray>("meddled");
    QTest::addColumn<Tree>("tree");
    QTest::addColumn<QStringList>("told");

    // 251 letters of one byte each and "1.txt" make 256 bytes, one more than the 255 that Linux
    // file systems commonly allow.
    const QString p251(251, u'p');
    const QByteArray a = "list/a.txt", b = "list/b.txt",
                     c = "list/c.txt"; // each file's first path and content
    QTest::newRow("all renamed: nothing to tell")
        << "n" << Meddle::Nothing << QByteArray()
        << Tree{{"list/n1.txt", a}, {"list/n2.txt", b}, {"list/n3.txt", c}} << QStringList{};
    // The missing file still uses up its number: c.txt becomes n3.txt, not n2.txt. One failure of
    // three is told, and the other two files are renamed all the same.
    QTest::newRow("a listed file removed")
        << "n" << Meddle::RemoveFile << QByteArray("b.txt") << Tree{{"list/n1.txt", a}, {"list/n3.txt", c}}
        << QStringList{"warning: " + FailureText(1, 3, {"«b.txt» → «n2.txt»: файл не найден"})};
    // The entry {c, c} means that c.txt is still in its place with its own content, and n3.txt
    // keeps what the other program wrote: a taken name is not overwritten.
    QTest::newRow("a target made by another program")
        << "n" << Meddle::CreateFile << QByteArray("n3.txt")
        << Tree{{"list/n1.txt", a}, {"list/n2.txt", b}, {c, c}, {"list/n3.txt", "made by another program"}}
        << QStringList{"warning: " + FailureText(1, 3, {"«c.txt» → «n3.txt»: имя уже занято"})};
    // The folder that took the place of a.txt is renamed like a file, with its content inside, and
    // nothing is told.
    QTest::newRow("a listed file made a folder")
        << "n" << Meddle::MakeFolder << QByteArray("a.txt")
        << Tree{{"list/n1.txt/inside", "inside"}, {"list/n2.txt", b}, {"list/n3.txt", c}} << QStringList{};
    QTest::newRow("new names of 256 bytes")
        << p251 << Meddle::Nothing << QByteArray() << Tree{{a, a}, {b, b}, {c, c}}
        << QStringList{"warning: " + FailureText(3, 3,
                                                 {"«a.txt» → «" + p251 + "1.txt»: слишком длинное имя",
                                                  "«b.txt» → «" + p251 + "2.txt»: слишком длинное имя",
                                                  "«c.txt» → «" + p251 + "3.txt»: слишком длинное имя"})};
}

void TestWindowFaults::execute()
{
    QFETCH(QString, prefix);
    QFETCH(Meddle, meddle);
    QFETCH(QByteArray, meddled);
    QFETCH(Tree, tree);
    QFETCH(QStringList, told);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    const QByteArrayList files{"a.txt", "b.txt", "c.txt"};
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, "list/" + name);
    auto form = fixture->shownForm(folder);
    QCOMPARE(ShownNames(form->FileListBox1), (QStringList{"a.txt", "b.txt", "c.txt"}));
    form->LabeledEdit1->setText(prefix);
    QVERIFY(ApplyMeddle(meddle, folder, meddled));

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
    QVERIFY(BatchTold(form.get()));

    QCOMPARE(FolderSnapshot::Take(root).files(), tree);
    QCOMPARE(ToldMessages(fixture->messages()), told);
    // The list shows the folder as it now is; the button is up again.
    QStringList onDisk;
    for (const QByteArray& name : FileNamesIn(folder)) {
        if (!Exists(folder + '/' + name + "/."))
            onDisk << QFile::decodeName(name);
    }
    QCOMPARE(ShownNames(form->FileListBox1), onDisk);
    QVERIFY(!form->LbSpeedButton1->isDown());
}

// Root ignores permissions: the click runs in a child process as `nobody`, which tells back what
// the window said and showed.
void TestWindowFaults::noWritePermission()
{
    TemporaryFolder dir(TemporaryFolder::Reach::Nobody);
    if (!dir.isValid())
        QSKIP(qPrintable(dir.whyNot()));
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(ChangeMode(root, 0755));
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/a.txt", "list/a.txt");
    WriteFile(folder + "/b.txt", "list/b.txt");
    auto form = fixture->shownForm(folder);
    const FolderSnapshot before = FolderSnapshot::Take(root);

    const std::optional<QByteArray> childSaw = RunAsNobody([&] {
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        if (!BatchTold(form.get()))
            return QByteArray("the batch was not told");
        return (ToldMessages(fixture->messages()) + ShownNames(form->FileListBox1)).join(u'\0').toUtf8();
    });

    QVERIFY(childSaw);
    QCOMPARE(QString::fromUtf8(*childSaw).split(u'\0'),
             (QStringList{
                 "warning: " +
                     FailureText(2, 2, {"«a.txt» → «1.txt»: нет доступа", "«b.txt» → «2.txt»: нет доступа"}),
                 "a.txt", "b.txt"}));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), "list", {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

// With the preview open, another program removes a listed file and makes one at a new name: the
// preview shows it without a keystroke, as the batch would now find the folder.
void TestWindowFaults::previewFollowsAnotherProgram()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    for (int i = 1; i <= 10; ++i)
        WriteFile(folder + "/f" + QByteArray::number(i).rightJustified(2, '0') + ".txt", "f");
    auto form = fixture->shownForm(folder);
    auto preview = std::make_unique<TForm3>(form.get());
    Form3 = preview.get();
    const auto forget = qScopeGuard([] { Form3 = nullptr; });
    form->LabeledEdit1->setText(QStringLiteral("n"));
    form->N1->trigger();
    // The first line names the folder.
    const QString inFolder = QStringLiteral(" в папке «%1».").arg(QFileInfo(dir.path()).fileName());
    QTRY_COMPARE(preview->Label1->text(), QStringLiteral("Будет переименовано: 10 из 10") + inFolder);

    QProcess other;
    other.setWorkingDirectory(dir.path());
    other.start(QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("rm f03.txt && echo other > n5.txt")});
    QVERIFY(other.waitForFinished() && other.exitCode() == 0);

    QTRY_COMPARE(preview->Label1->text(), QStringLiteral("Будет переименовано: 8 из 10") + inFolder);
    const NewNamesModel* rows = preview->Model();
    QCOMPARE(rows->index(2, NewNamesModel::ReasonColumn).data().toString(), QStringLiteral("файл не найден"));
    QCOMPARE(rows->index(4, NewNamesModel::ReasonColumn).data().toString(), QStringLiteral("имя уже занято"));
}

void TestWindowFaults::pastedLongMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QStringList>("listed");
    constexpr qsizetype kPasted = 1000000;

    // A list of names pasted from elsewhere, the last of them far beyond Qt's cut at 32,767.
    QString names;
    for (int i = 0; names.size() < kPasted; ++i)
        names += QStringLiteral("photo_%1.jpg;").arg(i, 7, 10, QLatin1Char('0'));
    // "photo_0001820.jpg" spans the 32,767th character, "b.txt" comes after the millionth.
    QTest::newRow("names of a million characters")
        << names + QStringLiteral("b.txt") << QStringList{"b.txt", "photo_0001820.jpg", "photo_0055000.jpg"};
    QTest::newRow("one pattern of a million characters")
        << QStringLiteral("*") + QString(kPasted, u'a') + QStringLiteral("*;a.txt") << QStringList{"a.txt"};
    QTest::newRow("a million wildcards")
        << QString(kPasted / 2, u'?') + QString(kPasted / 2, u'*') + QStringLiteral(".txt")
        << QStringList{"a.txt", "b.txt", "c.txt"};
}

// A mask pasted into its field is taken whole, however long: every pattern of it finds its files.
void TestWindowFaults::pastedLongMask()
{
    QFETCH(QString, mask);
    QFETCH(QStringList, listed);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const QByteArray name : {"a.txt", "b.txt", "c.txt", "photo_0001820.jpg", "photo_0055000.jpg"})
        WriteFile(folder + '/' + name, name);
    auto form = fixture->shownForm(folder);
    form->MaskEdit1->setFocus();
    form->MaskEdit1->selectAll();

    form->MaskEdit1->insert(mask); // what a paste does

    QCOMPARE(form->MaskEdit1->text().size(), mask.size());
    QVERIFY(form->MaskEdit1->text() == mask);
    // The list takes a long mask on the next turn of the loop.
    QTRY_COMPARE(form->Files()->mask().size(), mask.size());
    WaitForReading(*form->Files());
    QCOMPARE(ShownNames(form->FileListBox1), listed);
}

// A long mask is taken a turn or two after its paste: a mask typed over it in between is the one
// the list ends with, and the field paints again.
void TestWindowFaults::typedOverPastedMask()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    for (const QByteArray name : {"a.txt", "b.txt", "c.jpg"})
        WriteFile(folder + '/' + name, name);
    auto form = fixture->shownForm(folder);
    form->MaskEdit1->setFocus();
    form->MaskEdit1->selectAll();

    form->MaskEdit1->insert(QStringLiteral("*") + QString(1000000, u'a') + QStringLiteral("*;*.*"));
    form->MaskEdit1->setText(QStringLiteral("*.jpg"));

    QTRY_COMPARE(form->Files()->mask(), QStringLiteral("*.jpg"));
    QTest::qWait(50); // the turns the long mask waited for
    QCOMPARE(form->Files()->mask(), QStringLiteral("*.jpg"));
    WaitForReading(*form->Files());
    QCOMPARE(ShownNames(form->FileListBox1), QStringList{"c.jpg"});
    QVERIFY(form->MaskEdit1->updatesEnabled());
}

KVILTON_APPLICATION_TEST_MAIN(TestWindowFaults)

#include "test_windowfaults.moc"
