/*
 * Keeps one replaceable object per interface and hands out references to it. A setter destroys the
 * object held before, so references taken earlier must not be used after it.
 */
#include "Platform.h"

#include "HelpViewer.h"
#include "MessageBoxes.h"
#include "Shell.h"

namespace {

// Getter and setter must name the same pair of types to reach the same static.
template <typename Interface, typename Default>
std::unique_ptr<Interface>& slot()
{
    static std::unique_ptr<Interface> instance = std::make_unique<Default>();
    return instance;
}

} // namespace

namespace Platform {

Shell& shell() { return *slot<Shell, DesktopShell>(); }
HelpViewer& helpViewer() { return *slot<HelpViewer, DesktopHelpViewer>(); }
MessageBoxes& messageBoxes() { return *slot<MessageBoxes, QtMessageBoxes>(); }

void setShell(std::unique_ptr<Shell> shell) { slot<Shell, DesktopShell>() = std::move(shell); }
void setHelpViewer(std::unique_ptr<HelpViewer> viewer)
{
    slot<HelpViewer, DesktopHelpViewer>() = std::move(viewer);
}
void setMessageBoxes(std::unique_ptr<MessageBoxes> boxes)
{
    slot<MessageBoxes, QtMessageBoxes>() = std::move(boxes);
}

} // namespace Platform
