#include "app/not_built.h"

#include "host/paths.h"
#include "ui/message_box.h"

namespace zam::app {

bool NotBuiltNoahSession::saveAudioSession() {
    ui::msgBox("The audiogram test cannot be stored in Noah by this build.", ui::mb::OKOnly | ui::mb::Exclamation,
               host::moduleTitle);
    return false;
}

} // namespace zam::app
