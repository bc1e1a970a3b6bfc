/*
 * Takes the program from its command line to its exit code. ChoosePlatform and PlatformArguments
 * settle the arguments the application object is built from; Startup then makes the windows behind
 * a splash and runs the message loop. While it runs, Form1, Form2 and Form3 point at windows it
 * owns.
 */
#include "Startup.h"

#include "HelpViewer.h"
#include "Platform.h"
#include "ProgramName.h"
#include "SPLASH.h"
#include "TApplication.h"
#include "Translations.h"
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"

#include <QScopeGuard>
#include <QTimer>

#include <cstdio>
#include <exception>
#include <memory>

int Startup(TApplication& app, const StartupOptions& options)
{
    // Declared outside the splash's block to outlive it. Destruction runs in reverse, so form3 and
    // form2 go before the form1 they were given.
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm2> form2;
    std::unique_ptr<TForm3> form3;
    {
        // The splash is destroyed however the steps below end.
        std::unique_ptr<TSplashForm> splash(new TSplashForm(options.splashMinimumMs));
        SplashForm = splash.get();
        // Declared after the splash, so SplashForm is null before the splash is destroyed, also
        // when a step throws.
        const auto forget = qScopeGuard([] { SplashForm = nullptr; });
        splash->show();
        splash->repaint();

        LoadQtTranslations(app);
        // Lets the desktop match the windows to the menu entry and its icon.
        QGuiApplication::setDesktopFileName(QStringLiteral("org.example.kvilton"));
        app.setTitle(ProgramName());
        app.setHelpFile(QStringLiteral("help.hlp"));

        form1 = std::make_unique<TForm1>();
        Form1 = form1.get();
        form2 = std::make_unique<TForm2>(form1.get());
        Form2 = form2.get();
        form3 = std::make_unique<TForm3>(form1.get());
        Form3 = form3.get();
        if (options.afterWindowsCreated)
            options.afterWindowsCreated();

        splash->hide(); // waits out the rest of the splash's time
    }

    Form1->show();
    if (options.afterMainWindowShown)
        QTimer::singleShot(0, &app, options.afterMainWindowShown);
    const int code = app.exec();
    // A help window opened meanwhile goes with the program.
    Platform::helpViewer().close();

    Form3 = nullptr;
    Form2 = nullptr;
    Form1 = nullptr;
    return code;
}

int RunGuarded(const std::function<int()>& program)
{
    try {
        return program();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "%s: неизвестная ошибка\n", ProgramName().toLocal8Bit().constData());
    }
    return 1;
}

SessionEnvironment SessionEnvironment::current()
{
    return {qgetenv("QT_QPA_PLATFORM"), qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY")};
}

QByteArray ChoosePlatform(const SessionEnvironment& session)
{
    // With QT_QPA_PLATFORM unset, "wayland-0" and ":0" give "xcb;wayland"; "wayland-0" without a
    // DISPLAY gives an empty result.
    if (!session.qpaPlatform.isEmpty() || session.waylandDisplay.isEmpty() || session.display.isEmpty())
        return {};
    return QByteArrayLiteral("xcb;wayland");
}

PlatformArguments::PlatformArguments(int argc, char** argv, const QByteArray& platform)
{
    for (int i = 0; i < argc; ++i)
        arguments_.append(QByteArray(argv[i]));
    if (!platform.isEmpty())
        arguments_ << QByteArrayLiteral("-platform") << platform;
    // The non-const data() detaches each array, the literals included, so the pointers lead to
    // writable characters that arguments_ owns.
    for (QByteArray& argument : arguments_)
        pointers_.append(argument.data());
    // Counted without the closing null: one argument plus a platform gives argc_ 3 and four
    // pointers.
    argc_ = int(arguments_.size());
    // argv[argc] is a null pointer, as main() is given it.
    pointers_.append(nullptr);
}
