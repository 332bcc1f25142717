#pragma once
#include "runtime/error.h"

#include <cstdint>
#include <string>
#include <string_view>

// The run time's file numbers: 1 to 511, each naming one open file of the process.
namespace zam::runtime {

namespace err {
inline constexpr int32_t BadFileNameOrNumber = 52;
inline constexpr int32_t FileAlreadyOpen = 55;
inline constexpr int32_t DeviceIOError = 57;
inline constexpr int32_t TooManyFiles = 67;
inline constexpr int32_t PathFileAccessError = 75;
} // namespace err

inline constexpr int32_t kMaxFileNumber = 511;

// The lowest free number; Too many files (67) when all are taken.
int32_t freeFile();
// Opens the file for writing in byte mode at its start, creating it readable by its owner
// only; the path's last part is never followed when it is a link.
void openForBinaryOutput(int32_t number, const std::string& path);
// Gives an open descriptor a number; the table closes it.
void attachFile(int32_t number, int fd);
bool isFileOpen(int32_t number);
// Writes the bytes at the file's current position.
void putText(int32_t number, std::string_view bytes);
// Flushes the file to the disk.
void flushFile(int32_t number);
// Closing a number that is not open does nothing.
void closeFile(int32_t number);

// The run-time error for a failed file-system call (its errno).
[[noreturn]] void raiseFileError(int error);

// A file that could not be written, by its path: Path/File access error (75), described as
// "Path/File access error: " and the path, so that the report names the file.
ErrorInfo pathFileAccessError(const std::string& path);
[[noreturn]] void raisePathFileAccessError(const std::string& path);

} // namespace zam::runtime
