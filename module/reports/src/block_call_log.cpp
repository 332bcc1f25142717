/*
 * Hands out the single BlockCallLog, which is built on the first call.
 */
#include "reports/curves_and_tables.h"

namespace zam::reports {

BlockCallLog& blockCallLog() {
    static BlockCallLog log;
    return log;
}

} // namespace zam::reports
