/*
 * Runs everything inside RunGuarded, so an exception while the application object is built also
 * gives exit code 1.
 */
#include "MemoryUse.h"
#include "Startup.h"
#include "TApplication.h"

int main(int argc, char** argv)
{
    GiveLargeBlocksBack();
    return RunGuarded([&] {
        PlatformArguments arguments(argc, argv, ChoosePlatform(SessionEnvironment::current()));
        TApplication app(arguments.argc(), arguments.argv());
        return Startup(app);
    });
}
