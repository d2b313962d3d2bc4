/*
 * Runs command lines through the shell and collects their output and exit status. RunTool builds a
 * quoted command and hands it to RunShell, which reads stdout from a pipe and stderr from a
 * temporary file. RunOnTerminal gives the command a pseudo-terminal instead. Input is /dev/null,
 * so nothing waits for the keyboard.
 */
#include "ToolRun.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// A single quote closes the string, adds an escaped quote and opens it again: a'b becomes
// 'a'\''b'.
std::string ShellQuote(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

ToolRun RunShell(const std::string& command) {
    char errName[] = "/tmp/quizloom-tool-err-XXXXXX";
    const int fd = ::mkstemp(errName);
    if (fd >= 0) ::close(fd);
    ToolRun r;
    FILE* p = ::popen((command + " 2>" + ShellQuote(errName) + " </dev/null").c_str(), "r");
    if (!p) {
        ::unlink(errName);
        r.err = "the shell could not be started";
        return r;
    }
    char buf[4096];
    // Read to the end before pclose, so a long output cannot block the command on a full pipe.
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int rc = ::pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    std::ifstream in(errName, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    ::unlink(errName);
    return r;
}

ToolRun RunOnTerminal(const std::string& command) {
    ToolRun r;
    // The -e option passes on the command's exit status. Both output streams go to the one
    // terminal, so err stays empty here.
    FILE* p = ::popen(("script -qec " + ShellQuote(command) + " /dev/null </dev/null").c_str(), "r");
    if (!p) {
        r.err = "the shell could not be started";
        return r;
    }
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
    const int rc = ::pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}

std::string ShellText(const std::string& command) { return RunShell(command).out; }

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& cwd,
                const std::string& shellPrefix) {
    // With &&, a failed cd keeps the tool from running in the wrong folder.
    std::string command = cwd.empty() ? std::string() : "cd " + ShellQuote(cwd.string()) + " && ";
    // The prefix is left unquoted so the shell interprets it, for example as variable assignments.
    command += shellPrefix + " " + ShellQuote(program);
    for (const std::string& a : args) command += " " + ShellQuote(a);
    return RunShell(command);
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}
