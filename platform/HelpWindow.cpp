#include "HelpWindow.h"

#include "Platform.h"
#include "Shell.h"
#include "ShowInFront.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollBar>

namespace {

// The first size, counted in the window font's average characters across and lines down, so that
// it grows with the font and the screen's scale; the user can change it.
constexpr int kColumns = 80;
constexpr int kLines = 36;
// Never more of the screen's free area than this, in percent.
constexpr int kMostOfScreen = 90;

} // namespace

HelpWindow::HelpWindow() : QTextBrowser(nullptr)
{
    setWindowTitle(QStringLiteral("Квилтон: справка"));
    setWindowIcon(QIcon(QStringLiteral(":/kvilton.png")));
    // Closing it must never end the program, nor keep it running once the main window has gone.
    setAttribute(Qt::WA_QuitOnClose, false);
    setFrameShape(QFrame::NoFrame);
    document()->setDocumentMargin(fontMetrics().height());

    // Links are followed here rather than by the browser, so that outside addresses go through
    // the shell like every address the program opens.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &HelpWindow::follow);

    QSize size(fontMetrics().averageCharWidth() * kColumns + verticalScrollBar()->sizeHint().width(),
               fontMetrics().lineSpacing() * kLines);
    if (const QScreen* screen = this->screen()) {
        const QSize room = screen->availableGeometry().size() * kMostOfScreen / 100;
        size = size.boundedTo(room);
    }
    resize(size);
}

void HelpWindow::showContents()
{
    setSource(documentUrl());
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    if (!placed_) {
        placed_ = true;
        const QWidget* asking = QApplication::activeWindow();
        PlaceBesideWindow(this, asking != this ? asking : nullptr);
    } else if (!isVisible()) {
        KeepOnScreen(this);
    }
    ShowInFront(this);
}

void HelpWindow::keyPressEvent(QKeyEvent* event)
{
    if (ClosedByEscape(this, event))
        return;
    QTextBrowser::keyPressEvent(event);
}

void HelpWindow::follow(const QUrl& link)
{
    const QUrl target = source().resolved(link);
    if (target.adjusted(QUrl::RemoveFragment) == documentUrl()) {
        setSource(target);
        return;
    }
    Platform::shell().open(target.toString());
}

#include "moc_HelpWindow.cpp"
