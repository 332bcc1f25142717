#include "app/not_built.h"

#include "host/paths.h"
#include "ui/message_box.h"

namespace zam::app {

namespace {
// What the link layer answers when its library cannot be used.
constexpr int16_t kLinkUnavailable = -1000;
} // namespace

bool NotBuiltLink::isAudiometerConnected() { return false; }

int16_t NotBuiltLink::closeInstrumentPort(int16_t) { return kLinkUnavailable; }

bool NotBuiltNoahSession::saveAudioSession() {
    ui::msgBox("The audiogram test cannot be stored in Noah by this build.", ui::mb::OKOnly | ui::mb::Exclamation,
               host::moduleTitle);
    return false;
}

} // namespace zam::app
