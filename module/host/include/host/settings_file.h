#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// Every read and write of the settings file goes through readINIValue and writeINIValue. The
// file holds texts only; the callers give and take values of their own types.
namespace zam::host {

// A value handed to or returned from the settings access: Empty (no value), a text, a
// Boolean, or a number (Integer, Long, Single, Double).
using IniValue = std::variant<std::monostate, std::string, bool, int16_t, int32_t, float, double>;

// The longest value a read returns.
inline constexpr size_t kMaxIniValueLength = 254;

// The value of `key` in `section` as a trimmed text (at most 254 characters); when nothing
// comes back (missing key without default, or an empty stored value) `def` itself. A missing
// key with a default yields the default's text form. Any failure yields the empty text.
IniValue readINIValue(const std::string& iniFile, const std::string& section, const std::string& key,
                      const IniValue& def = {});

// The values of the keys stem + "0" .. stem + (count - 1) of one section, each as
// readINIValue gives it with `def`, found in one pass over the section: for runs of numbered
// keys, which one read per key would look up one by one.
std::vector<IniValue> readNumberedINIValues(const std::string& iniFile, const std::string& section,
                                            std::string_view stem, size_t count, const IniValue& def = {});

// Stores the value's text form; true only when the file on disk holds it.
bool writeINIValue(const std::string& iniFile, const std::string& section, const std::string& key,
                   const IniValue& value);

// Conversions of what a read returns, with the run time's rules; a text that does not convert
// raises Type mismatch (13), a number out of range Overflow (6).
bool isEmptyValue(const IniValue& v); // Empty or the empty text
std::string iniText(const IniValue& v); // the text form; Empty gives ""
bool iniBool(const IniValue& v);
int16_t iniInteger(const IniValue& v);
int32_t iniLong(const IniValue& v);
uint8_t iniByte(const IniValue& v);
float iniSingle(const IniValue& v);
double iniDouble(const IniValue& v);

// Several keys of one section written in one replacement of the file, in the given order,
// each as writeINIValue would write it; true only when all of them reached the disk.
bool writeINIValues(const std::string& iniFile, const std::string& section,
                    const std::vector<std::pair<std::string, IniValue>>& entries);

// The keys of several sections written in one replacement of the file, in the given order;
// true only when all of them reached the disk.
using IniSection = std::pair<std::string, std::vector<std::pair<std::string, IniValue>>>;
bool writeINISections(const std::string& iniFile, const std::vector<IniSection>& sections);

} // namespace zam::host
