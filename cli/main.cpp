// vorpel-cli: the core of Vorpel from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_support.h"
#include "cli/commands.h"

namespace vorpel::cli {
namespace {

const Command* const kCommands[] = {&kInfoCommand, &kTexturesCommand, &kMeshCommand,
                                    &kCarrayCommand, &kQdlCommand, &kRenderCommand};

void printToolHelp(std::FILE* out) {
    std::fprintf(out, "usage: %s COMMAND [ARGUMENTS]\n\nCommands:\n", kToolName);
    for (const Command* command : kCommands) {
        std::fprintf(out, "  %-9s %s\n", command->name, command->summary);
    }
    std::fprintf(out,
                 "\n%s COMMAND --help shows the arguments of a command; put -- before\n"
                 "a FILE whose name starts with '-'.\n"
                 "Exit codes: 0 done, 1 wrong usage, 2 an input file does not read,\n"
                 "3 an output cannot be written, 4 no usable OpenGL (render).\n",
                 kToolName);
}

const Command* findCommand(const std::string& name) {
    for (const Command* command : kCommands) {
        if (name == command->name) return command;
    }
    return nullptr;
}

int run(const std::vector<std::string>& args) {
    if (args.empty()) {
        printToolHelp(stderr);
        return kExitUsage;
    }
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        if (args.size() > 1) {
            const Command* command = findCommand(args[1]);
            if (!command) {
                reportError(nullptr,
                            "unknown command '" + args[1] + "' (see " + kToolName + " --help)");
                return kExitUsage;
            }
            std::fputs(command->help, stdout);
            return kExitOk;
        }
        printToolHelp(stdout);
        return kExitOk;
    }
    const Command* command = findCommand(first);
    if (!command) {
        reportError(nullptr, "unknown command '" + first + "' (see " + kToolName + " --help)");
        return kExitUsage;
    }
    return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace vorpel::cli

int main(int argc, char** argv) {
    using namespace vorpel::cli;
    const int code = run(std::vector<std::string>(argv + 1, argv + argc));
    // A listing cut short by a full disk or a closed pipe must not end in 0.
    if (code == kExitOk && !flushStandardOutput(nullptr)) return kExitCannotWrite;
    return code;
}
