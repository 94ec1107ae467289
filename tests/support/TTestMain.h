#pragma once

#include "TEngineEnvironment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTest>

// QTEST_MAIN with the engine environment prepared first, as the program's main() does.
#define TARVELION_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        PrepareEngineEnvironment();                                                                \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

// The same without a GUI, for the tests of the data layer: no window, no display.
#define TARVELION_TEST_GUILESS_MAIN(TestObject)                                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        PrepareEngineEnvironment();                                                                \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
