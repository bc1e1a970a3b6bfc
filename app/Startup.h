#pragma once

#include "SPLASH.h"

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
