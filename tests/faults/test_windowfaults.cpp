#include "DiskFiles.h"
#include "FileList.h"
#include "FolderSnapshot.h"
#include "Recorders.h"
#include "TApplication.h"
#include "TFileListBox.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TSpinEdit.h"
#include "Unit1.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

// What another program does between the list's reading and ВЫПОЛНИТЬ.
enum class Meddle {
    Nothing,
    RemoveFile,   // the named listed file
    CreateFile,   // a file at the given name, a target of the batch
    MakeFolder,   // the named listed file becomes a folder with a file in it
    MoveFolder,   // the list's folder is renamed
    RemoveFolder, // the list's folder goes with its files
};

QString SystemWords(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString Failures(int failed, int of, const QStringList& lines)
{
    return QStringLiteral("Не переименовано файлов: %1 из %2.\n\n").arg(failed).arg(of) + lines.join(u'\n');
}

// The default error handler's text for a list whose folder has gone.
QString FolderGone(const QByteArray& folder)
{
    return QStringLiteral("Не удаётся перейти в папку \"%1\": %2.")
        .arg(QFile::decodeName(folder), SystemWords(ENOENT));
}

QStringList Shown(const TForm1& form)
{
    QStringList names;
    const QAbstractItemModel* model = form.FileListBox1->model();
    for (int i = 0; i < model->rowCount(); ++i)
        names << model->index(i, 0).data().toString();
    return names;
}

// Every message the window showed, as "kind: text".
QStringList Told(const RecordingMessageBoxes& boxes)
{
    QStringList told;
    for (const MessageRecord& m : boxes.shown) {
        if (m.title != QStringLiteral("Квилтон"))
            told << QStringLiteral("wrong title: ") + m.title;
        told << m.kind + QStringLiteral(": ") + m.text;
    }
    return told;
}

// The results a batch must have had, read back from the disk: what is gone from the folder was
// renamed to the name the window's numbering gives it.
QList<RenameResult> ResultsFromDisk(const QByteArrayList& listed, const QByteArray& folder,
                                    const QString& prefix)
{
    QList<RenameResult> results;
    for (qsizetype i = 0; i < listed.size(); ++i) {
        RenameResult r;
        r.oldName = listed[i];
        const qsizetype dot = listed[i].lastIndexOf('.');
        r.newName =
            prefix.toUtf8() + QByteArray::number(i + 1) + (dot < 0 ? QByteArray() : listed[i].mid(dot));
        r.renamed = Exists(folder + '/' + r.newName) && !Exists(folder + '/' + r.oldName);
        results.append(r);
    }
    return results;
}

} // namespace

Q_DECLARE_METATYPE(Meddle)

// The faults of a batch as the user meets them: through the main window, with its message box and
// the default error handler recorded. The window must stay usable after each of them.
class TestWindowFaults : public QObject
{
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<Recorders> recorders;

    std::unique_ptr<TForm1> shownForm(const QByteArray& folder)
    {
        auto form = std::make_unique<TForm1>();
        form->Files()->setCollationLocale(QLocale(QLocale::English));
        form->show();
        QApplication::setActiveWindow(form.get());
        form->Files()->takePath(QFile::decodeName(folder));
        return form;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(home.isValid());
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        QVERIFY(QDir(home.path()).mkpath(QStringLiteral("Desktop")));
        TApplication::instance()->setTitle(QStringLiteral("Квилтон"));
    }

    void init() { recorders = std::make_unique<Recorders>(); }

    void execute_data();
    void execute();
    void noWritePermission();
    void maskChangeOnAGoneFolder();
};

void TestWindowFaults::execute_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<Meddle>("meddle");
    QTest::addColumn<QByteArray>("meddled");
    QTest::addColumn<QStringList>("told"); // "{folder}" stands for the list's folder

    QTest::newRow("all renamed: nothing to tell") << "n" << Meddle::Nothing << QByteArray() << QStringList{};
    QTest::newRow("a listed file removed")
        << "n" << Meddle::RemoveFile << QByteArray("b.txt")
        << QStringList{"warning: " + Failures(1, 3, {"«b.txt» → «n2.txt»: файл не найден"})};
    QTest::newRow("a target made by another program")
        << "n" << Meddle::CreateFile << QByteArray("n3.txt")
        << QStringList{"warning: " + Failures(1, 3, {"«c.txt» → «n3.txt»: имя уже занято"})};
    QTest::newRow("a listed file made a folder")
        << "n" << Meddle::MakeFolder << QByteArray("a.txt")
        << QStringList{"warning: " + Failures(1, 3, {"«a.txt» → «n1.txt»: это папка, а не файл"})};
    QTest::newRow("a new name of 256 bytes")
        << QString(251, u'p') << Meddle::Nothing << QByteArray()
        << QStringList{"warning: " +
                       Failures(3, 3,
                                {"«a.txt» → «" + QString(251, u'p') + "1.txt»: слишком длинное имя",
                                 "«b.txt» → «" + QString(251, u'p') + "2.txt»: слишком длинное имя",
                                 "«c.txt» → «" + QString(251, u'p') + "3.txt»: слишком длинное имя"})};
    // The failures are told first; then the re-read fails and its error goes to the default
    // error handler.
    const QStringList folderGone{
        "warning: " +
            Failures(3, 3,
                     {"«a.txt»: нет такой папки", "«b.txt»: нет такой папки", "«c.txt»: нет такой папки"}),
        QStringLiteral("critical: {folder gone}")};
    QTest::newRow("the list's folder renamed") << "n" << Meddle::MoveFolder << QByteArray() << folderGone;
    QTest::newRow("the list's folder removed") << "n" << Meddle::RemoveFolder << QByteArray() << folderGone;
}

