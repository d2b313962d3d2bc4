/*
 * Finds the configured address of the question store, tells a server's address from a file path,
 * and prepares addresses for messages. ConfiguredAsWritten picks the first source that gives a
 * text, and Configured passes it through Problem before handing it out. IsServer is the gate for
 * the rest: a text it turns down is taken as a path, so Problem has nothing to say of it and
 * Masked returns it unchanged. Server addresses are parsed by libpq through Reading, whose result
 * HoldsPasswordWithin follows into nested database names.
 */
#include "store/StoreAddress.h"

#include <QSettings>
#include <QString>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

#include "platform/Paths.h"
#include "store/LibPq.h"
#include "platform/Tr.h"

namespace StoreAddress {

namespace {

constexpr const char* kStars = "********";

bool IsUrl(const std::string& address) {
    return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

// libpq's own reading of an address: its options, or why it cannot read it.
class Reading {
public:
    explicit Reading(const std::string& address) {
        char* error = nullptr;
        // PQconninfoParse fills in only what the text itself gives, with no defaults and nothing
        // from the environment, so a password in PGPASSWORD does not count as one in the address.
        options_ = Pq().PQconninfoParse(address.c_str(), &error);
        if (!options_) {
            error_ = error ? error : "out of memory";
            while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
        }
        if (error) Pq().PQfreemem(error);
    }
    ~Reading() {
        if (options_) Pq().PQconninfoFree(options_);
    }
    // The destructor frees options_; a copy would free the same array twice.
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    bool Read() const { return options_ != nullptr; }
    const std::string& Error() const { return error_; }
    // The value given for a keyword; empty when none.
    std::string Value(const char* keyword) const {
        // libpq ends the array with an entry whose keyword is null. After a failed reading
        // options_ is null, so the loop does not run and the value is empty.
        for (const PQconninfoOption* o = options_; o && o->keyword; ++o)
            if (std::strcmp(o->keyword, keyword) == 0 && o->val) return o->val;
        return {};
    }
    const PQconninfoOption* Options() const { return options_; }

private:
    PQconninfoOption* options_ = nullptr;
    std::string error_;
};

// libpq's keywords, as it lists them for an empty connection string.
const std::set<std::string>& Keywords() {
    // Built once, at the first call. If the lambda throws, the static stays unset and the next
    // call tries again.
    static const std::set<std::string> keywords = [] {
        std::set<std::string> k;
        Reading all("");
        for (const PQconninfoOption* o = all.Options(); o && o->keyword; ++o) k.insert(o->keyword);
        return k;
    }();
    return keywords;
}

// A database name may itself be an address (libpq expands it): its password counts too.
bool HoldsPasswordWithin(const std::string& address, int depth) {
    // Depth 0 is the address itself, 1 and 2 are addresses nested in database names; the limit
    // bounds the recursion. An ordinary name such as quizloom fails IsServer and ends it with
    // false.
    if (depth > 2 || !IsServer(address)) return false;
    const Reading reading(address);
    if (!reading.Read()) return false;
    if (!reading.Value("password").empty()) return true;
    return HoldsPasswordWithin(reading.Value("dbname"), depth + 1);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // A % counts only with two hex digits after it: %77 gives 7 * 16 + 7 = 119, the letter w,
        // while %zz is kept as it stands.
        if (s[i] == '%' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 && HexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// "scheme://[user[:password]@]hosts" with the password starred; the position after the hosts.
std::string MaskedAuthority(const std::string& url, std::size_t& end) {
    const std::size_t start = url.find("://") + 3;
    end = url.find_first_of("/?", start);
    if (end == std::string::npos) end = url.size();
    std::string authority = url.substr(start, end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos) {
        const std::size_t colon = authority.find(':');
        if (colon < at) authority = authority.substr(0, colon + 1) + kStars + authority.substr(at);
    }
    return url.substr(0, start) + authority;
}

// The URL as written, with the password of its user part and of its query starred (whether that
// was all is for SurelyMasked to say).
std::string MaskedUrl(const std::string& url) {
    std::size_t end = 0;
    std::string out = MaskedAuthority(url, end);
    const std::size_t query = url.find('?', end);
    if (query == std::string::npos) return out + url.substr(end);
    out += url.substr(end, query + 1 - end);
    for (std::size_t at = query + 1; at <= url.size();) {
        std::size_t amp = url.find('&', at);
        if (amp == std::string::npos) amp = url.size();
        const std::string param = url.substr(at, amp - at);
        const std::size_t eq = param.find('=');
        // The name is compared decoded, since libpq decodes it too, but written back as it stood:
        // pass%77ord=x becomes pass%77ord=********.
        out += PercentDecoded(param.substr(0, eq)) == "password" ? param.substr(0, eq) + "=" + kStars : param;
        if (amp < url.size()) out += '&';
        at = amp + 1;
    }
    return out;
}

// A value for the key=value form.
std::string Quoted(const std::string& value) {
    // An empty value needs the quotes to be seen as a value at all. Inside them a quote or
    // backslash gets a backslash before it: it's becomes 'it\'s'.
    const bool plain = !value.empty() && value.find_first_of(" \t\n'\\") == std::string::npos;
    if (plain) return value;
    std::string q = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') q += '\\';
        q += c;
    }
    return q + "'";
}

// What libpq read, in its key=value form, the password starred.
std::string Rebuilt(const Reading& reading) {
    std::string out;
    for (const PQconninfoOption* o = reading.Options(); o && o->keyword; ++o) {
        if (!o->val || !*o->val) continue;
        std::string value = o->val;
        // A database name may be an address of its own, so it goes through Masked, which can come
        // back here: the name password=x ends up as dbname=password=********.
        if (std::strcmp(o->keyword, "password") == 0) value = kStars;
        else if (std::strcmp(o->keyword, "dbname") == 0) value = Masked(value);
        out += (out.empty() ? "" : " ") + std::string(o->keyword) + "=" + Quoted(value);
    }
    return out;
}

// Surely starred: libpq reads the masked form, and no password in it but the stars.
bool SurelyMasked(const std::string& masked) {
    if (masked.empty()) return false;
    const Reading reading(masked);
    if (!reading.Read()) return false;
    const std::string password = reading.Value("password");
    return (password.empty() || password == kStars) && !HoldsPasswordWithin(reading.Value("dbname"), 1);
}

}  // namespace

std::filesystem::path SettingsFileIn(const std::filesystem::path& folder) { return folder / "Quizloom.ini"; }

std::filesystem::path SettingsFile() { return SettingsFileIn(Paths::ProgramFolder()); }

bool IsServer(const std::string& address) {
    if (IsUrl(address)) return true;
    // The key=value form: a keyword of libpq's, then "=".
    std::size_t i = 0;
    while (i < address.size() && std::isspace(static_cast<unsigned char>(address[i]))) ++i;
    const std::size_t word = i;
    while (i < address.size() && (std::isalnum(static_cast<unsigned char>(address[i])) || address[i] == '_')) ++i;
    const std::string keyword = address.substr(word, i - word);
    while (i < address.size() && std::isspace(static_cast<unsigned char>(address[i]))) ++i;
    // host = db passes with its spaces; /data/bank.db has no leading word and C:\bank.db no =
    // after it. notes=1.db gets as far as the lookup and fails there, as notes is no keyword.
    if (keyword.empty() || i >= address.size() || address[i] != '=') return false;
    try {
        return Keywords().count(keyword) > 0;
    } catch (const std::exception&) {
        return false;  // without libpq no server is reachable anyway: the opening says why
    }
}

bool HoldsPassword(const std::string& address) {
    try {
        return HoldsPasswordWithin(address, 0);
    } catch (const std::exception&) {
        return false;
    }
}

std::string Problem(const std::string& address) {
    if (!IsServer(address)) return {};
    try {
        const Reading reading(address);
        if (!reading.Read()) return Tr("StoreAddress", "The store address cannot be read: %1.")(reading.Error());
    } catch (const std::exception& e) {
        return e.what();
    }
    // Asked only after the reading succeeded, because HoldsPassword also gives false for an
    // address libpq cannot read.
    if (HoldsPassword(address))
        return Tr("StoreAddress", "The store address holds a password. Put the password in ~/.pgpass instead.");
    return {};
}

std::string Masked(const std::string& address) {
    if (!IsServer(address)) return address;
    try {
        const Reading reading(address);
        if (!reading.Read()) {
            // Only what cannot hold a password: the URL's scheme and hosts without the user's.
            if (!IsUrl(address)) return Tr("StoreAddress", "(a connection string libpq cannot read)");
            std::size_t end = 0;
            std::string shown = MaskedAuthority(address, end);
            if (end < address.size()) shown += "/...";
            return shown;
        }
        if (!HoldsPasswordWithin(address, 0)) return address;
        if (IsUrl(address)) {
            const std::string masked = MaskedUrl(address);
            if (SurelyMasked(masked)) return masked;
        }
        return Rebuilt(reading);
    } catch (const std::exception&) {
        return Tr("StoreAddress", "(a server address)");
    }
}

std::string ConfiguredAsWritten() {
    std::string address;
    // An empty variable counts as unset, and so does an address left empty in the settings file:
    // either way the search goes on to the next source.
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
    return address;
}

std::string Configured() {
    const std::string address = ConfiguredAsWritten();
    if (const std::string problem = Problem(address); !problem.empty()) throw std::runtime_error(problem);
    return address;
}

}  // namespace StoreAddress
