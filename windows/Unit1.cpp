#include "Unit1.h"

#include "ApplicationSettings.h"
#include "BatchProgress.h"
#include "BatchReport.h"
#include "ErrorText.h"
#include "FileList.h"
#include "FolderError.h"
#include "FolderNaming.h"
#include "FormLook.h"
#include "HelpViewer.h"
#include "ListedBatch.h"
#include "MessageBoxes.h"
#include "NameText.h"
#include "Platform.h"
#include "ProgramName.h"
#include "RenamePlan.h"
#include "ShowInFront.h"
#include "TFileListBox.h"
#include "TFourthHintPanel.h"
#include "TLabeledEdit.h"
#include "TLbSpeedButton.h"
#include "TShellTreeView.h"
#include "TSpinEdit.h"
#include "UndoProgress.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "WindowFont.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <exception>
#include <limits>
#include <optional>
#include <utility>

TForm1* Form1 = nullptr;

namespace {

constexpr int kMaxDigitCount = 1000000000;

// Typed into the prefix field, these never reach it; pasted, they do. "/" separates folders here
// as "\" does on Windows: a prefix must not move the files into another folder.
constexpr char16_t kRefusedInPrefix[] = u"\"+,;<=>[\\]|/";

void ShowFolderFailure(const FolderError& failure)
{
    ShowError(FolderFailureText(failure));
}

// The list read again after a batch or an undo, by the batch's own step, which keeps what the
// reading threw; a folder's failure is told here, anything else is a fault for the last net.
void ShowReadFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (const FolderError& e) {
        ShowFolderFailure(e);
    }
}

} // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      files_(new FileList(this)), renameCalls_(&RenameCalls::System(), [](const RenameCalls*) {})
{
    setWindowTitle(ProgramName());
    setWindowIcon(QIcon(QStringLiteral(":/kvilton.png")));
    SetFormLook(this, QSize(kClientWidth, kClientHeight));

    // Text labels are bold and black.
    const QFont labelFont = WindowFont(11, true);
    const QColor labelColor = Qt::black;
    Label3 = MakeLabel(this, {24, 17, 42, 13}, QStringLiteral("Папка:"), labelFont, labelColor);
    ShellTreeView1 = new TShellTreeView(this);
    ShellTreeView1->setGeometry(21, 32, 177, 177);
    Label4 = MakeLabel(this, {24, 210, 47, 13}, QStringLiteral("Файлы:"), labelFont, labelColor);
    FileListBox1 = new TFileListBox(files_, this);
    FileListBox1->setGeometry(21, 224, 177, 129);
    // A long name's tooltip also tells the name the batch would give it now.
    FileListBox1->setRowNote([this](int row) {
        if (row < 0 || row >= files_->names().size())
            return QString();
        const QByteArray newName = PlannedNewName(files_->names()[row].bytes(), row, LabeledEdit1->text(),
                                                  LabeledEdit2->text(), SpinEdit1->Value(), Form4->Value());
        return newName.isEmpty() ? QString() : QStringLiteral("Новое имя: «%1»").arg(NameText(newName));
    });
    Label5 = MakeLabel(this, {24, 356, 43, 13}, QStringLiteral("Маска:"), labelFont, labelColor);
    MaskEdit1 = new QLineEdit(QStringLiteral("*.*"), this);
    MaskEdit1->setGeometry(21, 370, 177, 21);
    // A pasted list of names is taken whole: Qt's default cuts a text at 32,767 characters.
    MaskEdit1->setMaxLength(std::numeric_limits<int>::max());
    // The field lays out and paints its whole text at each change, a pasted million characters
    // too: without the shaping that masks in Latin or Cyrillic letters do not need (kerning,
    // ligatures) that takes half the time. Scripts that need shaping are shaped all the same.
    QFont unshaped;
    unshaped.setStyleStrategy(QFont::PreferNoShaping);
    MaskEdit1->setFont(unshaped);

    LabeledEdit1 = new TLabeledEdit(this);
    LabeledEdit1->setGeometry(224, 32, 169, 21);
    LabeledEdit1->EditLabel()->setText(QStringLiteral("Добавить в начало:"));
    LabeledEdit2 = new TLabeledEdit(this);
    LabeledEdit2->setGeometry(224, 80, 169, 21);
    LabeledEdit2->EditLabel()->setText(QStringLiteral("Добавить в конец:"));
    for (TLabeledEdit* edit : {LabeledEdit1, LabeledEdit2}) {
        edit->EditLabel()->setFont(WindowFont(11, true));
        edit->EditLabel()->adjustSize();
    }

    Label1 = MakeLabel(this, {224, 112, 108, 13}, QStringLiteral("Количество цифр:"), labelFont, labelColor);
    SpinEdit1 = new TSpinEdit(this);
    SpinEdit1->setMinValue(1);
    SpinEdit1->setMaxValue(kMaxDigitCount);
    SpinEdit1->setText(QStringLiteral("1"));
    SpinEdit1->setGeometry(224, 128, 57, 22);

    const QColor caption = palette().color(QPalette::Active, QPalette::Highlight);
    const struct
    {
        TLbSpeedButton*& button;
        const char16_t* caption;
        int top;
        QColor light;
        QColor shadow;
    } buttons[] = {
        {LbSpeedButton1, u"ВЫПОЛНИТЬ", 176, Qt::red, Qt::red},
        {LbSpeedButton2, u"ПОМОЩЬ", 208, caption, Qt::black},
        {LbSpeedButton3, u"О ПРОГРАММЕ", 240, caption, Qt::black},
        {LbSpeedButton4, u"ВЫХОД", 272, caption, Qt::black},
    };
    for (const auto& b : buttons) {
        b.button = new TLbSpeedButton(QString::fromUtf16(b.caption), this);
        b.button->setGeometry(248, b.top, 129, 23);
        b.button->setLightColor(b.light);
        b.button->setShadowColor(b.shadow);
    }

    FourthHintPanel1 = new TFourthHintPanel(this);
    FourthHintPanel1->setGeometry(232, 320, 171, 33);
    FourthHintPanel1->setText(QStringLiteral("Для получения справки нажмите \"ПОМОЩЬ\""));

    // Each field, the tree and the list are named by the label above them.
    NameByLabel(Label3, ShellTreeView1);
    NameByLabel(Label4, FileListBox1);
    NameByLabel(Label5, MaskEdit1);
    NameByLabel(Label1, SpinEdit1);

    // The labelled edits and the number field are white by themselves.
    for (QWidget* field : std::initializer_list<QWidget*>{ShellTreeView1, FileListBox1, MaskEdit1})
        SetFieldColors(field);

    PopupMenu1 = new QMenu(this);
    N1 = PopupMenu1->addAction(QStringLiteral("Новые имена…"));
    N2 = PopupMenu1->addAction(QStringLiteral("Отменить переименование"));
    N2->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Only on the list: in a text field Ctrl+Z stays the field's own undo.
    N2->setShortcutContext(Qt::WidgetShortcut);
    N2->setEnabled(false);
    FileListBox1->addAction(N2);
    FileListBox1->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1->addSeparator();
    PopupMenu2 = new QMenu(QStringLiteral("Порядок"), PopupMenu1);
    N3 = PopupMenu1->addMenu(PopupMenu2);
    auto* orders = new QActionGroup(PopupMenu2);
    orders->setExclusive(true);
    const struct
    {
        QAction*& item;
        const char16_t* text;
        ListOrder order;
    } orderItems[] = {
        {N4, u"По имени", ListOrder::Name},
        {N5, u"По числам в имени", ListOrder::Numbers},
        {N6, u"По дате изменения", ListOrder::Modified},
        {N7, u"По дате съёмки", ListOrder::Taken},
        {N8, u"По размеру", ListOrder::Size},
    };
    for (const auto& o : orderItems) {
        o.item = PopupMenu2->addAction(QString::fromUtf16(o.text));
        o.item->setCheckable(true);
        o.item->setChecked(o.order == files_->order());
        orders->addAction(o.item);
        const ListOrder order = o.order;
        connect(o.item, &QAction::triggered, this, [this, order] { OrderClick(order); });
    }
    PopupMenu2->addSeparator();
    N9 = PopupMenu2->addAction(QStringLiteral("В обратном порядке"));
    N9->setCheckable(true);
    N9->setChecked(files_->reversed());
    N10 = PopupMenu1->addAction(QStringLiteral("Выше"));
    N10->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Up));
    N11 = PopupMenu1->addAction(QStringLiteral("Ниже"));
    N11->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down));
    for (QAction* move : {N10, N11}) {
        move->setShortcutContext(Qt::WidgetShortcut);
        FileListBox1->addAction(move);
    }
    N12 = PopupMenu1->addAction(QStringLiteral("Нумерация…"));
    Form4 = new TForm4(this);
    Form5 = new TForm5(this);
    connect(Form5, &TForm5::batchTold, this, &TForm1::AfterTold);
    UpdateMoveItems();

    setTabOrder(FileListBox1, MaskEdit1);
    setTabOrder(MaskEdit1, LabeledEdit1);
    setTabOrder(LabeledEdit1, LabeledEdit2);
    setTabOrder(LabeledEdit2, SpinEdit1);
    setTabOrder(SpinEdit1, ShellTreeView1);
    // The first control in the tab order takes the focus when the window first shows; left to Qt,
    // the first one made would.
    FileListBox1->setFocus();

    connect(ShellTreeView1, &TShellTreeView::Change, this, &TForm1::ShellTreeView1Change);
    connect(MaskEdit1, &QLineEdit::textChanged, this, &TForm1::MaskEdit1Change);
    LabeledEdit1->OnKeyPress = [this](QChar& key) {
        LabeledEdit1KeyPress(key);
    };
    connect(LabeledEdit1, &QLineEdit::textChanged, this, &TForm1::LabeledEdit1Change);
    connect(LabeledEdit2, &QLineEdit::textChanged, this, &TForm1::LabeledEdit2Change);
    connect(SpinEdit1, &QLineEdit::textChanged, this, &TForm1::SpinEdit1Change);
    // Every reading of the list: another folder or mask, and after a batch or its undo.
    connect(files_, &FileList::namesChanged, this, &TForm1::ShowNewNames);
    // A file moved by hand is a new order for the batch.
    connect(files_, &FileList::nameMoved, this, &TForm1::ShowNewNames);
    connect(files_, &FileList::namesChanged, this, &TForm1::UpdateMoveItems);
    // A folder the list cannot enter or read, told when the list has shown itself empty.
    connect(files_, &FileList::readingFailed, this, &ShowFolderFailure);
    // "Файлы:" tells which folder they are, as the list's empty area does.
    connect(files_, &FileList::namesChanged, this,
            [this] { Label4->setToolTip(FileListBox1->FolderToolTip()); });
    connect(files_, &FileList::nameMoved, this, &TForm1::UpdateMoveItems);
    connect(files_, &FileList::currentIndexChanged, this, &TForm1::UpdateMoveItems);
    connect(Form4, &TForm4::Change, this, &TForm1::ShowNewNames);
    connect(FileListBox1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1Popup();
        PopupMenu1->popup(FileListBox1->viewport()->mapToGlobal(at));
    });
    connect(N1, &QAction::triggered, this, &TForm1::N1Click);
    connect(N2, &QAction::triggered, this, &TForm1::N2Click);
    connect(N9, &QAction::triggered, this, &TForm1::N9Click);
    connect(N10, &QAction::triggered, this, &TForm1::N10Click);
    connect(N11, &QAction::triggered, this, &TForm1::N11Click);
    connect(N12, &QAction::triggered, this, &TForm1::N12Click);
    connect(LbSpeedButton1, &TLbSpeedButton::clicked, this, &TForm1::LbSpeedButton1Click);
    connect(LbSpeedButton2, &TLbSpeedButton::clicked, this, &TForm1::LbSpeedButton2Click);
    connect(LbSpeedButton3, &TLbSpeedButton::clicked, this, &TForm1::LbSpeedButton3Click);
    connect(LbSpeedButton4, &TLbSpeedButton::clicked, this, &TForm1::LbSpeedButton4Click);

    // The tree selects the Desktop while the window is built: the list starts there.
    ShellTreeView1->Populate();
}

