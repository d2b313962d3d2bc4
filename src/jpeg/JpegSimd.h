#pragma once
// Which compiled form of the encoder's hot loops runs. The AVX2 forms (with BMI2 and LZCNT) do
// the same integer and IEEE float operations in the same order as the baseline (SSE2) ones, lane
// by lane, so both write the same bytes; QUIZLOOM_SIMD=baseline forces the baseline forms, for
// checking exactly that.
namespace JpegSimd {

// True when the processor has AVX2, BMI2 and LZCNT and QUIZLOOM_SIMD is not "baseline"; decided
// once per process.
bool UseAvx2();

}  // namespace JpegSimd

#if defined(__GNUC__) && defined(__x86_64__) && !defined(__clang__) && !defined(QUIZLOOM_JPEG_NO_CLONES)
#define QL_JPEG_HAVE_AVX2 1
#define QL_JPEG_TARGET_AVX2 __attribute__((target("avx2,bmi,bmi2,lzcnt")))
#endif
