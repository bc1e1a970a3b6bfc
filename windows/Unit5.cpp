#include "Unit5.h"

#include "FolderNaming.h"
#include "FormLook.h"
#include "InputLock.h"
#include "NameText.h"
#include "TSPCButton.h"
#include "WindowFont.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

constexpr QSize kProgressClientSize(289, 113);
// The folder's line above the count.
constexpr int kProgressFolderTop = 12;
constexpr int kProgressTop = kProgressFolderTop + 16;
constexpr int kProgressLeft = 16;
constexpr int kInnerWidth = kProgressClientSize.width() - 2 * kProgressLeft;
constexpr QSize kButtonSize(89, 25);
// As the information window's ЗАКРЫТЬ.
constexpr int kProgressButtonContrast = 60;

static_assert((kProgressClientSize.width() - kButtonSize.width()) % 2 == 0,
              "the button stands in the middle");

} // namespace

TForm5::TForm5(QWidget* mainWindow)
    : QWidget(mainWindow,
              Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowDoesNotAcceptFocus)
{
    setWindowTitle(QStringLiteral("Переименование"));
    SetFormLook(this, kProgressClientSize);
    setAttribute(Qt::WA_QuitOnClose, false);
    // The main window stays the active one, and its fields keep the focus: a field that lost it
    // would tidy its text (the number field puts a number out of range back in range).
    setAttribute(Qt::WA_ShowWithoutActivating);

    Label2 = MakeLabel(this, {kProgressLeft, kProgressFolderTop, kInnerWidth, 13}, QString(),
                       WindowFont(11, true), Qt::black);
    Label1 = MakeLabel(this, {kProgressLeft, kProgressTop, kInnerWidth, 13}, QString(), WindowFont(11, true),
                       Qt::black);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(kProgressLeft, kProgressTop + 20, kInnerWidth, 17);
    // The label says it in numbers.
    ProgressBar1->setTextVisible(false);
    NameByLabel(Label1, ProgressBar1);

    SPCButton1 = new TSPCButton(this);
    SPCButton1->setGeometry((kProgressClientSize.width() - kButtonSize.width()) / 2, kProgressTop + 48,
                            kButtonSize.width(), kButtonSize.height());
    SPCButton1->setCaption(QStringLiteral("Остановить"));
    SPCButton1->setFaceColor(kFormColor);
    SPCButton1->setBorderContrast(kProgressButtonContrast);
    connect(SPCButton1, &TSPCButton::clicked, this, &TForm5::SPCButton1Click);

    showing_ = new QTimer(this);
    showing_->setSingleShot(true);
    connect(showing_, &QTimer::timeout, this, &TForm5::ShowOverMainWindow);
    counting_ = new QTimer(this);
    connect(counting_, &QTimer::timeout, this, &TForm5::UpdateProgress);
    hung_ = new QTimer(this);
    hung_->setSingleShot(true);
    connect(hung_, &QTimer::timeout, this, &TForm5::LetGoIfHung);
}

TForm5::~TForm5() = default;

void TForm5::SetBatch(const QString& counted, const QByteArray& folder)
{
    counted_ = counted;
    // Cut to the label's width; the whole path in the tooltip.
    Label2->setText(
        Label2->fontMetrics().elidedText(ProgressFolderText(folder), Qt::ElideMiddle, Label2->width()));
    Label2->setToolTip(NameText(folder));
}

void TForm5::Stop()
{
    if (stopWork_)
        stopWork_();
    // Counted from the first stop: asking again does not put it off.
    if (letGo_ && !hung_->isActive())
        hung_->start(kHungGrace);
}

void TForm5::LetGoIfHung()
{
    // A copy: End() drops the member while the call tells the batch.
    const std::function<bool()> letGo = letGo_;
    // The work has not come to the disk yet (it plans), which never waits for ever: soon again.
    constexpr std::chrono::milliseconds kNotYet{100};
    if (letGo && !letGo())
        hung_->start(kNotYet);
}

void TForm5::SPCButton1Click()
{
    Stop();
}

void TForm5::closeEvent(QCloseEvent* event)
{
    // The window goes when the batch ends; closing it before is asking the batch to stop.
    event->ignore();
    Stop();
}

void TForm5::Begin(qsizetype total, std::shared_ptr<const std::atomic<qsizetype>> done,
                   std::function<void()> stop)
{
    lock_ = std::make_unique<InputLock>(this);
    connect(lock_.get(), &InputLock::escapePressed, this, &TForm5::Stop);
    running_ = true;
    stopWork_ = std::move(stop);
    done_ = std::move(done);
    total_ = total;
    showing_->start(kShowAfter);
    counting_->start(kUpdateEvery);
}

void TForm5::End()
{
    // Gone before the batch is told.
    showing_->stop();
    counting_->stop();
    hung_->stop();
    hide();
    lock_.reset();
    running_ = false;
    stopWork_ = nullptr;
    letGo_ = nullptr;
    done_.reset();
}

void TForm5::ShowOverMainWindow()
{
    UpdateProgress();
    // Centred by the client areas: the frames are known only once a window has been shown.
    if (const QWidget* main = parentWidget()) {
        QRect area(QPoint(), size());
        area.moveCenter(main->geometry().center());
        setGeometry(area);
    }
    show();
}

void TForm5::UpdateProgress()
{
    const qsizetype done = done_ ? std::min(done_->load(std::memory_order_relaxed), total_) : 0;
    Label1->setText(QStringLiteral("%1: %2 из %3").arg(counted_).arg(done).arg(total_));
    // A progress bar counts in int.
    const double scale =
        total_ > std::numeric_limits<int>::max() ? double(std::numeric_limits<int>::max()) / total_ : 1;
    ProgressBar1->setRange(0, int(total_ * scale));
    ProgressBar1->setValue(int(done * scale));
}

#include "moc_Unit5.cpp"
