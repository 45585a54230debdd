// Shared main of the window tests: one QApplication for the whole program,
// with the modeler's GL surface format, as the real program sets it up.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/surface_format.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
