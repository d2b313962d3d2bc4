// The one choice of compiled forms for the drawing layer and the encoder.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Simd.h"

using Simd::Form;

TEST(SimdForm, TheVariableNamesAFormUpToTheBest) {
    struct Case {
        const char* forced;
        // The best form is passed in, so the cases for every processor level run on whichever
        // machine hosts the test.
        Form best, chosen;
    };
    // A known name gives the lower of the named form and the best: "avx512" with best Avx2 gives
    // Avx2. Names must match exactly, so capitals or a trailing space make them unknown.
    const Case cases[] = {
        {nullptr, Form::Avx512, Form::Avx512},   {nullptr, Form::Baseline, Form::Baseline},
        {"baseline", Form::Avx512, Form::Baseline}, {"avx2", Form::Avx512, Form::Avx2},
        {"avx512", Form::Avx512, Form::Avx512},  {"avx512", Form::Avx2, Form::Avx2},
        {"avx2", Form::Baseline, Form::Baseline}, {"avx512", Form::Baseline, Form::Baseline},
        // not a form: the best
        {"", Form::Avx2, Form::Avx2},            {"AVX2", Form::Avx512, Form::Avx512},
        {"avx", Form::Avx512, Form::Avx512},     {"baseline ", Form::Avx2, Form::Avx2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Simd::Choose(c.forced, c.best), c.chosen) << (c.forced ? c.forced : "(unset)") << " on "
                                                            << static_cast<int>(c.best);
}

TEST(SimdForm, ThisProcessHasTheFormItsVariableChooses) {
    EXPECT_EQ(Simd::Chosen(), Simd::Choose(std::getenv("QUIZLOOM_SIMD"), Simd::Best()));
    // True for Avx512 as well: with that form chosen both queries hold, with Avx2 only this one.
    EXPECT_EQ(Simd::Avx2(), Simd::Chosen() != Form::Baseline);
    EXPECT_EQ(Simd::Avx512(), Simd::Chosen() == Form::Avx512);
}
