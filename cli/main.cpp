// vorpel-cli: the core of Vorpel from the command line.
#include <cstdio>
#include <string>
#include <vector>

#include "base/version.h"
#include "cli/cli_support.h"
#include "cli/commands.h"
#include "model/memory_budget.h"

namespace vorpel::cli {
namespace {

// The order here is the order in the help listing. The table holds addresses, which are fixed
// before any code runs, so it does not depend on when the other files' Command objects are
// initialised.
const Command* const kCommands[] = {&kInfoCommand,     &kTexturesCommand,   &kMeshCommand,
                                    &kCarrayCommand,   &kQdlCommand,        &kRenderCommand,
                                    &kFeaturesCommand, &kConformanceCommand};

// The caller picks the stream: stdout when help was asked for, stderr when the command is missing,
// which keeps piped output free of usage text.
void printToolHelp(std::FILE* out) {
    std::fprintf(out, "usage: %s COMMAND [ARGUMENTS]\n       %s --version\n\nCommands:\n",
                 kToolName, kToolName);
    for (const Command* command : kCommands) {
        // Names are padded to nine columns: "mesh" gets five blanks plus the separator. A longer
        // name is not cut but pushes its summary to the right.
        std::fprintf(out, "  %-9s %s\n", command->name, command->summary);
    }
    // The three %s take the tool name once and the variable name twice, in that order. A literal
    // percent sign added to this text must be doubled.
    std::fprintf(out,
                 "\n%s COMMAND --help shows the arguments of a command; put -- before\n"
                 "a FILE whose name starts with '-'.\n"
                 "Exit codes: 0 done, 1 wrong usage, 2 an input file does not read or\n"
                 "exceeds the memory budget, 3 an output cannot be written,\n"
                 "4 no usable OpenGL (render).\n"
                 "\n"
                 "Memory budget: before a mesh stack is evaluated or a texture library\n"
                 "generated, what it will hold is computed from its parameters, and a\n"
                 "file that needs more than the budget is refused with both figures.\n"
                 "The budget is the memory available to the process (what the machine\n"
                 "reports, its cgroup's limit, its address-space limit) less a margin,\n"
                 "and at most %s when set: bytes, or a number with K, M or G\n"
                 "(%s=512M).\n",
                 kToolName, kMemoryLimitVariable, kMemoryLimitVariable);
}

// Compares the whole name, case included, and does not accept abbreviations. Returns nullptr for
// an unknown name, which both callers test before use.
const Command* findCommand(const std::string& name) {
    for (const Command* command : kCommands) {
        if (name == command->name) return command;
    }
    return nullptr;
}

int run(const std::vector<std::string>& args) {
    // Must come first, as args[0] does not exist in an empty list.
    if (args.empty()) {
        printToolHelp(stderr);
        return kExitUsage;
    }
    const std::string& first = args[0];
    if (first == "--version" || first == "-V") {
        std::printf("%s %s\n", kToolName, kVorpelVersion);
        return kExitOk;
    }
    if (first == "-h" || first == "--help" || first == "help") {
        // "help mesh" and "--help mesh" both print the mesh command's own text; words after the
        // second are ignored.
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
    // The command gets what follows its name: from mesh, a.qdo, --out, b.obj it sees the last
    // three.
    return command->run(std::vector<std::string>(args.begin() + 1, args.end()));
}

}  // namespace
}  // namespace vorpel::cli

int main(int argc, char** argv) {
    using namespace vorpel::cli;
    // Starts at argv + 1 to leave out the program name. The code is held rather than returned at
    // once, because the version and help paths in run() return kExitOk without flushing.
    const int code = run(std::vector<std::string>(argv + 1, argv + argc));
    // A listing cut short by a full disk or a closed pipe must not end in 0.
    if (code == kExitOk && !flushStandardOutput(nullptr)) return kExitCannotWrite;
    // A failing code is passed on without the flush above, so a usage error is not turned into
    // kExitCannotWrite.
    return code;
}
