#include "Startup.h"
#include "TApplication.h"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    try {
        TApplication app(argc, argv);
        return Startup(app);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Квилтон: неизвестная ошибка\n");
    }
    return 1;
}
