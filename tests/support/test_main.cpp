// Test entry point: one QApplication on the offscreen platform for every test program.
#include <gtest/gtest.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // A deck built by a test is never handed to a presentation program.
    if (!std::getenv("QUIZLOOM_VIEWER")) setenv("QUIZLOOM_VIEWER", "none", 1);
    // The tests read the program's English texts, here and in the programs they start, whatever
    // language the desktop running them speaks; a run for another locale sets its own.
    if (!std::getenv("QUIZLOOM_TEST_LOCALE")) {
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName("Quizloom");
    // A run meant for another locale (QUIZLOOM_TEST_LOCALE) proves nothing if it is not in it.
    if (const char* wanted = std::getenv("QUIZLOOM_TEST_LOCALE")) {
        const char* in = std::setlocale(LC_CTYPE, nullptr);
        if (!in || std::strcmp(in, wanted) != 0) {
            std::fprintf(stderr, "the tests should run in the locale %s, not %s\n", wanted, in ? in : "(none)");
            return 1;
        }
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
