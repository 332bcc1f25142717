#pragma once
#include <array>
#include <cstdint>
#include <string>

// The coupler portion of an RECD kept between uses of the RECD window: "coupler.dat" in the
// program folder, eleven little-endian single-precision numbers (the ten coupler values from
// 250 to 8000 Hz, then the source level) and nothing else.
namespace zam::realear {

inline constexpr const char* kCouplerFileName = "coupler.dat";
inline constexpr int kCouplerItems = 11;
inline constexpr int kCouplerFileBytes = kCouplerItems * 4;

// The texts of the RECD window's coupler row and its source level box.
struct CouplerRow {
    std::array<std::string, 10> values;
    std::string level = "70";
};

// The program folder's coupler file.
std::string couplerFilePath();

// Fills the row and, for a level of 1 or more, the level box from the file; true when it held
// values. A missing file is created empty. A file that is cut short (1 to 43 bytes) or whose
// items are not finite or do not fit (a value outside -327.68 to 327.67, a level outside 16
// bits) fills nothing and shows "ReadFromFile_ERR: " naming the file and the fault.
bool ReadFromFile(CouplerRow& row, const std::string& path = couplerFilePath());

// Writes the row and the level to the file, whole or not at all: the values are converted and
// checked first, then written to a new file beside it that replaces the old one. True on
// success; otherwise "SaveToFile_ERR: " shows and the old file stays as it was. On an MQ2
// (machineType 0) it reminds the professional to redo the coupler measurement.
bool SaveToFile(const CouplerRow& row, int16_t machineType, const std::string& path = couplerFilePath());

} // namespace zam::realear
