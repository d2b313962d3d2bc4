#pragma once
// Running the command-line tools from a test as a user's shell would: words quoted, no standard
// input, the standard output and error stream kept apart.
#include <filesystem>
#include <string>
#include <vector>

struct ToolRun {
    int status = -1;  // the exit status; -1 when the tool did not exit (a signal)
    std::string out, err;
};

// One shell word holding s as it is.
std::string ShellQuote(const std::string& s);

// Runs a shell command line.
ToolRun RunShell(const std::string& command);
// Runs a shell command line on a pseudo-terminal of its own (util-linux script), as a person at a
// terminal would: out is what the terminal showed, both streams together.
ToolRun RunOnTerminal(const std::string& command);

// What a shell command line writes to its standard output.
std::string ShellText(const std::string& command);

// Runs program with args, in cwd when one is given; shellPrefix runs before it in the same shell
// (limits, environment).
ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::filesystem::path& cwd = {}, const std::string& shellPrefix = "");

// The lines of a tool's output, without their line ends.
std::vector<std::string> Lines(const std::string& text);
