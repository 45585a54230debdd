// The convolution band for every processor, with the build's own instruction
// set (SSE2 on x86-64).

#define CONVOLUTION_BAND_NAME convolveBandBaseline
#include "texture/convolution_band.h"
