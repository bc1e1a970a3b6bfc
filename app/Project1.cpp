/*
 * Runs the program, construction of the application object included, under RunGuarded's catch.
 */
#include "MemoryUse.h"
#include "Startup.h"
#include "TApplication.h"

int main(int argc, char** argv)
{
    GiveLargeBlocksBack();
    return RunGuarded([&] {
        TApplication app(argc, argv);
        return Startup(app);
    });
}
