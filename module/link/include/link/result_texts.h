#pragma once
#include <cstdint>
#include <string>

// The texts under which the module shows link results and instrument kinds.
namespace zam::link {

// The message of a serial link result code: "" for 0, the driver's generic error text for any
// code without a text of its own.
std::string commErrorText(int32_t code);

// The display name of an identified instrument kind; "Unknown" for any other code.
std::string modelNameFromMachineType(int16_t type);

} // namespace zam::link
