// Linked into the test programs that CTest runs again with QUIZLOOM_SIMD set: before any test,
// the form named must be the one chosen, or, where this processor cannot run it, every test is
// skipped (and CTest reports the entry skipped); a name that is no form fails the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Simd.h"

namespace {

class ForcedSimdForm : public ::testing::Environment {
public:
    void SetUp() override {
        const char* forced = std::getenv("QUIZLOOM_SIMD");
        if (!forced) return;
        const std::optional<Simd::Form> form = Simd::Named(forced);
        ASSERT_TRUE(form.has_value()) << "QUIZLOOM_SIMD=" << forced << " names no form";
        if (*form > Simd::Best()) GTEST_SKIP() << "this processor cannot run the forced form " << forced;
        ASSERT_EQ(Simd::Chosen(), *form) << "QUIZLOOM_SIMD=" << forced;
    }
};

[[maybe_unused]] ::testing::Environment* const registered = ::testing::AddGlobalTestEnvironment(new ForcedSimdForm);

}  // namespace
