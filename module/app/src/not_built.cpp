#include "app/not_built.h"

#include "host/paths.h"
#include "ui/message_box.h"

namespace zam::app {

} // namespace zam::app
