#pragma once

#include <QPointer>
#include <QString>

class HelpWindow;

// The help viewer: receives a help file name, a command and its data, and is told to close its
// window when the program ends.
class HelpViewer
{
public:
    static constexpr int kContents = 3;

    virtual ~HelpViewer() = default;
    virtual void request(const QString& file, int command, int data) = 0;
    // Closes a help window opened through this viewer; nothing happens when there is none.
    virtual void close() = 0;
};

// Shows the program's own help in a window of its own. The name stands for a Windows help file
// that no Linux program shows, so the contents command shows this help whatever the name is; the
// other commands do nothing.
class DesktopHelpViewer : public HelpViewer
{
public:
    ~DesktopHelpViewer() override;

    void request(const QString& file, int command, int data) override;
    void close() override;

    // The help window, once a request has made it and until it is closed.
    HelpWindow* window() const;

private:
    QPointer<HelpWindow> window_;
};
