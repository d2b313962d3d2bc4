/*
 * Picks the vector form once per process from what the processor supports, optionally lowered by
 * an environment variable.
 */
#include "platform/Simd.h"

#include <algorithm>
#include <cstdlib>

namespace Simd {

std::optional<Form> Named(std::string_view name) {
    if (name == "baseline") return Form::Baseline;
    if (name == "avx2") return Form::Avx2;
    if (name == "avx512") return Form::Avx512;
    return std::nullopt;
}

Form Choose(const char* forced, Form best) {
    const std::optional<Form> named = forced ? Named(forced) : std::nullopt;
    // min relies on Form being ordered from least to most demanding: "avx512" on an Avx2 machine
    // gives Avx2, "baseline" gives Baseline, and unknown text gives best.
    return named ? std::min(*named, best) : best;
}

Form Best() {
#if defined(QL_SIMD_X86)
    static const Form best = [] {
        __builtin_cpu_init();
        const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
                          __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("lzcnt");
        const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
                            __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
        // AVX-512 counts only on top of the full AVX2 set, which keeps each form's requirements
        // including the previous one's.
        return !avx2 ? Form::Baseline : avx512 ? Form::Avx512 : Form::Avx2;
    }();
    return best;
#else
    return Form::Baseline;
#endif
}

Form Chosen() {
    // The static fixes the answer at the first call; changing the variable later has no effect.
    static const Form chosen = Choose(std::getenv("QUIZLOOM_SIMD"), Best());
    return chosen;
}

}  // namespace Simd
