#pragma once

namespace vorpel {

// Makes every GL surface of the process a compatibility-profile context with
// RGBA 8 bits a channel, a depth buffer of at least 16 bits and double
// buffering. Must run before the QApplication is constructed.
void useModelerSurfaceFormat();

}  // namespace vorpel
