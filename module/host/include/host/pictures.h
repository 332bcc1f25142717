#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace zam::host {

struct AudiometricSettings;

// Paths of the pictures that the drawing, panel and report code loads, by role.
struct SymbolPictures {
    // Depend on the symbol standard.
    std::string acRight, acLeft, acMaskedRight, acMaskedLeft;
    std::string bcRight, bcLeft, bcMaskedRight, bcMaskedLeft;
    std::string uclRight, uclLeft;
    std::string acNoResponseRight, bcNoResponseRight, acNoResponseLeft, bcNoResponseLeft;
    std::string acMaskedNoResponseRight, bcMaskedNoResponseRight, acMaskedNoResponseLeft, bcMaskedNoResponseLeft;
    std::string uclNoResponseLeft, uclNoResponseRight;
    // The same in both sets.
    std::string genericNoResponseRight, genericNoResponseLeft, noResponse;
    std::string speakerNoResponseRight, speakerNoResponseLeft, aidedNoResponseRight, aidedNoResponseLeft;
    std::string speechogramRight, speechogramLeft, speechogramUnaided, speechogramBinaural;
    // Set at start-up only.
    std::string aidedRight, aidedLeft, speakerRight, speakerLeft, otherRight, otherLeft, targetLeft, targetRight;
    std::string crossCursor, greenLight, greenLightGray;
    std::string stimulusRedIn, stimulusRed, stimulusBlueIn, stimulusBlue;
    std::string reverseRedIn, reverseRed, reverseBlueIn, reverseBlue;
    // The toolbar's image list (`ImageList2`) by index: picture i is "ImageList2_<i>.png".
    std::map<int32_t, std::string> toolbarImages;
};
// The indexes of the toolbar's image list that the pictures folder holds.
extern const std::array<int32_t, 19> kToolbarImageIndexes;
extern SymbolPictures symbolPictures;

// The audiogram frequencies (the rows of the audiogram data grids) and the RECD frequencies.
extern std::array<int32_t, 13> audiometricFrequencies;

// The first file of the symbol pictures (both symbol sets and the shared ones) that the
// pictures folder lacks, none when every one is there.
std::optional<std::string> firstMissingSymbolPicture();
extern std::array<int16_t, 10> recdFrequencies;

// Fills the start-up picture entries, the baud tables (GetBaudRates) and the frequency tables.
void ProjectLOAD();
// Sets the symbol entries of the settings' symbol standard (1 standard, else British).
void changeAudiometricSymbols(const AudiometricSettings& settings);
void SetGlobalVariables();

// `path` with "\" taken as "/" and each part matched without regard to case against what is
// on disk; the path as given (with "/") when nothing matches.
std::string findPathIgnoringCase(const std::string& path);

} // namespace zam::host
