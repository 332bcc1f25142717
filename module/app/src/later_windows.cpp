/*
 * Tells whether a printer exists by asking Qt for printer names.
 */
#include "app/later_windows.h"

#include <QPrinterInfo>

namespace zam::app {

bool SystemPrinters::hasPrinter() { return !QPrinterInfo::availablePrinterNames().isEmpty(); }

} // namespace zam::app
