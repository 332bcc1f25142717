#pragma once
// Our own pictures for the command buttons of the speech views and the calculator window.
#include <QIcon>

namespace zam::window {

QIcon calculatorPicture();
QIcon resetPicture();
QIcon savePicture();

} // namespace zam::window
