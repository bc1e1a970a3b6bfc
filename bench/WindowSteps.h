#pragma once

#include "MessageBoxes.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

class TForm1;
class QTreeWidgetItem;

// What the measurements through the windows share: the folder's node in the tree, the waits for
// what a step shows, and the message boxes that no one would click.
namespace WindowSteps {

// The name of the link to the folder on the desktop of the window's run.
constexpr char kTreeLinkName[] = "folder";

// A step of the windows that has not shown its outcome by then has hung.
constexpr std::chrono::minutes kStepTimeout(5);

// A message box would wait for a click that never comes: what the windows would tell the user is
// a problem of the run.
class BenchMessageBoxes : public MessageBoxes
{
public:
    void warning(QWidget*, const QString& title, const QString& text) override;
    void critical(QWidget*, const QString& title, const QString& text) override;
};

// Lets the windows run until `ended()` holds: for what must be in place before a measured step,
// whether the windows did it at once or on their own time.
void WaitFor(const QString& what, const std::function<bool()>& ended);

// Waits until the folder at `path` has not changed for longer than the coarsest step of a folder's
// time (two seconds, on FAT): before, the preview cannot tell from that time whether the folder
// changed since it read it, and reads it at every keystroke.
void WaitTillFolderSettled(const QByteArray& path);

// The folder's node below the Desktop in the window's tree; null (and a problem) when missing.
QTreeWidgetItem* TreeLinkNode(const TForm1& form);

} // namespace WindowSteps
