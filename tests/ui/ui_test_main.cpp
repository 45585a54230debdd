// Shared main of the window tests: one QApplication for the whole program,
// with the modeler's GL surface format, as the real program sets it up.
#include <gtest/gtest.h>

#include <QApplication>

#include "ui/resources.h"
#include "ui/surface_format.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    vorpel::initModelerResources();
    return RUN_ALL_TESTS();
}
