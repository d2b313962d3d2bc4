#pragma once
// The command line of Quizloom's tools, read with Qt's parser: a value after its option as the
// next argument or after "=" (--count 10, --count=10), -- to end the options, and --help (-h) and
// --version beside each tool's own options. Wrong arguments are told in one line, the same way in
// every tool, which then exits 2.
#include <optional>
#include <string>
#include <vector>

namespace CommandLine {

// One option of a tool: its name without the dashes, and whether it takes a value (else it is a
// switch, which refuses one).
struct Option {
    std::string name;
    bool takesValue = false;
};

class Arguments {
public:
    // Reads args (the program's name left out) as Qt's parser does, for these options and --help,
    // -h and --version.
    Arguments(const std::vector<std::string>& args, const std::vector<Option>& options);

    bool Help() const { return help_; }
    bool Version() const { return version_; }
    // What is wrong with the options, as the message of the error line; empty when nothing is.
    // The first argument that is wrong is named: an unknown option, an option without its value,
    // a switch given a value.
    const std::string& Error() const { return error_; }

    bool Has(const std::string& name) const;
    // Every value of an option, in the order given.
    std::vector<std::string> Values(const std::string& name) const;
    // The value given last; nothing when the option is not given.
    std::optional<std::string> Last(const std::string& name) const;
    // The arguments that are no option nor an option's value, in order (all after --).
    const std::vector<std::string>& Positional() const { return positional_; }

private:
    struct Given {
        bool set = false;
        std::vector<std::string> values;
    };
    std::vector<Option> options_;
    std::vector<Given> given_;
    std::vector<std::string> positional_;
    std::string error_;
    bool help_ = false, version_ = false;
    const Given* Find(const std::string& name) const;
};

// The message for an argument no option and no command wants.
std::string UnexpectedArgument(const std::string& argument);

// The error line of wrong arguments, "PROGRAM: MESSAGE", and the hint to --help below it, on the
// error stream. Returns the exit status that goes with them, 2.
int WrongArguments(const std::string& program, const std::string& message);

}  // namespace CommandLine
