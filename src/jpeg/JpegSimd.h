#pragma once
// Which compiled form of the encoder's hot loops runs. The AVX2 forms (with BMI2 and LZCNT) do
// the same integer and IEEE float operations in the same order as the baseline (SSE2) ones, lane
// by lane, so both write the same bytes; QUIZLOOM_SIMD=baseline forces the baseline forms, for
// checking exactly that (and QUIZLOOM_SIMD=avx2 the AVX2 forms on a processor with AVX-512).
namespace JpegSimd {

// True when the processor has AVX2, BMI2 and LZCNT and QUIZLOOM_SIMD is not "baseline"; decided
// once per process.
bool UseAvx2();
// True when UseAvx2 is and the processor also has AVX-512 (F, VL, BW, DQ), unless QUIZLOOM_SIMD
// is "avx2". The transform (its double products take one register each) and the colour
// conversion (sixteen pixels a step) have such forms.
bool UseAvx512();

}  // namespace JpegSimd

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(QUIZLOOM_JPEG_NO_CLONES)
#define QL_JPEG_HAVE_AVX2 1
#define QL_JPEG_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt")))
#define QL_JPEG_TARGET_AVX512 __attribute__((target("avx512f,avx512vl,avx512bw,avx512dq,avx2,bmi,bmi2,lzcnt")))
#endif
