#pragma once
#include <string>

// Where the module's files lie and how it names itself; set once at start-up by
// setModulePaths and read everywhere else.
namespace zam::host {

extern std::string helpFilePath;      // <program folder>/Help/KORVA_Audiometer_Module.chm
extern std::string picturesPath;      // <program folder>/Pictures/
extern std::string iniFilePath;       // <program folder>/KorvaNoahLinkREG_Std.ini
extern std::string moduleVersionText; // shown by the About window
extern std::string moduleTitle;       // caption of the error reports

inline constexpr const char* kIniFileName = "KorvaNoahLinkREG_Std.ini";
inline constexpr const char* kHelpFileName = "KORVA_Audiometer_Module.chm";
inline constexpr const char* kModuleTitle = "KORVA NOAH Audiometer Module";
// Caption of the message boxes that name no caption of their own.
inline constexpr const char* kApplicationTitle = "KORVA Audiometer Module";
inline constexpr const char* kModuleVersionText = "KORVA NOAH Audiometer Module ver: 2.20  (Created: Mar 27, 2013) ";

// The program folder (ZAM_HOME when set, else the executable's folder), ending in "/".
std::string programFolder();

// Sets the paths above from the program folder, and the title and version text.
void setModulePaths();

// Makes the program folder when it does not exist, as a first start makes the settings file
// in it; Path/File access error (75) naming the folder when it cannot be made.
void makeProgramFolder();

} // namespace zam::host
