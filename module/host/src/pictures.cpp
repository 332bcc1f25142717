#include "host/pictures.h"

#include "host/error_report.h"
#include "host/paths.h"
#include "host/settings.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>

namespace zam::host {

SymbolPictures symbolPictures;
std::array<int32_t, 13> audiometricFrequencies{};
std::array<int16_t, 10> recdFrequencies{};

namespace {

namespace fs = std::filesystem;

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The name in `dir` equal to `name` but for case, or empty.
std::string matchIn(const fs::path& dir, const std::string& name) {
    std::error_code ec;
    if (fs::exists(dir / name, ec)) return name;
    const std::string want = lower(name);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (lower(it->path().filename().string()) == want) return it->path().filename().string();
    return {};
}

// The pictures folder, resolved once, with its files by lower-case name.
class PictureFolder {
public:
    PictureFolder() : folder_(findPathIgnoringCase(programFolder() + "pictures/")) {
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            files_.emplace(lower(name), name);
        }
    }
    std::string operator()(const std::string& file) const {
        const auto it = files_.find(lower(file));
        return folder_ + (it == files_.end() ? file : it->second);
    }

private:
    std::string folder_; // ends in "/"
    std::map<std::string, std::string> files_;
};

void setStandardSet(SymbolPictures& p, const PictureFolder& f) {
    p.acRight = f("OSymbol.bmp");
    p.acLeft = f("XSymbol.bmp");
    p.bcRight = f("kucuktur.bmp");
    p.bcLeft = f("buyuktur.bmp");
    p.uclRight = f("UpperLimitSym.GIF");
    p.uclLeft = f("UpperLimitSym.GIF");
    p.acNoResponseRight = f("NOhtlAR.bmp");
    p.bcNoResponseRight = f("NOhtlBR.bmp");
    p.acNoResponseLeft = f("NOhtlAL.bmp");
    p.bcNoResponseLeft = f("NOhtlBL.bmp");
    p.acMaskedNoResponseRight = f("NOMskAR.bmp");
    p.bcMaskedNoResponseRight = f("NOMskBR.bmp");
    p.acMaskedNoResponseLeft = f("NOMskAL.bmp");
    p.bcMaskedNoResponseLeft = f("NOMskBL.bmp");
    p.uclNoResponseLeft = f("NoRspUpperLimitSym.bmp");
    p.uclNoResponseRight = f("NoRspUpperLimitSym.bmp");
}

void setBritishSet(SymbolPictures& p, const PictureFolder& f) {
    p.acRight = f("British_AC_R.bmp");
    p.acLeft = f("British_AC_L.bmp");
    p.acMaskedRight = f("British_AC_R.bmp");
    p.acMaskedLeft = f("British_AC_L.bmp");
    p.bcRight = f("British_BC_R.bmp");
    p.bcLeft = f("British_BC_L.bmp");
    p.bcMaskedRight = f("British_BC_R.bmp");
    p.bcMaskedLeft = f("British_BC_L.bmp");
    p.uclRight = f("British_UL_R.bmp");
    p.uclLeft = f("British_UL_L.bmp");
    p.acNoResponseRight = f("British_NoRspAirR.bmp");
    p.bcNoResponseRight = f("British_BC_NoRspR.bmp");
    p.acNoResponseLeft = f("British_NoRspAirL.bmp");
    p.bcNoResponseLeft = f("British_BC_NoRspL.bmp");
    p.acMaskedNoResponseRight = f("British_NoRspAirMaskR.bmp");
    p.bcMaskedNoResponseRight = f("British_NoRspBoneMaskR.bmp");
    p.acMaskedNoResponseLeft = f("British_NoRspAirMaskL.bmp");
    p.bcMaskedNoResponseLeft = f("British_NoRspBoneMaskL.bmp");
    p.uclNoResponseLeft = f("British_ULNoRspL.bmp");
    p.uclNoResponseRight = f("British_ULNoRspR.bmp");
}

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

std::string findPathIgnoringCase(const std::string& path) {
    std::string given = path;
    std::replace(given.begin(), given.end(), '\\', '/');
    std::error_code ec;
    if (fs::exists(given, ec)) return given;
    const bool trailing = !given.empty() && given.back() == '/';
    const fs::path p(given);
    fs::path resolved = p.root_path();
    for (const auto& part : p.relative_path()) {
        const std::string name = part.string();
        if (name.empty()) continue;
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
        const PictureFolder f;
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
        // Until the symbol standard is read: these entries of the standard set.
        p.uclRight = p.uclLeft = f("U.gif");
        p.noResponse = f("NoResp.bmp");
        p.bcRight = f("kucuktur.bmp");
        p.bcLeft = f("buyuktur.bmp");
        p.acNoResponseRight = f("NOhtlAR.bmp");
        p.bcNoResponseRight = f("NOhtlBR.bmp");
        p.acNoResponseLeft = f("NOhtlAL.bmp");
        p.bcNoResponseLeft = f("NOhtlBL.bmp");
        p.acMaskedNoResponseRight = f("NOMskAR.bmp");
        p.bcMaskedNoResponseRight = f("NOMskBR.bmp");
        p.acMaskedNoResponseLeft = f("NOMskAL.bmp");
        p.bcMaskedNoResponseLeft = f("NOMskBL.bmp");
        p.genericNoResponseRight = f("NoRespGenericR.bmp");
        p.genericNoResponseLeft = f("NoRespGenericL.bmp");
        p.speechogramRight = f("SpeechogramRIGHTsym.bmp");
        p.speechogramLeft = f("SpeechogramLEFTsym.bmp");
        p.speechogramUnaided = f("SpeechogramUNAIDEDsym.bmp");
        p.speechogramBinaural = f("SpeechogramBINsym.bmp");
    } catch (...) {
        showErrorMessage("ProjectLOAD_ERR: ", false, 0);
    }
    GetBaudRates();
    SetGlobalVariables();
}

void changeAudiometricSymbols(const AudiometricSettings& settings) {
    try {
        const PictureFolder f;
        if (settings.symbolStandard == 1) setStandardSet(symbolPictures, f);
        else setBritishSet(symbolPictures, f);
        setSharedEntries(symbolPictures, f);
    } catch (...) {
        showErrorMessage("changeAudiometricSymbols_ERR: ", false, 0);
    }
}

void SetGlobalVariables() {
    audiometricFrequencies = {125, 250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000, 12000, 16000};
    recdFrequencies = {250, 500, 750, 1000, 1500, 2000, 3000, 4000, 6000, 8000};
}

} // namespace zam::host
