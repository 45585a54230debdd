// The convolution band for processors with AVX-512 BW and VL, compiled with
// -mavx512f -mavx512bw -mavx512vl (see CMakeLists.txt); ConvolveWrapped calls
// it only where the processor has them.

#if defined(__x86_64__) || defined(__i386__)
#define CONVOLUTION_BAND_NAME convolveBandAvx512
#include "texture/convolution_band.h"
#endif
