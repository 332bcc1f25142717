#pragma once
#include "ledgerly/object.h"

#include <memory>
#include <string>
#include <string_view>

namespace ledgerly {

// Creates a class by its automation name, "VostLedgerly." and the class name (letter case
// aside). An unknown name, or "VostLedgerly.CNode" (an interface only), raises 429.
LEDGERLY_API std::shared_ptr<CObject> CreateObject(std::string_view progId);

template <class T>
std::shared_ptr<T> CreateObjectAs(std::string_view progId) {
    return std::dynamic_pointer_cast<T>(CreateObject(progId));
}

// The run time's file numbers (1 to 511) that ExportXMLFileHandle writes to.
LEDGERLY_API int16_t FreeFile();
// Opens a file for writing in byte mode at its start, created readable by its owner only;
// a link at the path is refused. Raises the run time's file errors.
LEDGERLY_API void OpenFileForBinary(int16_t fileNumber, const std::string& path);
LEDGERLY_API void CloseFile(int16_t fileNumber);

} // namespace ledgerly
