/*
 * Keeps the module's shared paths and titles, all built on the program folder. The strings stay
 * empty until setModulePaths fills them, and an error box shown earlier has no title.
 */
#include "host/noah_refs.h"
#include "host/paths.h"

#include "runtime/files.h"

#include <filesystem>

#include "host/helpers.h"
#include "runtime/app_path.h"

namespace zam::host {

std::string helpFilePath;
std::string picturesPath;
std::string iniFilePath;
std::string moduleVersionText;
std::string moduleTitle;

NoahSessionState noahSession;

std::string programFolder() {
    std::string folder = runtime::appPathText();
    addTrailingBackslash(folder);
    return folder;
}

void makeProgramFolder() {
    const std::string folder = programFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // The outcome of the creation is not checked; what counts is that a folder is there
    // afterwards.
    if (!std::filesystem::is_directory(folder, ec)) runtime::raisePathFileAccessError(folder);
}

void setModulePaths() {
    const std::string folder = programFolder();
    helpFilePath = folder + "Help/" + kHelpFileName;
    picturesPath = folder + "Pictures/";
    iniFilePath = folder + kIniFileName;
    moduleVersionText = kModuleVersionText;
    moduleTitle = kModuleTitle;
}

} // namespace zam::host
