#pragma once
#include <cstdint>

namespace zam::audiogram {

// Numbers of the data grids as activeDataGrid holds them (0 before the first press).
namespace datagrid {
inline constexpr int16_t None = 0;
inline constexpr int16_t CrvGrid1 = 1;
inline constexpr int16_t CrvGrid2 = 2;
inline constexpr int16_t Grid3 = 3;
} // namespace datagrid

} // namespace zam::audiogram