TForm1::~TForm1()
{
    // Closing the window as it goes moves the focus, and a field that loses it may rewrite its
    // text: nothing may reach this window's handlers once only its QWidget part is left.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::showEvent(QShowEvent* event)
{
    if (!centred_) {
        centred_ = true;
        CentreOnScreen(this);
    }
    QWidget::showEvent(event);
}

void TForm1::SetRenameCalls(std::shared_ptr<const RenameCalls> calls)
{
    renameCalls_ = std::move(calls);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Not under a running batch: it stops after the file in hand, and the window closes once it
    // has ended and been told (or been let go in a rename that does not come back,
    // TForm5::kHungGrace after the stop).
    if (Form5->Running()) {
        event->ignore();
        closeAfterBatch_ = true;
        Form5->Stop();
        return;
    }
    // The main window's closing ends the program.
    QWidget::closeEvent(event);
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TForm1::ShellTreeView1Change()
{
    // A folder's path goes as the file system has it, so that a name that is not UTF-8 is
    // entered as it is; a node without one (the computer, the trash) is taken by its name.
    const QByteArray path = ShellTreeView1->PathBytes();
    if (path.isEmpty())
        files_->takePath(ShellTreeView1->Path());
    else
        files_->takePathBytes(path);
}

namespace {

// The longest mask the list takes in the same turn of the loop as the field's change.
constexpr qsizetype kMaskTakenAtOnce = 32767;

} // namespace

void TForm1::MaskEdit1Change()
{
    // The field has just laid out a long pasted text, and is still to paint it, and the list to
    // read the folder with it: each takes a while (some 50 ms for a million characters), and the
    // three in one turn of the loop would hold the window. So the paint comes on the next turn, and
    // the list takes the mask, the field's text by then, on the turn after that.
    if (MaskEdit1->text().size() > kMaskTakenAtOnce) {
        MaskEdit1->setUpdatesEnabled(false);
        QTimer::singleShot(0, this, [this] {
            MaskEdit1->setUpdatesEnabled(true);
            MaskEdit1->repaint();
            QTimer::singleShot(0, this, [this] { files_->setMask(MaskEdit1->text()); });
        });
        return;
    }
    files_->setMask(MaskEdit1->text());
}

void TForm1::LabeledEdit1KeyPress(QChar& key)
{
    for (const char16_t* c = kRefusedInPrefix; *c; ++c) {
        if (key == QChar(*c)) {
            key = QChar();
            return;
        }
    }
}

void TForm1::LabeledEdit1Change()
{
    ShowNewNames();
}

void TForm1::LabeledEdit2Change()
{
    ShowNewNames();
}

void TForm1::SpinEdit1Change()
{
    ShowNewNames();
}

void TForm1::ShowNewNames()
{
    if (Form3 && Form3->isVisible())
        Form3->ShowNewNames(*files_, LabeledEdit1->text(), LabeledEdit2->text(), SpinEdit1->Value(),
                            Form4->Value());
}

void TForm1::UpdateMoveItems()
{
    const int current = files_->currentIndex();
    N10->setEnabled(current > 0);
    N11->setEnabled(current >= 0 && current + 1 < files_->count());
}

void TForm1::PopupMenu1Popup()
{
    N2->setEnabled(!history_.isEmpty());
}

void TForm1::N1Click()
{
    if (!Form3)
        return;
    Form3->ShowNewNames(*files_, LabeledEdit1->text(), LabeledEdit2->text(), SpinEdit1->Value(),
                        Form4->Value());
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
}

void TForm1::AfterTold()
{
    // A batch started while this one's message was shown (assistive technology's press passes a
    // modal box) holds the button and the close for itself.
    if (Form5->Running())
        return;
    LbSpeedButton1->releaseHold();
    if (std::exchange(closeAfterBatch_, false))
        QTimer::singleShot(0, this, [this] { close(); });
    emit batchTold();
}

void TForm1::N2Click()
{
    // Assistive technology's actions are calls, not input that a running batch holds back.
    if (Form5->Running())
        return;
    std::optional<RenameHistory::Batch> last = history_.takeLast();
    if (!last)
        return;
    const qsizetype count = last->moved.size();
    // Taken back in the batch's own folder, whichever the list shows now.
    const QByteArray folder = last->folder;
    Form5->SetBatch(QStringLiteral("Возвращено"), folder);
    if (Form3)
        Form3->ListAboutToBeRenamed();
    // Told from what it has done so far when a file's rename does not come back.
    auto progress = std::make_shared<UndoProgress>(*last);
    Form5->Start<UndoneBatch>(
        count,
        [batch = std::move(*last), calls = renameCalls_, progress](std::stop_token stop,
                                                                   std::atomic<qsizetype>& done) mutable {
            return RunUndo(std::move(batch), *calls, stop, &done, progress.get());
        },
        [this, folder](UndoneBatch undone) { TellUndo(std::move(undone), folder); },
        [progress] { return std::optional<UndoneBatch>(progress->soFar()); });
}

void TForm1::TellUndo(UndoneBatch undone, const QByteArray& folder)
{
    // Worded before the list is read again, and let go: a large undo's results are not held
    // beside the list's two readings.
    const QString report = UndoFailureText(undone.results);
    undone.results = {};
    const ListedBatchOutcome undo = FinishUndo(*files_, history_, std::move(undone));
    N2->setEnabled(!history_.isEmpty());
    if (!report.isEmpty())
        Platform::messageBoxes().warningWithNote(this, ProgramName(), report, FolderNote(folder));
    ShowReadFailure(undo.readFailure);
}

void TForm1::OrderClick(ListOrder order)
{
    files_->setOrder(order);
}

void TForm1::N9Click()
{
    files_->setReversed(N9->isChecked());
}

void TForm1::MoveSelected(int by)
{
    const int current = files_->currentIndex();
    if (current >= 0)
        files_->moveName(current, current + by);
}

void TForm1::N10Click()
{
    MoveSelected(-1);
}

void TForm1::N11Click()
{
    MoveSelected(1);
}

void TForm1::N12Click()
{
    ShowInFront(Form4);
}

void TForm1::LbSpeedButton1Click()
{
    // Assistive technology's press is a call, not input that a running batch holds back.
    if (Form5->Running())
        return;
    // The names as the list shows them now, taken at once; the plan and the renames run on a
    // thread of their own, and this handler returns. ВЫПОЛНИТЬ stays drawn pressed until the batch
    // has been told. The names go with the work, which lets them go once it has run: the list's
    // reading afterwards is then their one owner, and takes them over rather than copying.
    ListedNames listed = TakeListed(*files_);
    Form5->SetBatch(QStringLiteral("Переименовано"), listed.folder);
    if (listed.names.isEmpty()) {
        TellBatch({}, listed.folder);
        AfterTold();
        return;
    }
    LbSpeedButton1->holdDown();
    if (Form3)
        Form3->ListAboutToBeRenamed();
    // Told from what it has done so far when a file's rename does not come back.
    auto progress = std::make_shared<BatchProgress>();
    // Taken before the names go with the work: the arguments below are made in no set order.
    const qsizetype count = listed.names.size();
    const QByteArray folder = listed.folder;
    Form5->Start<PlannedRun>(
        count,
        [listed = std::move(listed), prefix = LabeledEdit1->text(), suffix = LabeledEdit2->text(),
         digitCount = SpinEdit1->Value(), numbering = Form4->Value(), calls = renameCalls_,
         progress](std::stop_token stop, std::atomic<qsizetype>& done) {
            return RunPlannedResults(listed.folder,
                                     PlanResults(listed, prefix, suffix, digitCount, numbering), *calls, stop,
                                     &done, progress.get());
        },
        [this, folder](PlannedRun planned) { TellBatch(std::move(planned), folder); },
        [progress] { return progress->soFar(); });
}

void TForm1::TellBatch(PlannedRun planned, const QByteArray& folder)
{
    // Worded before the list is read again, and let go: a large batch's results are not held
    // beside the list's two readings.
    const QString report = BatchFailureText(planned.results);
    planned.results = {};
    const ListedBatchOutcome batch = FinishListedBatch(*files_, std::move(planned), &history_);
    N2->setEnabled(!history_.isEmpty());
    // The failures are told even when the list cannot read its folder again afterwards; that
    // failure is told after them.
    if (!report.isEmpty())
        Platform::messageBoxes().warningWithNote(this, ProgramName(), report, FolderNote(folder));
    ShowReadFailure(batch.readFailure);
}

void TForm1::LbSpeedButton2Click()
{
    Platform::helpViewer().request(ApplicationSettings::current().helpFile(), HelpViewer::kContents, 0);
}

void TForm1::LbSpeedButton3Click()
{
    if (!Form2)
        return;
    ShowInFront(Form2);
}

void TForm1::LbSpeedButton4Click()
{
    close();
}

#include "moc_Unit1.cpp"
