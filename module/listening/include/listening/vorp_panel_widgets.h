#pragma once
#include "listening/vorp_panel.h"

class QWidget;

// The VORP front panel's controls on the window's tab-6 page.
namespace zam::listening {

class VORPPanelWidgets {
public:
    // Makes the panel's controls on `page` under their design names, beside what others made
    // there (the graphs and their companions, the stimulus buttons), which it finds by name.
    VORPPanelWidgets(QWidget& page, VORPPanel& panel);
    ~VORPPanelWidgets();
    VORPPanelWidgets(const VORPPanelWidgets&) = delete;
    VORPPanelWidgets& operator=(const VORPPanelWidgets&) = delete;

    QWidget& page() { return page_; }

private:
    QWidget& page_;
    VORPPanel& panel_;
};

} // namespace zam::listening
