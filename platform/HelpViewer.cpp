#include "HelpViewer.h"

#include "HelpWindow.h"

#include <QCoreApplication>

DesktopHelpViewer::~DesktopHelpViewer()
{
    // A window is a widget of the application: once that has gone (the program's last viewer is
    // destroyed with the statics), it can no longer be deleted safely, and the process is ending.
    if (QCoreApplication::instance())
        close();
}

HelpWindow* DesktopHelpViewer::window() const
{
    return window_;
}

void DesktopHelpViewer::request(const QString& file, int command, int data)
{
    Q_UNUSED(file);
    Q_UNUSED(data);
    if (command != kContents)
        return;
    if (!window_)
        window_ = new HelpWindow;
    window_->showContents();
}

void DesktopHelpViewer::close()
{
    // Deleted at once, not later: at exit the message loop that would do it has already ended.
    delete window_.data();
}
