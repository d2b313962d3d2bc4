// Test entry point: one QApplication on the offscreen platform for every test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A deck built by a test is never handed to a presentation program.
    if (!std::getenv("QUIZLOOM_VIEWER")) setenv("QUIZLOOM_VIEWER", "none", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quizloom");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
