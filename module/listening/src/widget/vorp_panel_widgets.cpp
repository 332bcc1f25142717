#include "listening/vorp_panel_widgets.h"

#include <QWidget>

namespace zam::listening {

VORPPanelWidgets::VORPPanelWidgets(QWidget& page, VORPPanel& panel) : page_(page), panel_(panel) {}

VORPPanelWidgets::~VORPPanelWidgets() = default;

} // namespace zam::listening
