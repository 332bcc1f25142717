/*
 * Finds the picture files and fills symbolPictures with their full paths, matching names without
 * regard to case. ProjectLOAD lists the folder once, sets the start-up pictures and then the
 * frequency tables. changeAudiometricSymbols later replaces the symbol entries according to the
 * settings, and firstMissingSymbolPicture checks that the needed files exist; both reuse the
 * start's listing if there is one.
 */
#include "host/pictures.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"

#include <algorithm>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

namespace zam::host {

SymbolPictures symbolPictures;
// The numbers in the toolbar file names, such as "ImageList2_24.png"; they are not contiguous, and
// each one is also the index into toolbarImages.
const std::array<int32_t, 19> kToolbarImageIndexes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 24, 25, 26, 27, 32, 33};
std::array<int32_t, 13> audiometricFrequencies{};
std::array<int16_t, 10> recdFrequencies{};

namespace {

namespace fs = std::filesystem;

// File names are matched without regard to ASCII case.
std::string lower(std::string s) {
    // Only A to Z change. Other bytes stay as they are, so accented letters must match exactly.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The name in `dir` equal to `name` but for case, or empty.
std::string matchIn(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    // An exact name wins and saves reading the directory.
    if (fs::exists(dir / name, ec)) return name;
    const std::string want = lower(name);
    std::string found;
    if (DIR* d = ::opendir(dir.c_str())) {
        // If several entries differ only in case, the first one the directory returns is taken.
        while (const dirent* e = ::readdir(d)) {
            std::string entry(e->d_name);
            if (entry != "." && entry != ".." && lower(entry) == want) {
                found = std::move(entry);
                break;
            }
        }
        ::closedir(d);
    }
    return found;
}

// The pictures folder, resolved once, with its files by lower-case name.
class PictureFolder {
public:
    // A folder that cannot be opened leaves both tables empty: paths are then built from the names
    // as asked for, and holdsFile answers false.
    PictureFolder() : folder_(findPathIgnoringCase(programFolder() + "pictures/")) {
        // The plain listing: only the names are wanted, not a path object per entry.
        if (DIR* dir = ::opendir(folder_.c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                std::string name(e->d_name);
                if (name == "." || name == "..") continue;
                // The listing says what most entries are; a link or an unknown kind is asked.
                std::error_code ec;
                // The error code overload keeps a broken link from throwing; such an entry simply
                // does not count as a plain file.
                const bool file = e->d_type == DT_REG ||
                                  ((e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) && fs::is_regular_file(folder_ + name, ec));
                if (file) regular_.insert(lower(name));
                std::string key = lower(name);
                // emplace keeps the first of two names that differ only in case. Folders are
                // entered here too, but not in regular_, which is why holdsFile does not use this
                // map.
                files_.emplace(std::move(key), std::move(name));
            }
            ::closedir(dir);
        }
    }
    std::string operator()(const std::string& file) const {
        // A file that is not listed still gets a path, with the name as given, so a missing
        // picture raises no error here.
        const auto it = files_.find(lower(file));
        return folder_ + (it == files_.end() ? file : it->second);
    }
    // Whether the folder holds `file` (in any case) as a plain file.
    bool holdsFile(const std::string& file) const { return regular_.count(lower(file)) != 0; }

private:
    std::string folder_; // ends in "/"
    std::unordered_map<std::string, std::string> files_;
    std::unordered_set<std::string> regular_; // lower-case names of the plain files
};

// The start's listing of the folder: ProjectLOAD makes it, and the symbol change that reading
// the settings makes looks its names up there instead of listing the folder again.
std::shared_ptr<const PictureFolder> startFolder;

std::shared_ptr<const PictureFolder> pictureFolder() {
    // Shared ownership keeps the listing alive for a caller even if ProjectLOAD replaces it
    // meanwhile. Files added to the folder after the start are not seen through it; without a
    // start listing, the folder is read afresh.
    if (startFolder) return startFolder;
    return std::make_shared<const PictureFolder>();
}

// The entries that depend on the symbol standard: the standard set's file, the British set's
// file, and whether the start-up sets the standard file
// before the standard is known.
struct SymbolEntry {
    // A pointer to member, so that one loop can set any of the path fields through the table.
    std::string SymbolPictures::*entry;
    const char* standard;
    const char* british;
    bool atLoad;
};
using P = SymbolPictures;
// One row per field. The British set uses the same file for masked and unmasked thresholds, as
// with "British_AC_R.bmp", where the standard set has two different ones.
constexpr SymbolEntry kSymbolSets[] = {
    {&P::acRight, "OSymbol.bmp", "British_AC_R.bmp", false},
    {&P::acLeft, "XSymbol.bmp", "British_AC_L.bmp", false},
    {&P::acMaskedRight, "ucgen.bmp", "British_AC_R.bmp", false},
    {&P::acMaskedLeft, "kare.bmp", "British_AC_L.bmp", false},
    {&P::bcRight, "kucuktur.bmp", "British_BC_R.bmp", true},
    {&P::bcLeft, "buyuktur.bmp", "British_BC_L.bmp", true},
    {&P::bcMaskedRight, "AyirR.bmp", "British_BC_R.bmp", false},
    {&P::bcMaskedLeft, "AyirL.bmp", "British_BC_L.bmp", false},
    {&P::uclRight, "UpperLimitSym.GIF", "British_UL_R.bmp", false},
    {&P::uclLeft, "UpperLimitSym.GIF", "British_UL_L.bmp", false},
    {&P::acNoResponseRight, "NOhtlAR.bmp", "British_NoRspAirR.bmp", true},
    {&P::bcNoResponseRight, "NOhtlBR.bmp", "British_BC_NoRspR.bmp", true},
    {&P::acNoResponseLeft, "NOhtlAL.bmp", "British_NoRspAirL.bmp", true},
    {&P::bcNoResponseLeft, "NOhtlBL.bmp", "British_BC_NoRspL.bmp", true},
    {&P::acMaskedNoResponseRight, "NOMskAR.bmp", "British_NoRspAirMaskR.bmp", true},
    {&P::bcMaskedNoResponseRight, "NOMskBR.bmp", "British_NoRspBoneMaskR.bmp", true},
    {&P::acMaskedNoResponseLeft, "NOMskAL.bmp", "British_NoRspAirMaskL.bmp", true},
    {&P::bcMaskedNoResponseLeft, "NOMskBL.bmp", "British_NoRspBoneMaskL.bmp", true},
    {&P::uclNoResponseLeft, "NoRspUpperLimitSym.bmp", "British_ULNoRspL.bmp", false},
    {&P::uclNoResponseRight, "NoRspUpperLimitSym.bmp", "British_ULNoRspR.bmp", false},
};

// These files are the same under both symbol standards, so they have no row in kSymbolSets.
void setSharedEntries(SymbolPictures& p, const PictureFolder& f) {
    p.genericNoResponseRight = f("NoRespGenericR.bmp");
    p.genericNoResponseLeft = f("NoRespGenericL.bmp");
    p.noResponse = f("NOResp.bmp");
    p.speakerNoResponseRight = p.speakerNoResponseLeft = f("SpeakerOutputNoResp.bmp");
    p.aidedNoResponseRight = p.aidedNoResponseLeft = f("AidedNoResponse.bmp");
    p.speechogramRight = f("SpeechogramRIGHTsym.bmp");
    p.speechogramLeft = f("SpeechogramLEFTsym.bmp");
    p.speechogramUnaided = f("SpeechogramUNAIDEDsym.bmp");
    p.speechogramBinaural = f("SpeechogramBINsym.bmp");
}

} // namespace

// Resolves the path one part at a time, taking each part's real spelling from the directory found
// so far. "/data/PICTURES/" becomes "/data/Pictures/" if that is the name on disk. If some part
// has no match, the given path comes back with its backslashes turned into slashes.
std::string findPathIgnoringCase(const std::string& path) {
    std::string given = path;
    std::replace(given.begin(), given.end(), '\\', '/');
    std::error_code ec;
    if (fs::exists(given, ec)) return given;
    // Joining the parts loses a closing slash, so it is noted here and put back at the end;
    // PictureFolder appends file names directly and depends on it.
    const bool trailing = !given.empty() && given.back() == '/';
    const fs::path p(given);
    fs::path resolved = p.root_path();
    for (const auto& part : p.relative_path()) {
        const std::string name = part.string();
        if (name.empty()) continue;
        // A relative path starts with nothing resolved, so its first part is looked up in the
        // current directory.
        const std::string match = matchIn(resolved.empty() ? fs::path(".") : resolved, name);
        if (match.empty()) return given;
        resolved /= match;
    }
    std::string out = resolved.string();
    if (trailing && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

void ProjectLOAD() {
    try {
        // Dropped before the new listing is made, so that if making it fails no old listing stays
        // in use.
        startFolder.reset();
        startFolder = std::make_shared<const PictureFolder>();
        const PictureFolder& f = *startFolder;
        auto& p = symbolPictures;
        p.aidedRight = f("AidedR.bmp");
        p.aidedLeft = f("AidedL.bmp");
        p.speakerRight = p.speakerLeft = f("SpeakerOutputSym.bmp");
        p.otherRight = f("otherR.bmp");
        p.otherLeft = f("otherL.bmp");
        p.targetLeft = f("TargetL.bmp");
        p.targetRight = f("TargetR.bmp");
        p.crossCursor = f("H_CROSS.cur");
        p.greenLight = f("greenlight.bmp");
        p.greenLightGray = f("greenlight-gray.bmp");
        p.stimulusRedIn = f("stimulus_red_in.bmp");
        p.stimulusRed = f("stimulus_red.bmp");
        p.stimulusBlueIn = f("stimulus_blue_in.bmp");
        p.stimulusBlue = f("stimulus_blue.bmp");
        p.reverseRedIn = f("reverse_red_in.bmp");
        p.reverseRed = f("reverse_red.bmp");
        p.reverseBlueIn = f("reverse_blue_in.bmp");
        p.reverseBlue = f("reverse_blue.bmp");
        for (const int32_t i : kToolbarImageIndexes) p.toolbarImages[i] = f("ImageList2_" + std::to_string(i) + ".png");
        // Until the symbol standard is read: some of the standard set's entries.
        for (const auto& e : kSymbolSets)
            if (e.atLoad) p.*e.entry = f(e.standard);
        // The rows for these two fields are not marked atLoad, so "U.gif" stands until
        // changeAudiometricSymbols sets the chosen standard's file.
        p.uclRight = p.uclLeft = f("U.gif");
        p.noResponse = f("NoResp.bmp");
        p.genericNoResponseRight = f("NoRespGenericR.bmp");
        p.genericNoResponseLeft = f("NoRespGenericL.bmp");
        p.speechogramRight = f("SpeechogramRIGHTsym.bmp");
        p.speechogramLeft = f("SpeechogramLEFTsym.bmp");
        p.speechogramUnaided = f("SpeechogramUNAIDEDsym.bmp");
        p.speechogramBinaural = f("SpeechogramBINsym.bmp");
    } catch (...) {
        showErrorMessage("ProjectLOAD_ERR: ", false, 0);
    }
    // Outside the try block, so these steps still run after a picture error has been reported.
    GetBaudRates();
    SetGlobalVariables();
}

void changeAudiometricSymbols(const AudiometricSettings& settings) {
    try {
        const auto folder = pictureFolder();
        const PictureFolder& f = *folder;
        // Only the value 1 selects the standard set; every other value gives the British one.
        const bool standard = settings.symbolStandard == 1;
        for (const auto& e : kSymbolSets) {
            const char* file = standard ? e.standard : e.british;
            symbolPictures.*e.entry = f(file);
        }
        // Also replaces the start-up value of noResponse, whose name is spelt "NoResp.bmp" there
        // and "NOResp.bmp" here; the lookup ignores case.
        setSharedEntries(symbolPictures, f);
    } catch (...) {
        showErrorMessage("changeAudiometricSymbols_ERR: ", false, 0);
    }
}

// Checks both symbol sets whatever the settings say, so that switching the standard later finds
// its files. Pictures such as the targets, lights and toolbar images are not in the list.
std::optional<std::string> firstMissingSymbolPicture() {
    std::vector<const char*> files;
    for (const auto& e : kSymbolSets) {
        files.push_back(e.standard);
        files.push_back(e.british);
    }
    for (const char* f : {"NoRespGenericR.bmp", "NoRespGenericL.bmp", "NOResp.bmp", "SpeakerOutputNoResp.bmp",
                          "AidedNoResponse.bmp", "SpeechogramRIGHTsym.bmp", "SpeechogramLEFTsym.bmp",
                          "SpeechogramUNAIDEDsym.bmp", "SpeechogramBINsym.bmp", "AidedR.bmp", "AidedL.bmp",
                          "SpeakerOutputSym.bmp", "otherR.bmp", "otherL.bmp", "U.gif"})
        files.push_back(f);
    // The start's listing answers for every name (one look at the folder, not a stat each).
    const auto folder = pictureFolder();
    // The table's rows come first, with the standard file before the British one, so the name
    // returned is the first gap in that order.
    for (const char* f : files)
        if (!folder->holdsFile(f)) return std::string(f);
    return std::nullopt;
}

void SetGlobalVariables() {
    // The same thirteen values, in the same order, as the table in getFrequencyIndex, so its
    // result fits as an index here. The second list leaves out 125, 12000 and 16000, so its
    // positions differ: 1000 is at 4 above but at 3 below.
    audiometricFrequencies = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
    recdFrequencies = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
}

} // namespace zam::host
