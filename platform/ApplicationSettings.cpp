/*
 * Finds the settings by casting the running application object, so that object must exist before
 * the first call.
 */
#include "ApplicationSettings.h"

#include <QCoreApplication>

const ApplicationSettings& ApplicationSettings::current()
{
    const auto* settings = dynamic_cast<const ApplicationSettings*>(QCoreApplication::instance());
    if (!settings)
        qFatal("The application object carries no title and help file name");
    return *settings;
}
