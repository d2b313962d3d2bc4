#include "platform/qt/CommandLine.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace CommandLine {
namespace {

// Each byte as one character and back: names and texts in any encoding (file names that are no
// UTF-8 too) come through byte for byte; the parser itself only looks at dashes, "=" and the
// options' names, which are ASCII.
QString Chars(const std::string& bytes) { return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())); }
std::string Bytes(const QString& chars) { return chars.toLatin1().toStdString(); }

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The first argument Qt's parser refused, walking them as it does: "--name" or "--name=value",
// the next argument being the value of an option that takes one, a single dash with letters
// being short switches (-h), everything after "--" an argument.
std::string FirstWrong(const std::vector<std::string>& args, const std::vector<Option>& options) {
    auto find = [&](const std::string& name) -> const Option* {
        const auto it = std::find_if(options.begin(), options.end(), [&](const Option& o) { return o.name == name; });
        return it == options.end() ? nullptr : &*it;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break;
        if (arg.rfind("--", 0) == 0) {
            const std::size_t eq = arg.find('=');
            const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            const Option* option = find(name);
            if (!option) return "unknown option " + Quoted("--" + name);
            if (option->takesValue && eq == std::string::npos && ++i == args.size()) return "--" + name + " needs a value";
            if (!option->takesValue && eq != std::string::npos) return "--" + name + " takes no value";
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Short switches only (-h); anything else is named whole, as the user wrote it.
            const std::size_t eq = arg.find('=');
            const std::string letters = arg.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
            const bool known = !letters.empty() && std::all_of(letters.begin(), letters.end(), [&](char c) {
                const Option* o = find(std::string(1, c));
                return o && !o->takesValue;
            });
            if (!known) return "unknown option " + Quoted(arg.substr(0, eq));
            if (eq != std::string::npos) return "-" + letters.substr(letters.size() - 1) + " takes no value";
        }
    }
    return {};
}

}  // namespace

Arguments::Arguments(const std::vector<std::string>& args, const std::vector<Option>& options) : options_(options) {
    options_.push_back({"help"});
    options_.push_back({"h"});
    options_.push_back({"version"});
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    for (const Option& o : options) {
        QCommandLineOption option(Chars(o.name));
        if (o.takesValue) option.setValueName(QStringLiteral("value"));
        parser.addOption(option);
    }
    // Qt's own help and version options are not used: they add --help-all and print Qt's texts.
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    parser.addOption(QCommandLineOption(QStringLiteral("version")));
    QStringList all{QStringLiteral("program")};
    for (const std::string& a : args) all << Chars(a);
    const bool parsed = parser.parse(all);
    help_ = parser.isSet(QStringLiteral("help"));
    version_ = parser.isSet(QStringLiteral("version"));
    for (const Option& o : options) {
        Given g;
        g.set = parser.isSet(Chars(o.name));
        for (const QString& v : parser.values(Chars(o.name))) g.values.push_back(Bytes(v));
        given_.push_back(std::move(g));
    }
    for (const QString& p : parser.positionalArguments()) positional_.push_back(Bytes(p));
    if (!parsed) {
        error_ = FirstWrong(args, options_);
        if (error_.empty()) error_ = Bytes(parser.errorText());
    }
    options_.resize(options.size());
}

const Arguments::Given* Arguments::Find(const std::string& name) const {
    for (std::size_t i = 0; i < options_.size(); ++i)
        if (options_[i].name == name) return &given_[i];
    return nullptr;
}

bool Arguments::Has(const std::string& name) const {
    const Given* g = Find(name);
    return g && g->set;
}

std::vector<std::string> Arguments::Values(const std::string& name) const {
    const Given* g = Find(name);
    return g ? g->values : std::vector<std::string>();
}

std::optional<std::string> Arguments::Last(const std::string& name) const {
    const Given* g = Find(name);
    if (!g || g->values.empty()) return std::nullopt;
    return g->values.back();
}

std::string UnexpectedArgument(const std::string& argument) { return "unexpected argument " + Quoted(argument); }

int WrongArguments(const std::string& program, const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry %s --help.\n", program.c_str(), message.c_str(), program.c_str());
    return 2;
}

}  // namespace CommandLine
