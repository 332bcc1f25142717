/*
 * Tells whether a printer exists by the print module's count.
 */
#include "app/other_windows.h"

#include "print/printers.h"

namespace zam::app {

bool SystemPrinters::hasPrinter() { return print::installedPrinterCount() > 0; }

} // namespace zam::app
