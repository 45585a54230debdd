// Shared main of the window tests: one QApplication for the whole program,
// with the modeler's GL surface format, as the real program sets it up.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <QApplication>
#include <cstring>

#include "ui/resources.h"
#include "ui/shared_colormap.h"
#include "ui/surface_format.h"

// Mesa's GL driver keeps a buffer of its one-time set-up for good and is
// unloaded when the application closes its display, before the exit-time leak
// check runs, which then cannot name it. Kept loaded, the check names it and
// its suppression of the driver applies.
static void keepGlDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    vorpel::useModelerSurfaceFormat();
    QApplication app(argc, argv);
    vorpel::initModelerResources();
    vorpel::useDefaultColormapForWindows(app);
    const int result = RUN_ALL_TESTS();
    keepGlDriverLoaded();
    return result;
}
