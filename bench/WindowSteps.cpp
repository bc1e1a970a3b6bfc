/*
 * Gives the window measurements their waits, the folder's node in the tree and the message boxes.
 * Message boxes, an outcome that does not come and a missing node all end in Problem, while a
 * folder that cannot be examined is passed over. The window must have been shown and its tree
 * filled before the node is looked up.
 */
#include "WindowSteps.h"

#include "BenchRun.h"
#include "GuiStall.h"
#include "TShellTreeView.h"
#include "Unit1.h"

#include <QTreeWidgetItem>

#include <sys/stat.h>
#include <time.h>

using BenchRun::Problem;

namespace WindowSteps {

void BenchMessageBoxes::warning(QWidget*, const QString& title, const QString& text)
{
    Problem(QStringLiteral("%1: %2").arg(title, text));
}

void BenchMessageBoxes::critical(QWidget*, const QString& title, const QString& text)
{
    Problem(QStringLiteral("%1: %2").arg(title, text));
}

void WaitFor(const QString& what, const std::function<bool()>& ended)
{
    // An outcome already in place returns at once; otherwise the empty action only gives the event
    // loop time until ended() holds or kStepTimeout passes.
    if (!ended() && !GuiStall::Measure([] {}, ended, kStepTimeout).ended)
        Problem(QStringLiteral("%1 did not come").arg(what));
}

void WaitTillFolderSettled(const QByteArray& path)
{
    struct stat info;
    if (::stat(path.constData(), &info) != 0)
        return;
    constexpr qint64 kSettledNs = 2'100'000'000;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 since =
        (qint64(now.tv_sec) - info.st_mtim.tv_sec) * 1'000'000'000 + (now.tv_nsec - info.st_mtim.tv_nsec);
    if (since < kSettledNs) {
        // A folder changed 0.5 s ago leaves 1'600'000'000 ns, split into 1 s and 600'000'000 ns
        // because tv_nsec must stay below a second.
        const qint64 left = kSettledNs - since;
        const timespec pause{time_t(left / 1'000'000'000), long(left % 1'000'000'000)};
        ::nanosleep(&pause, nullptr);
    }
}

QTreeWidgetItem* TreeLinkNode(const TForm1& form)
{
    QTreeWidgetItem* desktop = form.ShellTreeView1->topLevelItem(0);
    for (int i = 0; desktop && i < desktop->childCount(); ++i) {
        if (desktop->child(i)->text(0) == QLatin1String(kTreeLinkName))
            return desktop->child(i);
    }
    Problem(QStringLiteral("the tree shows no node for the folder"));
    return nullptr;
}

} // namespace WindowSteps
