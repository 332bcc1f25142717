#pragma once
#include <functional>

namespace zam::app {

class ZAMAudiometerUDMain;

// The module program as main runs it: plays Noah (the store named by NOAH_DB, else
// "noah.sqlite" in the module's folder, and the stand-in's module server), starts the
// document and runs until the module has been closed. 0 after a normal end; non-zero when the
// module could not start. `started` (tests) runs once the document's window is shown.
// Needs a QApplication.
int runModule(const std::function<void(ZAMAudiometerUDMain&)>& started = {});

} // namespace zam::app
