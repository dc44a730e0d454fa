// Runs the view tests inside a QApplication, on the offscreen platform and with a
// runtime directory of the build's unless the environment names others.
#include <gtest/gtest.h>

#include <QApplication>

#include "look/look.h"

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", NORMODOC_TEST_RUNTIME_DIR);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    normodoc::applyApplicationLook(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
