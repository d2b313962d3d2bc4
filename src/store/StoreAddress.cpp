#include "store/StoreAddress.h"

#include <QSettings>
#include <QString>
#include <cstdlib>
#include <stdexcept>

#include "platform/Paths.h"

namespace StoreAddress {

std::filesystem::path SettingsFileIn(const std::filesystem::path& folder) { return folder / "Quizloom.ini"; }

std::filesystem::path SettingsFile() { return SettingsFileIn(Paths::ProgramFolder()); }

bool IsServer(const std::string& address) {
    return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

bool HoldsPassword(const std::string& address) {
    if (!IsServer(address)) return false;
    if (address.find("password=") != std::string::npos) return true;
    // postgresql://user:secret@host/...: a colon in the part before '@' of the authority.
    const std::size_t start = address.find("://") + 3;
    const std::size_t end = address.find_first_of("/?", start);
    const std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = authority.rfind('@');
    return at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos;
}

std::string Configured() {
    std::string address;
    if (const char* env = std::getenv("QUIZLOOM_STORE"); env && *env) {
        address = env;
    } else {
        std::error_code ec;
        if (std::filesystem::is_regular_file(SettingsFile(), ec)) {
            QSettings settings(QString::fromStdString(SettingsFile().string()), QSettings::IniFormat);
            address = settings.value("store/address").toString().trimmed().toStdString();
        }
    }
    if (address.empty()) return Paths::StoreFile().string();
    if (HoldsPassword(address))
        throw std::runtime_error("The store address holds a password. Put the password in ~/.pgpass instead.");
    return address;
}

}  // namespace StoreAddress
