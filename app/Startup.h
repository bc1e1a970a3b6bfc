#pragma once

#include "SPLASH.h"

#include <QByteArray>
#include <QList>

#include <functional>

class TApplication;

struct StartupOptions
{
    int splashMinimumMs = TSplashForm::kMinimumTime;
    // Runs right after the windows are made; tests use it to watch or slow down start-up.
    std::function<void()> afterWindowsCreated;
    // Runs once the message loop has shown the main window; tests end the loop from here.
    std::function<void()> afterMainWindowShown;
};

// The start-up order: the splash first, then the application's settings, the main window, the
// information window; the splash goes once its time is up, then the message loop shows the main
// window and runs until it is closed; then the help viewer is told to close its window. Returns the
// loop's exit code.
int Startup(TApplication& app, const StartupOptions& options = {});

// Runs `program`; an error that escapes it is printed to standard error and gives exit code 1.
int RunGuarded(const std::function<int()>& program);

// What of the session start-up looks at to choose the platform: the environment's variables as
// they are set (empty when not).
struct SessionEnvironment
{
    QByteArray qpaPlatform;    // QT_QPA_PLATFORM, the user's own choice
    QByteArray waylandDisplay; // WAYLAND_DISPLAY: a Wayland session
    QByteArray display;        // DISPLAY: an X server, XWayland on a Wayland session

    static SessionEnvironment current();
};

// The platform to start on, or empty to leave it to Qt. The windows' placement and the information
// window's staying above the others are the window manager's under X11; Wayland gives a client no
// way to either. So a Wayland session with XWayland runs through XWayland (X11 first, native
// Wayland should it fail), unless the user chose a platform; one without XWayland runs natively.
QByteArray ChoosePlatform(const SessionEnvironment& session);

// The program's arguments with the chosen platform asked for ("-platform"), as Qt reads it, for the
// application object; they stay valid while the object lives.
class PlatformArguments
{
public:
    PlatformArguments(int argc, char** argv, const QByteArray& platform);
    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    QList<QByteArray> arguments_;
    QList<char*> pointers_;
    int argc_ = 0;
};
