/*
 * Drives DesktopHelpViewer through its requests and checks the one HelpWindow it shows, from
 * opening, restoring and closing to font, size and links. Every test starts with a new viewer and
 * new Recorders from init, mostly opens the window through opened(), and ends in cleanup, which
 * destroys the viewer and expects its window to be gone too. The link tests walk the document's
 * fragments to find the links, click them with simulated mouse events, and then look at the
 * window's source and at the addresses recorded for the shell.
 */
#include "HelpViewer.h"
#include "HelpWindow.h"
#include "Recorders.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace {

const QString kTitle = QStringLiteral("Квилтон: справка");

// Finds the windows by title, not by pointer, so a second one made by mistake is counted too.
// topLevelWidgets() also lists hidden widgets, so an empty result means the window is deleted, not
// just out of sight.
QList<QWidget*> helpWindows()
{
    QList<QWidget*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->windowTitle() == kTitle)
            found << w;
    }
    return found;
}

struct Link
{
    QString href;
    int position; // of the link's first character in the document
};

// Each link once, in document order; a link's text may run over several fragments.
QList<Link> linksOf(const QTextDocument& document)
{
    QList<Link> links;
    QString previousHref;
    // No fragment starts at -1, so the first link is always taken.
    int previousEnd = -1;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            // A fragment continues the last link only if it has the same address and starts where
            // the other ended. With "#a" at 10 to 14, a piece of "#a" at 14 is skipped, while "#a"
            // at 30 is a new link.
            if (!href.isEmpty() && !(href == previousHref && fragment.position() == previousEnd))
                links.append({href, fragment.position()});
            previousHref = href;
            previousEnd = fragment.position() + fragment.length();
        }
    }
    return links;
}

// Where the anchor of that name starts, or -1.
int anchorPosition(const QTextDocument& document, const QString& name)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorNames().contains(name))
                return it.fragment().position();
        }
    }
    return -1;
}

// Clicks the link that starts at `position`, as a user would: scrolled into view, then pressed
// and released over it.
void clickAt(HelpWindow* window, int position)
{
    QTextCursor cursor(window->document());
    // One past the link's start puts the cursor at the right edge of its first character; the
    // point taken below, 2 pixels further left, then falls on that character.
    cursor.setPosition(position + 1);
    window->setTextCursor(cursor);
    // Has to come before cursorRect, which answers in viewport coordinates and changes with
    // scrolling.
    window->ensureCursorVisible();
    const QPoint point = window->cursorRect(cursor).center() - QPoint(2, 0);
    QTest::mouseClick(window->viewport(), Qt::LeftButton, {}, point);
}

} // namespace

// The desktop help viewer and its window, headless.
class TestHelpViewer : public QObject
{
    Q_OBJECT

    std::unique_ptr<Recorders> recorders;
    // Declared after the recorders so that it is destroyed before them; cleanup also drops it
    // before the next init replaces them.
    std::unique_ptr<DesktopHelpViewer> viewer;

    // The viewer keeps ownership of the window: the pointer is dead once viewer->close() has run
    // or the viewer is gone.
    HelpWindow* opened()
    {
        viewer->request(QStringLiteral("help.hlp"), HelpViewer::kContents, 0);
        return viewer->window();
    }

private slots:
    void init()
    {
        recorders = std::make_unique<Recorders>();
        viewer = std::make_unique<DesktopHelpViewer>();
    }
    void cleanup()
    {
        // No test has to close its window itself. The count after the reset shows that the
        // viewer's destruction takes the window with it, even a hidden one.
        viewer.reset();
        QCOMPARE(helpWindows().size(), 0);
    }

    void contentsOpenTheHelpWindow_data()
    {
        QTest::addColumn<QString>("file");
        // QTest turns a plain char literal into a QString, reading it as UTF-8, so it fits the
        // QString column and the Cyrillic name below survives.
        QTest::newRow("the program's help file name") << "help.hlp";
        QTest::newRow("any other name still shows the program's help") << "справка.hlp";
    }
    void contentsOpenTheHelpWindow()
    {
        QFETCH(QString, file);
        viewer->request(file, HelpViewer::kContents, 0);
        HelpWindow* window = viewer->window();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        QCOMPARE(window->windowTitle(), kTitle);
        QCOMPARE(helpWindows(), QList<QWidget*>{window});
        QCOMPARE(window->source(), HelpWindow::documentUrl());
        QVERIFY(window->document()->toPlainText().contains(QStringLiteral("Содержание")));
    }

