// The choice between the AVX2 and the baseline forms of the hot loops.
#include "jpeg/JpegSimd.h"

#include <cstdlib>
#include <cstring>

namespace JpegSimd {

bool UseAvx2() {
#if defined(QL_JPEG_HAVE_AVX2)
    // Evaluated on the first call only, so changing QUIZLOOM_SIMD later has no effect.
    static const bool use = [] {
        const char* v = std::getenv("QUIZLOOM_SIMD");
        if (v && std::strcmp(v, "baseline") == 0) return false;
        // Fills the processor data that __builtin_cpu_supports reads, in case this runs during
        // static initialisation.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("lzcnt");
    }();
    return use;
#else
    return false;
#endif
}

bool UseAvx512() {
#if defined(QL_JPEG_HAVE_AVX2)
    static const bool use = [] {
        // Asking UseAvx2 first lets "baseline" switch off AVX-512 too, and gets __builtin_cpu_init
        // run before the tests below.
        if (!UseAvx2()) return false;
        const char* v = std::getenv("QUIZLOOM_SIMD");
        if (v && std::strcmp(v, "avx2") == 0) return false;
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
               __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
    }();
    return use;
#else
    return false;
#endif
}

}  // namespace JpegSimd
