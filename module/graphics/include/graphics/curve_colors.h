#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zam::graphics {

// The settings section of a colour kind: 17 right ear, 18 left ear, and the others.
std::string curveColorSection(int16_t kind);
// The default colour text of key "Curve<index>" of a kind.
std::string defaultCurveColorText(int16_t kind, int index);

// `count` colours (&H00BBGGRR) read from the kind's section of the settings file: a missing or
// empty key, or a negative value, takes the default; a text that does not convert gives 0.
// Reports "LoadCurveColors_ERR: " on a failure and returns what it has.
std::vector<int32_t> LoadCurveColors(int16_t count, int16_t kind);

} // namespace zam::graphics
