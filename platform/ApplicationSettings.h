#pragma once

#include <QString>

// What the application object carries for the windows: the title and the help file name that
// start-up sets. The application object (TApplication, in app/) implements it; the windows, which
// app/ is built on and so cannot see it, reach it here.
class ApplicationSettings
{
public:
    virtual QString title() const = 0;
    virtual QString helpFile() const = 0;

    // The running application object's settings. Ends the program when the application object
    // is not one that carries them: a window that needs them runs under the program's own.
    static const ApplicationSettings& current();

protected:
    ~ApplicationSettings() = default;
};
