/*
 * Works out where the logo, the header lines and the title go at the top of a report, without
 * drawing anything. Both functions walk the three logo sizes in order and let a later selected
 * size override an earlier one. They then remove boxes that the final choice doesn't use, and
 * derive the title's left edge from what remains. The drawing code can therefore take a box that
 * is present as one to be drawn.
 */
#include "reports/header_layout.h"

#include "runtime/numbers.h"

namespace zam::reports {

HeaderLayout genericHeaderLayout(const host::ReportHeaderSettings& s, double W) {
    // The side margin is one percent of the page width: a width of 1000 gives 10.
    const double L = runtime::roundHalfEven(W / 100);
    HeaderLayout h;
    bool header = s.showHeader != 0;
    bool logo = false;
    for (int size = 0; size < 3; ++size) {
        if (!s.showLogoV[size]) continue;
        const std::string& path = s.logoPaths[size];
        if (size == 0) {
            h.title = true;
            // A logo needs both a path and the general logo switch; otherwise the short size falls
            // back to header lines and title.
            logo = !path.empty() && s.showLogo != 0;
            if (logo) {
                h.logo = PageBox{L, 5, L + 150, 75};
                h.logoFile = path;
            }
            if (s.showHeader == 1) {
                header = true;
                h.headerLines = logo ? PageBox{L + 160, 5, L + 310, 75} : PageBox{L, 5, L + 300, 75};
            }
        } else if (size == 1) {
            h.title = false;
            // Without a picture the medium size only restores the title; the header choice made
            // before this point stands.
            if (path.empty()) {
                logo = false;
                h.title = true;
                continue;
            }
            if (s.showHeader == 1) {
                header = true;
                h.headerLines = PageBox{L, 5, L + 150, 75};
            } else {
                header = false;
            }
            if (s.showLogo == 0) {
                logo = false;
                h.title = true;
            } else {
                logo = true;
                // The medium logo takes the space the title would have had, so the title is shown
                // only when the logo is off.
                h.logo = PageBox{L + 160, 5, 800, 75};
                h.logoFile = path;
                h.title = false;
            }
        } else {
            h.title = false;
            // The long logo uses the whole row, so header lines are dropped even if its picture is
            // missing or logos are off.
            header = false;
            if (path.empty() || s.showLogo == 0) {
                logo = false;
                h.title = true;
            } else {
                logo = true;
                h.logo = PageBox{L, 5, 800, 75};
                h.logoFile = path;
            }
        }
    }
    // An earlier size may have filled these in before a later one turned the logo off.
    if (!logo) {
        h.logo.reset();
        h.logoFile.clear();
    }
    if (!header) h.headerLines.reset();
    else if (!h.headerLines) h.headerLines = PageBox{L, 5, L + 300, 75};
    if (h.headerLines && logo) h.titleLeft = L + 310;
    else if (h.headerLines) h.titleLeft = h.headerLines->right == L + 300 ? L + 310 : L + 210;
    else if (logo) h.titleLeft = L + 160;
    else h.titleLeft = L;
    return h;
}

HeaderLayout audiogramHeaderLayout(const host::ReportHeaderSettings& s, double squareScaleHeight, double scaleHeight) {
    const double x0 = runtime::toInteger(squareScaleHeight / 15);
    const double top = 10;
    // The row ends above y = 200 by a share of the page height: a height of 2100 gives 200 - 60 =
    // 140. SetAudGraphHeader1 repeats this sum and the top of 10 for its own boxes, so keep them
    // equal.
    const double bottom = 200 - runtime::toInteger(scaleHeight / 35);
    HeaderLayout h;
    bool header = s.showHeader != 0;
    bool logo = false;
    for (int slot = 0; slot < 3; ++slot) {
        if (!s.showLogoV[slot]) continue;
        const std::string& path = s.logoPaths[slot];
        const bool set = !path.empty();
        if (slot == 0) {
            h.title = true;
            if (!set || s.showLogo == 0) {
                logo = false;
                if (s.showHeader == 1) {
                    header = true;
                    h.headerLines = PageBox{x0, top, x0 + 500, bottom};
                }
            } else {
                logo = true;
                h.logo = PageBox{x0, top, x0 + 250, bottom};
                h.logoFile = path;
                if (s.showHeader == 1) {
                    header = true;
                    h.headerLines = PageBox{x0 + 260, top, x0 + 510, bottom};
                }
            }
        } else if (slot == 1) {
            if (!set) {
                h.title = true;
                logo = false;
                continue;
            }
            h.title = s.showLogo == 0;
            logo = s.showLogo != 0;
            if (logo) {
                h.logo = PageBox{x0 + 290, top, 1780, bottom};
                h.logoFile = path;
            }
            // A selected medium size with a picture decides the header anew, replacing the value
            // set before the loop.
            header = s.showHeader == 1;
            if (header) h.headerLines = PageBox{x0, top, x0 + 275, bottom};
        } else {
            header = false;
            if (!set || s.showLogo == 0) {
                h.title = true;
                logo = false;
            } else {
                h.title = false;
                logo = true;
                h.logo = PageBox{x0, top, 1780, bottom};
                h.logoFile = path;
            }
        }
    }
    if (!logo) {
        h.logo.reset();
        h.logoFile.clear();
    }
    if (!header) h.headerLines.reset();
    else if (!h.headerLines) h.headerLines = PageBox{x0, top, x0 + 500, bottom};
    // The widest header box ends at x0 + 510 and a short logo at x0 + 250, so the title clears
    // either one. With x0 = 100 it starts at 625, 375 or 100.
    h.titleLeft = h.headerLines ? x0 + 525 : logo ? x0 + 275 : x0;
    return h;
}

} // namespace zam::reports
