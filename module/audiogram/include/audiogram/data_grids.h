#pragma once
#include "audiogram/flex_grid.h"

#include <array>
#include <cstdint>

// The audiogram being edited: the two ear grids, the sound-field grid and their header grids,
// the curve type selected per ear and the modified flag. One object, handed to every reader
// and writer of the audiogram.
namespace zam::audiogram {

// AudiogramEar: 0 right, 1 left.
inline constexpr int16_t kRightEar = 0;
inline constexpr int16_t kLeftEar = 1;

// AudiogramCurveType.
namespace curve {
inline constexpr int16_t AirHTL = 0;
inline constexpr int16_t AirUCL = 1;
inline constexpr int16_t BoneHTL = 2;
inline constexpr int16_t Aided = 3;
inline constexpr int16_t Unaided = 4;
inline constexpr int16_t Other = 5;
inline constexpr int16_t Count = 6;
} // namespace curve

// Columns of the ear grids.
namespace earcol {
inline constexpr int Frequency = 0;
inline constexpr int AcHtl = 1;
inline constexpr int AcMasking = 2;
inline constexpr int AcUcl = 3;
inline constexpr int BcHtl = 4;
inline constexpr int BcMasking = 5;
inline constexpr int Target = 6;
} // namespace earcol

// Design sizes of the grids in twips.
inline constexpr int32_t kEarGridDesignWidth = 7200;
inline constexpr int32_t kSoundFieldGridDesignWidth = 13200; // 1500 + 9 x 1300
inline constexpr int32_t kSoundFieldFrequencyColWidth = 1500;

// Design font colours of the header captions.
inline constexpr OleColor kWhite = 0x00FFFFFFu;           // QBColor 15
inline constexpr OleColor kDesktopColor = 0x80000001u;    // system colour 1

// Where a curve type of one ear lives.
struct CurveCell {
    FlexGridModel* grid = nullptr;
    int col = 0;
    int maskingCol = -1; // -1: the curve type has no masking column
};

class AudiogramDataGrids {
public:
    AudiogramDataGrids();

    FlexGridModel CrvGrid1;    // left ear
    FlexGridModel CrvGrid2;    // right ear
    FlexGridModel Grid3;       // sound field
    FlexGridModel CrvGridHdr1;
    FlexGridModel CrvGridHdr2;
    FlexGridModel GridHdr3;

    // The curve type selected per ear (index kRightEar, kLeftEar), 0 to 5.
    std::array<int16_t, 2> currentCurveType{};

    void setModifiedFlag() { modified_ = -1; }
    int16_t getModifiedFlag() const { return modified_; }
    // Only the window's load clears the flag; a save leaves it set.
    void clearModifiedFlag() { modified_ = 0; }

    // The data grid of an ear (CrvGrid2 right, CrvGrid1 left); any other ear raises 5.
    FlexGridModel& earGrid(int16_t ear);
    // The cell column of a curve type and ear; a type outside 0..5 or an ear outside 0..1
    // raises 5.
    CurveCell cellOf(int16_t curveType, int16_t ear);
    // Row of the 1-based frequency index n (1 to 13): FixedRows + n - 1; other n raise 9.
    int rowOfFrequencyIndex(int n) const;

    // Lays out all six grids (busy pointer meanwhile); reports "Audio_PrepareGrids_Error: ".
    void Audio_PrepareGrids();
    void prepareCurveGrids();
    void prepareSoundFieldGrid();

private:
    void prepareCurvePair(FlexGridModel& header, FlexGridModel& data);
    int16_t modified_ = 0;
};

// A cell's text as a level: the leading "*" of a no-response point stripped. False when the
// cell holds no point (empty, or a remainder that is not numeric).
bool parseLevelCell(const std::string& text, double& level, bool& noResponse);

} // namespace zam::audiogram