void TestWindowFaults::execute()
{
    QFETCH(QString, prefix);
    QFETCH(Meddle, meddle);
    QFETCH(QByteArray, meddled);
    QFETCH(QStringList, told);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    const QByteArrayList files{"a.txt", "b.txt", "c.txt"};
    for (const QByteArray& name : files)
        WriteFile(folder + '/' + name, "list/" + name);
    auto form = shownForm(folder);
    QCOMPARE(Shown(*form), (QStringList{"a.txt", "b.txt", "c.txt"}));
    form->LabeledEdit1->setText(prefix);

    switch (meddle) {
    case Meddle::Nothing:
        break;
    case Meddle::RemoveFile:
        QCOMPARE(::unlink((folder + '/' + meddled).constData()), 0);
        break;
    case Meddle::CreateFile:
        WriteFile(folder + '/' + meddled, "made by another program");
        break;
    case Meddle::MakeFolder:
        QCOMPARE(::unlink((folder + '/' + meddled).constData()), 0);
        QVERIFY(MakeFolder(folder + '/' + meddled));
        WriteFile(folder + '/' + meddled + "/inside", "inside");
        break;
    case Meddle::MoveFolder:
        QCOMPARE(::rename(folder.constData(), (root + "/moved").constData()), 0);
        break;
    case Meddle::RemoveFolder:
        QVERIFY(RemoveTree(folder));
        break;
    }
    const FolderSnapshot before = FolderSnapshot::Take(root);

    QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);

    const FolderSnapshot after = FolderSnapshot::Take(root);
    const QString losses = before.lossesAfter(after, "list", ResultsFromDisk(files, folder, prefix));
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
    told.replaceInStrings(QStringLiteral("{folder gone}"), FolderGone(folder));
    QCOMPARE(Told(*recorders->messages), told);

    // The window carries on: the button is up again and the list shows the folder as it is.
    QVERIFY(!form->LbSpeedButton1->isDown());
    QStringList onDisk;
    for (const QByteArray& name : FileNamesIn(folder)) {
        if (!Exists(folder + '/' + name + "/."))
            onDisk << QFile::decodeName(name);
    }
    QCOMPARE(Shown(*form), onDisk);
    QVERIFY(form->isVisible());
}

// Root ignores permissions: the click runs in a child process as `nobody`, which tells back what
// the window said.
void TestWindowFaults::noWritePermission()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path());
    QVERIFY(ChangeMode(root, 0755));
    const QByteArray folder = root + "/list";
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/a.txt", "list/a.txt");
    WriteFile(folder + "/b.txt", "list/b.txt");
    auto form = shownForm(folder);
    const FolderSnapshot before = FolderSnapshot::Take(root);

    const std::optional<QByteArray> childSaw = RunAsNobody([&] {
        QTest::mouseClick(form->LbSpeedButton1, Qt::LeftButton);
        return (Told(*recorders->messages) + Shown(*form)).join(u'\0').toUtf8();
    });

    QVERIFY(childSaw);
    QCOMPARE(
        QString::fromUtf8(*childSaw).split(u'\0'),
        (QStringList{"warning: " +
                         Failures(2, 2, {"«a.txt» → «1.txt»: нет доступа", "«b.txt» → «2.txt»: нет доступа"}),
                     "a.txt", "b.txt"}));
    const QString losses = before.lossesAfter(FolderSnapshot::Take(root), "list", {});
    QVERIFY2(losses.isEmpty(), qPrintable(losses));
}

// A mask change rereads the folder: when the folder has gone, every keystroke's reading error is
// shown by the default error handler, and the mask field goes on taking keys.
void TestWindowFaults::maskChangeOnAGoneFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/list";
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/a.txt", "a");
    auto form = shownForm(folder);
    QCOMPARE(Shown(*form), QStringList{"a.txt"});
    QVERIFY(RemoveTree(folder));

    form->MaskEdit1->setFocus();
    form->MaskEdit1->end(false);
    QTest::keyClicks(form->MaskEdit1, QStringLiteral("xy"));

    QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*xy"));
    QCOMPARE(form->Files()->mask(), QStringLiteral("*.*xy"));
    QCOMPARE(Told(*recorders->messages),
             (QStringList{"critical: " + FolderGone(folder), "critical: " + FolderGone(folder)}));
    QVERIFY(Shown(*form).isEmpty());

    // The folder back, the next keystroke reads it as usual and nothing more is told.
    QVERIFY(MakeFolder(folder));
    WriteFile(folder + "/b.txt", "b");
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QTest::keyClick(form->MaskEdit1, Qt::Key_Backspace);
    QCOMPARE(form->MaskEdit1->text(), QStringLiteral("*.*"));
    QCOMPARE(Shown(*form), QStringList{"b.txt"});
    QCOMPARE(recorders->messages->shown.size(), 2);
    QVERIFY(form->isVisible());
}

int main(int argc, char** argv)
{
    TApplication app(argc, argv);
    TestWindowFaults test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_windowfaults.moc"
