/*
 * Builds a directory prefix from the working directory, reporting failure through an error code
 * instead of an exception.
 */
#include "render/preview_settings.h"

#include <filesystem>
#include <system_error>

namespace vorpel {

std::string StartupDirectory() {
    std::error_code error;
    std::string directory = std::filesystem::current_path(error).string();
    if (error || directory.empty()) {
        return "./";
    }
    // The root directory already ends in a slash, so "/" stays "/".
    if (directory.back() != '/') {
        directory += '/';
    }
    return directory;
}

}  // namespace vorpel
