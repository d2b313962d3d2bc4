#pragma once
// Which compiled form of the hot loops runs, one choice for the drawing layer and the encoder
// alike. Every form does the same integer and IEEE float operations in the same order, lane by
// lane, so all write the same pixels and bytes; QUIZLOOM_SIMD (baseline, avx2 or avx512) forces
// a form, for checking exactly that, but never one the processor cannot run.
#include <optional>
#include <string_view>

namespace Simd {

enum class Form { Baseline, Avx2, Avx512 };  // each runs where the one before it does

// The form a value of QUIZLOOM_SIMD names; nothing for any other text.
std::optional<Form> Named(std::string_view name);
// The form taken when `forced` (may be null) is the value of QUIZLOOM_SIMD on a processor whose
// best form is `best`: the one named, but not above the best; the best when none is named.
Form Choose(const char* forced, Form best);

// The best form this processor runs: AVX2 needs AVX2, BMI1, BMI2 and LZCNT; AVX-512 needs F,
// VL, BW and DQ besides. Baseline where there are no such forms (other processors, compilers).
Form Best();
// The form of this process, decided once: Choose(QUIZLOOM_SIMD, Best()).
Form Chosen();

inline bool Avx2() { return Chosen() >= Form::Avx2; }
inline bool Avx512() { return Chosen() == Form::Avx512; }

}  // namespace Simd

// The attributes that compile a function in the AVX2 or the AVX-512 form.
#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__)
#define QL_SIMD_X86 1
#define QL_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt")))
#define QL_TARGET_AVX512 __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx2,bmi,bmi2,lzcnt")))
#endif
