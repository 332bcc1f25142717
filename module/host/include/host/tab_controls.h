#pragma once

class QTabWidget;

namespace zam::host {

// Enables the controls of the visible page of a tabbed view and disables those of the others.
void EnableVisibleTabControls(QTabWidget& tab);

} // namespace zam::host
