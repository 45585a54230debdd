#pragma once
// What every vorpel-cli command shares: exit codes, one-line error reports
// and the parsing of "--name VALUE" options.

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace vorpel::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitUsage = 1;        // wrong command line
inline constexpr int kExitUnreadable = 2;   // an input file that does not read
inline constexpr int kExitCannotWrite = 3;  // an output that cannot be written
inline constexpr int kExitNoGl = 4;         // render: no usable OpenGL driver

inline constexpr const char* kToolName = "vorpel-cli";

// Prints "vorpel-cli: <message>" (or "vorpel-cli <command>: ...") as one line
// on stderr. command may be null.
void reportError(const char* command, const std::string& message);
// Prints "vorpel-cli: warning: <message>" on stderr.
void reportWarning(const std::string& message);

struct Arguments {
    std::vector<std::string> positionals;
    std::map<std::string, std::string> options;  // "--out" -> value
    bool help = false;                           // -h or --help was given

    bool has(const std::string& option) const { return options.count(option) > 0; }
    std::string value(const std::string& option, const std::string& fallback = "") const;
};

// Splits args into positionals and the allowed options; every option takes a
// value, written "--name VALUE" or "--name=VALUE"; after "--" every argument
// is a positional (a file whose name starts with '-'). An unknown option, a missing
// value or a repeated option is reported as a usage error naming the command,
// and false is returned.
bool parseArguments(Arguments& parsed, const std::vector<std::string>& args,
                    std::initializer_list<const char*> allowedOptions, const char* command);

// Flushes standard output. Returns false after reporting (naming command,
// which may be null) when something printed could not be written: a full
// disk, a closed pipe or a closed stream is not a success.
bool flushStandardOutput(const char* command);

// Whether two paths name the same existing regular file, so that an output
// never overwrites an input the command is reading.
bool sameFile(const std::string& a, const std::string& b);

// Reports a usage error that points to the command's --help; returns kExitUsage.
int usageError(const char* command, const std::string& message);

// Lower-cased extension of path including the dot (".obj"), or empty.
std::string lowerExtension(const std::string& path);

}  // namespace vorpel::cli
