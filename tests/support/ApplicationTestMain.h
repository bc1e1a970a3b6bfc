#pragma once

#include "TApplication.h"

#include <QTest>

// The main() of a test that runs under the program's own application object: its title and help
// file name, and its default error handler.
#define KVILTON_APPLICATION_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        TApplication app(argc, argv);                                                                        \
        TestObject test;                                                                                     \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
