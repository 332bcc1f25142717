#pragma once
#include "host/settings.h"

#include <optional>
#include <string>

// What the page headers show and where, decided from the report header settings.
namespace zam::reports {

struct PageBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const PageBox&, const PageBox&) = default;
};

struct HeaderLayout {
    std::optional<PageBox> logo; // with its file
    std::string logoFile;
    std::optional<PageBox> headerLines;
    bool title = true;
    double titleLeft = 0;
    friend bool operator==(const HeaderLayout&, const HeaderLayout&) = default;
};

// The portrait reports' band from y 5 to 75 on a scale `scaleWidth` wide. Header lines that no
// size placed go in the short size's box without a logo, and the title then starts behind it.
HeaderLayout genericHeaderLayout(const host::ReportHeaderSettings& s, double scaleWidth);
// The audiograms report's band from y 10 to its bottom.
HeaderLayout audiogramHeaderLayout(const host::ReportHeaderSettings& s, double squareScaleHeight, double scaleHeight);

} // namespace zam::reports
