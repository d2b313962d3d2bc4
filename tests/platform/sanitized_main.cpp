// Entry point of the sanitizer build of the drawing-layer tests (the layer needs no Qt).
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
