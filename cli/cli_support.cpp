/*
 * Splits a command line into positionals and options, and gives the commands one form for their
 * messages and for checks on files and output. parseArguments reports a bad command line itself,
 * through usageError and reportError, so a caller that gets false only has to return kExitUsage.
 * flushStandardOutput belongs after the last write to stdout, since it also finds failures of
 * earlier writes.
 */
#include "cli/cli_support.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace vorpel::cli {

void reportError(const char* command, const std::string& message) {
    if (command) {
        std::fprintf(stderr, "%s %s: %s\n", kToolName, command, message.c_str());
    } else {
        std::fprintf(stderr, "%s: %s\n", kToolName, message.c_str());
    }
}

void reportWarning(const std::string& message) {
    std::fprintf(stderr, "%s: warning: %s\n", kToolName, message.c_str());
}

std::string Arguments::value(const std::string& option, const std::string& fallback) const {
    const auto found = options.find(option);
    return found == options.end() ? fallback : found->second;
}

bool flushStandardOutput(const char* command) {
    // Cleared first so that an errno left by an unrelated call is not printed as the cause. When
    // an earlier write failed and fflush has nothing left to write, errno can stay 0 and the
    // message names no cause.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return true;
    const int cause = errno;
    reportError(command, std::string("cannot write to standard output") +
                             (cause != 0 ? std::string(": ") + std::strerror(cause) : ""));
    return false;
}

bool sameFile(const std::string& a, const std::string& b) {
    // Devices and pipes (/dev/stdin and /dev/stdout on one terminal) may be
    // one node and still be a fine input and output.
    std::error_code code;
    // The error_code overloads return false instead of throwing, so an output path that does not
    // exist yet counts as a different file.
    return std::filesystem::is_regular_file(a, code) && std::filesystem::equivalent(a, b, code) &&
           !code;
}

int usageError(const char* command, const std::string& message) {
    reportError(command, message + " (see " + kToolName + " " + command + " --help)");
    return kExitUsage;
}

bool parseArguments(Arguments& parsed, const std::vector<std::string>& args,
                    std::initializer_list<const char*> allowedOptions, const char* command) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded) {
            parsed.positionals.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            parsed.help = true;
            continue;
        }
        if (arg.size() < 2 || arg[0] != '-') {
            parsed.positionals.push_back(arg);
            continue;
        }
        // Only the first '=' splits: "--out=a=b" gives the name "--out" and the value "a=b".
        // Without one, find returns npos and substr takes the whole argument.
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (std::none_of(allowedOptions.begin(), allowedOptions.end(),
                         [&](const char* allowed) { return name == allowed; })) {
            usageError(command, "unknown option " + name);
            return false;
        }
        std::string optionValue;
        if (equals != std::string::npos) {
            optionValue = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is the value even if it starts with '-'; ++i keeps the loop from
            // reading it again.
            optionValue = args[++i];
        } else {
            usageError(command, name + " needs a value");
            return false;
        }
        if (!parsed.options.emplace(name, optionValue).second) {
            usageError(command, name + " is given twice");
            return false;
        }
    }
    return true;
}

std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values other than EOF, so each char is passed as unsigned
    // char.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

}  // namespace vorpel::cli
