#pragma once
// The commands of vorpel-cli. Each takes the arguments after its name, prints
// its --help text on request and returns the process exit code.

#include <string>
#include <vector>

namespace vorpel::cli {

struct Command {
    const char* name;
    const char* summary;  // one line for the tool's --help
    const char* help;     // the command's --help text
    int (*run)(const std::vector<std::string>& args);
};

extern const Command kInfoCommand;
extern const Command kTexturesCommand;
extern const Command kMeshCommand;
extern const Command kCarrayCommand;
extern const Command kQdlCommand;
extern const Command kRenderCommand;
extern const Command kFeaturesCommand;
extern const Command kConformanceCommand;

}  // namespace vorpel::cli