    // A top-level window with no parent has a taskbar entry of its own; no modality, so the main
    // window stays usable.
    void windowIsItsOwnAndNotModal()
    {
        HelpWindow* window = opened();
        QVERIFY(window->parentWidget() == nullptr);
        QCOMPARE(window->windowType(), Qt::Window);
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void otherCommandsShowNothing_data()
    {
        QTest::addColumn<int>("command");
        QTest::newRow("a topic by context number (1)") << 1;
        QTest::newRow("quit (2)") << 2;
        QTest::newRow("help on help (4)") << 4;
        QTest::newRow("a keyword (0x101)") << 0x101;
    }
    void otherCommandsShowNothing()
    {
        QFETCH(int, command);
        viewer->request(QStringLiteral("help.hlp"), command, 0);
        // The viewer is fresh from init, so a null here means the command did not even create a
        // hidden window.
        QVERIFY(viewer->window() == nullptr);
        QCOMPARE(helpWindows().size(), 0);
    }

    void secondRequestKeepsOneWindowInFront()
    {
        HelpWindow* first = opened();
        QWidget other;
        other.setWindowTitle(QStringLiteral("другое окно"));
        other.show();
        other.activateWindow();
        // The other window must really hold the focus first; otherwise the help window could pass
        // the later check just by having stayed active. Activation arrives through the event loop,
        // hence the wait.
        QVERIFY(QTest::qWaitForWindowActive(&other));

        HelpWindow* second = opened();
        QCOMPARE(second, first);
        QCOMPARE(helpWindows().size(), 1);
        QVERIFY(QTest::qWaitForWindowActive(second));
        QCOMPARE(QApplication::activeWindow(), second);
    }

    void minimisedWindowIsRestored_data()
    {
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<Qt::WindowStates>("after");
        // A single state needs the cast to match the column's flags type; the combination in the
        // next row already has that type.
        QTest::newRow("minimised from normal")
            << Qt::WindowStates(Qt::WindowMinimized) << Qt::WindowStates(Qt::WindowNoState);
        // States combine as flags: restoring must clear the minimised one and leave the maximised
        // one, not fall back to a normal window.
        QTest::newRow("minimised from maximised")
            << (Qt::WindowMinimized | Qt::WindowMaximized) << Qt::WindowStates(Qt::WindowMaximized);
    }
    void minimisedWindowIsRestored()
    {
        QFETCH(Qt::WindowStates, before);
        QFETCH(Qt::WindowStates, after);
        HelpWindow* window = opened();
        window->setWindowState(before);
        QVERIFY(window->isMinimized());

        QCOMPARE(opened(), window);
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        // The active flag is masked out because activation comes in its own time: maximised, with
        // or without active, compares equal to maximised.
        QCOMPARE(window->windowState() & ~Qt::WindowActive, after);
        QVERIFY(QTest::qWaitForWindowActive(window));
    }

    // Each request starts at the contents, wherever the reader had gone.
    void eachRequestShowsTheContents()
    {
        HelpWindow* window = opened();
        window->setSource(QUrl(HelpWindow::documentUrl().toString() + QStringLiteral("#never")));
        // Makes sure the jump really scrolled the view; without it the check for 0 at the end
        // would prove nothing.
        QVERIFY(window->verticalScrollBar()->value() > 0);

        QCOMPARE(opened(), window);
        QCOMPARE(window->source(), HelpWindow::documentUrl());
        QCOMPARE(window->verticalScrollBar()->value(), 0);
    }

    // The user's close only hides it, never ends the program; the next request shows it again.
    void closingTheWindowHidesIt()
    {
        QSignalSpy lastClosed(qApp, &QGuiApplication::lastWindowClosed);
        // QPointer turns null when its object is deleted, which tells a hidden window from a
        // destroyed one.
        QPointer<HelpWindow> window = opened();
        QVERIFY(window->close());
        QVERIFY(!window.isNull());
        QVERIFY(!window->isVisible());
        // Without this attribute Qt leaves the window out when it decides whether the last one has
        // closed, so hiding the help cannot set off a quit.
        QVERIFY(!window->testAttribute(Qt::WA_QuitOnClose));
        QCOMPARE(lastClosed.size(), 0);

        QCOMPARE(opened(), window.data());
        QVERIFY(window->isVisible());
    }

    void closeDeletesTheWindow()
    {
        QPointer<HelpWindow> window = opened();
        // Unlike the window's own close(), the viewer's deletes it, and at once: the pointer is
        // null before the event loop runs again.
        viewer->close();
        QVERIFY(window.isNull());
        QVERIFY(viewer->window() == nullptr);
        QCOMPARE(helpWindows().size(), 0);

        viewer->close(); // nothing left to close
        // Closing is not final for the viewer; a later request builds a new window.
        QVERIFY(opened() != nullptr);
        QCOMPARE(helpWindows().size(), 1);
    }

    void closeWithNoWindowDoesNothing()
    {
        viewer->close();
        QVERIFY(viewer->window() == nullptr);
        QCOMPARE(helpWindows().size(), 0);
    }

    // The size is counted in the window font's characters and lines, so it grows with the font
    // and the screen's scale, fits the screen, and is the user's to change.
    void sizeFitsAndCanChange()
    {
        HelpWindow* window = opened();
        const QFontMetrics metrics = window->fontMetrics();
        QVERIFY2(window->width() >= 60 * metrics.averageCharWidth(),
                 qPrintable(QString::number(window->width())));
        QVERIFY(window->height() >= 20 * metrics.lineSpacing());
        // expandedTo takes the larger width and the larger height, so the result equals the
        // screen's area only if the window exceeds it in neither. A 700x650 window on 800x600
        // would give 800x650 and fail.
        QVERIFY(window->screen()->availableGeometry().size().expandedTo(window->size()) ==
                window->screen()->availableGeometry().size());
        // A window of fixed size has equal minimum and maximum; a gap in both directions leaves
        // the user room to resize.
        QVERIFY(window->minimumWidth() < window->maximumWidth());
        QVERIFY(window->minimumHeight() < window->maximumHeight());

        // Differs from the opening size in both directions, so a repeated request that set its own
        // size again would be noticed.
        const QSize chosen(window->width() - 50, window->height() - 40);
        window->resize(chosen);
        opened();
        QCOMPARE(window->size(), chosen);
    }

    // The text takes the window's font, so it follows the system font and its scale: twice the
    // font, about twice the height of a paragraph and of a heading.
    void textFollowsTheWindowFont_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("a paragraph") << "Эту справку открывает";
        QTest::newRow("a heading") << "Содержание";
    }
    void textFollowsTheWindowFont()
    {
        QFETCH(QString, text);
        HelpWindow* window = opened();
        QTextDocument* document = window->document();
        const QTextBlock block = document->findBlock(document->toPlainText().indexOf(text));
        QVERIFY(block.isValid());
        // Measured before the font changes, as the layout answers for the current font.
        const qreal before = document->documentLayout()->blockBoundingRect(block).height();

        QFont larger = window->font();
        // Relies on a font sized in points: for one set in pixels pointSizeF() is -1.
        larger.setPointSizeF(larger.pointSizeF() * 2);
        window->setFont(larger);
        QCOMPARE(document->defaultFont().pointSizeF(), larger.pointSizeF());
        const qreal after = document->documentLayout()->blockBoundingRect(block).height();
        // The bound is below 2 because not everything in a block's height need double exactly: a
        // block of 20 must come out above 34.
        QVERIFY2(after > 1.7 * before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
    }

    // Every link within the help moves the view to its anchor, there in the window.
    void internalLinksMoveToTheirAnchors()
    {
        HelpWindow* window = opened();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        int internal = 0;
        for (const Link& link : linksOf(*window->document())) {
            if (!link.href.startsWith(QLatin1Char('#')))
                continue;
            ++internal;
            const QString name = link.href.mid(1);
            // Back to the top before each click, so that an anchor in view afterwards is there
            // because of this link and not the previous one.
            window->showContents();
            clickAt(window, link.position);
            // For "#never" the name is "never", and the source's fragment must be the same.
            QCOMPARE(window->source().fragment(), name);

            const int anchor = anchorPosition(*window->document(), name);
            QVERIFY2(anchor >= 0, qPrintable(link.href));
            QTextCursor at(window->document());
            at.setPosition(anchor);
            // The source alone would change even if the view stayed put, so the anchor's place is
            // checked against the visible area too.
            QVERIFY2(window->viewport()->rect().contains(window->cursorRect(at).center()),
                     qPrintable(link.href));
        }
        // Guards against a document with no internal links, for which the loop would pass without
        // checking anything.
        QVERIFY(internal > 0);
        QVERIFY(recorders->shell->opened.isEmpty());
    }

    // An address outside the help goes to the shell, as every address the program opens does; the
    // window stays where it was.
    void outsideLinksGoThroughTheShell()
    {
        HelpWindow* window = opened();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QStringList outside;
        for (const Link& link : linksOf(*window->document())) {
            if (link.href.startsWith(QLatin1Char('#')))
                continue;
            outside << link.href;
            clickAt(window, link.position);
            QCOMPARE(window->source(), HelpWindow::documentUrl());
        }
        const auto has = [&](const QString& scheme) {
            return std::any_of(outside.begin(), outside.end(),
                               [&](const QString& href) { return href.startsWith(scheme); });
        };
        // Both kinds must occur in the help; with no outside links the comparison of the two lists
        // would hold for two empty ones.
        QVERIFY(has(QStringLiteral("mailto:")));
        QVERIFY(has(QStringLiteral("https://")));
        // Compares whole lists: one opening per click, in document order, with the address
        // unchanged and repeated addresses counted each time.
        QCOMPARE(recorders->shell->opened, outside);
    }
};

// Unlike the guiless variant this creates a QApplication, which the widgets, topLevelWidgets() and
// the window activation need.
QTEST_MAIN(TestHelpViewer)
#include "test_helpviewer.moc"
