// The convolution band for processors with AVX2, compiled with -mavx2 (see
// CMakeLists.txt); ConvolveWrapped calls it only where the processor has it.

#if defined(__x86_64__) || defined(__i386__)
#define CONVOLUTION_BAND_NAME convolveBandAvx2
#include "texture/convolution_band.h"
#endif
