#pragma once
// The per-user settings of one test: XDG_CONFIG_HOME points at a fresh folder of its own while
// the object lives, so that nothing a test chooses reaches the person's own settings or another
// test's.
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

class UserConfigFolder {
public:
    UserConfigFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quizloom-config-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
        ::setenv("XDG_CONFIG_HOME", path_.c_str(), 1);
        ::setenv("QUIZLOOM_TEST_CONFIG_FOLDER", path_.c_str(), 1);
    }
    ~UserConfigFolder() {
        if (saved_) ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
        ::unsetenv("QUIZLOOM_TEST_CONFIG_FOLDER");
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    UserConfigFolder(const UserConfigFolder&) = delete;
    UserConfigFolder& operator=(const UserConfigFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path SettingsFile() const { return path_ / "Quizloom" / "Quizloom.conf"; }

private:
    std::filesystem::path path_;
    std::optional<std::string> saved_;
};
