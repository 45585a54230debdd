#pragma once
// The program's compiled-in resources (res/vorpel.qrc): toolbar strips and
// the About picture.

namespace vorpel {

// Registers the resources ":/toolbar_standard.png" (192 x 32, 6 buttons),
// ":/toolbar_operations.png" (320 x 32, 10 buttons) and ":/about.png".
// The resources live in a static library, so main() and the window tests call
// this once before they load any of them; later calls do nothing more.
void initModelerResources();

}  // namespace vorpel
