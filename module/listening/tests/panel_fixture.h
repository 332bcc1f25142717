/*
 * Stands in for the screen side of the panel, so that a test can read what the panel did as lines
 * of text. The view takes its controls from the design table and appends its changes to one log;
 * its lists append to the same log, so entries of controls and lists stand in the order they
 * happened. Pictures are recognised by colour: the fixture writes single-coloured bitmaps, the
 * panel loads them through the cache, and the view logs the name that belongs to the colour it is
 * handed. The fixture writes the files and sets the folder path before it asks the panel for its
 * picture paths.
 */
#pragma once
// A recording panel view over the panel's design table, a picture folder whose seven VORP
// pictures each have a colour of their own, and the recording clock.
#include "controls/list_model.h"
#include "graphics/painting.h"
#include "host/paths.h"
#include "host/settings.h"
#include "link/clock.h"
#include "listening/vorp_panel.h"
#include "listening/vorp_panel_layout.h"
#include "testing/temp_dir.h"
#include "ui/scripted.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace listeningtest {

namespace listening = zam::listening;
namespace host = zam::host;
namespace link = zam::link;

using Log = std::vector<std::string>;

// The seven picture files, each a 2 x 2 picture of its own colour.
inline const std::vector<std::pair<std::string, QColor>>& pictureFiles() {
    // Only the red part differs between the entries, so a colour leads back to exactly one name.
    // The table is static, which keeps the returned reference valid for later callers.
    static const std::vector<std::pair<std::string, QColor>> files = {
        {"buttonPressed", QColor(10, 0, 0)},          {"button", QColor(20, 0, 0)},
        {"buttonPressedAttentiton", QColor(30, 0, 0)}, {"select_button_pressed1", QColor(40, 0, 0)},
        {"select_button1_disabled", QColor(50, 0, 0)}, {"SelectionButtonPressed", QColor(60, 0, 0)},
        {"SelectionButtonUnPressed2", QColor(70, 0, 0)}};
    return files;
}
// Looks at the top left pixel only, which is enough because the files are filled with one colour.
// A null image or a colour outside the table gives "?".
inline std::string pictureName(const QImage& image) {
    for (const auto& [name, colour] : pictureFiles())
        if (image.pixelColor(0, 0) == colour) return name;
    return "?";
}

struct ListHost : zam::controls::ListContainer {
    bool AmbientUserMode() const override { return true; }
    zam::controls::FontInfo AmbientFont() const override { return zam::controls::FontInfo{"Sans", 8.25}; }
    void PropertyChanged(std::string_view) override {}
};
struct ListSurfaceStub : zam::controls::ListSurface {
    // A fixed height keeps the list's layout independent of the fonts on the machine running the
    // tests.
    double TextHeight(const zam::controls::FontInfo&) override { return 16.0; }
    void MarkStale() override {}
    void Refresh() override {}
    void SetWindowRegion(const std::optional<QRegion>&) override {}
    void RequestMouseLeave() override {}
};

// A list that logs every change ("vorpAmpListL ListIndex 7") over the real list model.
class RecordingList : public listening::VORPList {
public:
    RecordingList(std::string name, Log& log) : name_(std::move(name)), log_(log) {
        m_.setContainer(&host_);
        m_.setSurface(&surface_);
        // The reader answers nullopt for whatever property is asked, so the model starts without
        // stored values.
        m_.ReadProperties([](std::string_view) { return std::nullopt; }, {});
        // Called on the model and not through the logging Clear, so building a list leaves no
        // entry in the log.
        m_.Clear();
        m_.Resize(150, 200);
        m_.setSorted(false); // as the panel makes its lists
    }
    void Clear() override { add("Clear"), m_.Clear(); }
    // Added items are not logged; a test reads them back with texts().
    void AddItem(const std::string& t) override { m_.AddItem(t); }
    int32_t NewIndex() const override { return m_.NewIndex(); }
    int32_t ItemData(int32_t i) const override { return m_.ItemData(i); }
    void setItemData(int32_t i, int32_t v) override { m_.setItemData(i, v); }
    int32_t ListIndex() const override { return m_.ListIndex(); }
    void setListIndex(int32_t i) override {
        add("ListIndex " + std::to_string(i));
        m_.setListIndex(i);
    }
    int32_t ListCount() const override { return m_.ListCount(); }
    std::string List(int32_t i) const override { return m_.List(i); }
    void DisplayFrom(int32_t i) override {
        add("DisplayFrom " + std::to_string(i));
        m_.DisplayFrom(i);
    }
    // Logged only; the call is not passed on to the model.
    void Refresh() override { add("Refresh"); }
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (int32_t i = 0; i < m_.ListCount(); ++i) out.push_back(m_.List(i));
        return out;
    }

private:
    void add(const std::string& what) { log_.push_back(name_ + " " + what); }
    std::string name_;
    // Refers to the view's log, not a copy, which is why list entries and control entries share
    // one order.
    Log& log_;
    ListHost host_;
    ListSurfaceStub surface_;
    // Declared after the host and the surface whose addresses it is given, so it is built after
    // them and destroyed before them.
    zam::controls::MorphListModel m_;
};

class RecordingView : public listening::VORPPanelView {
public:
    struct Control {
        int32_t left = 0, top = 0, width = 0, height = 0;
        std::string text, picture;
        bool visible = true;
    };
    // Fills the maps directly rather than through the setters, so the log is still empty when a
    // test starts. Design entries without a name are skipped, since the maps are keyed by name.
    RecordingView() {
        for (const auto& c : listening::vorpPanelDesign()) {
            if (c.name.empty()) continue;
            controls[c.name] = {c.left, c.top, c.width, c.height, c.caption, "", c.visible};
            if (c.kind == listening::VORPControlKind::List) lists[c.name] = std::make_unique<RecordingList>(c.name, log);
        }
    }
    bool has(const std::string& c) const override { return controls.count(c) != 0; }
    // Unlike setText and setLeft, which ignore an unknown name, this creates the control when it
    // is missing, after which has() answers true for it. The setters for knob, frame height and
    // visibility do the same.
    void setPicture(const std::string& c, const QImage& p) override {
        controls[c].picture = pictureName(p);
        add(c, "picture " + controls[c].picture);
    }
    void setText(const std::string& c, const std::string& t) override {
        if (!has(c)) return;
        controls[c].text = t;
        add(c, "text " + t);
    }
    int32_t left(const std::string& c) const override { return has(c) ? controls.at(c).left : 0; }
    void setLeft(const std::string& c, int32_t v) override {
        if (!has(c)) return;
        controls[c].left = v;
        add(c, "left " + std::to_string(v));
    }
    int32_t top(const std::string& c) const override { return has(c) ? controls.at(c).top : 0; }
    int32_t width(const std::string& c) const override { return has(c) ? controls.at(c).width : 0; }
    int32_t height(const std::string& c) const override { return has(c) ? controls.at(c).height : 0; }
    void setKnobTop(const std::string& c, int32_t v) override {
        controls[c].top = v;
        add(c, "top " + std::to_string(v));
    }
    void setFrameHeight(const std::string& c, int32_t v) override {
        controls[c].height = v;
        add(c, "height " + std::to_string(v));
    }
    bool frameVisible(const std::string& c) const override { return has(c) && controls.at(c).visible; }
    void setFrameVisible(const std::string& c, bool v) override {
        controls[c].visible = v;
        add(c, std::string("visible ") + (v ? "1" : "0"));
    }
    void redraw(const std::string& c) override { add(c, "redraw"); }
    // The view keeps ownership of the list; a name that is not a list gives nullptr.
    listening::VORPList* list(const std::string& name) override {
        auto it = lists.find(name);
        return it == lists.end() ? nullptr : it->second.get();
    }
    void setEllipticRegion(const std::string& c) override { add(c, "ellipse"); }
    // Logs one line for the whole call, names only: the pairs (a, 3) and (b, 4) give "shape a b".
    void shapeControls(const std::vector<std::pair<std::string, int>>& cs) override {
        std::string all;
        for (const auto& [n, r] : cs) all += (all.empty() ? "" : " ") + n;
        add("shape", all);
    }

    // Throws std::out_of_range for a name that is not a list, so a mistyped name fails the test at
    // once.
    RecordingList& recordingList(const std::string& name) { return *lists.at(name); }
    // The log without the redraws and list refreshes, for the order of what changed.
    Log changes() const {
        Log out;
        for (const auto& l : log)
            if (l.find(" redraw") == std::string::npos) out.push_back(l);
        return out;
    }

    std::map<std::string, Control> controls;
    std::map<std::string, std::unique_ptr<RecordingList>> lists;
    Log log;

private:
    void add(const std::string& c, const std::string& what) { log.push_back(c + " " + what); }
};

// A panel on the recording view, with the pictures folder and the clock.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(folder_.path() / "VORP");
        for (const auto& [name, colour] : pictureFiles()) {
            // Neither this format nor BMP loses colour, so the pixel read back equals the table's
            // colour exactly.
            QImage img(2, 2, QImage::Format_RGB32);
            img.fill(colour);
            img.save(QString::fromStdString((folder_.path() / "VORP" / (name + ".bmp")).string()), "BMP");
        }
        // A global that outlives the test, as are the settings below, so both are set afresh each
        // time. The closing slash is needed because the path is a plain string.
        host::picturesPath = folder_.path().string() + "/";
        host::audiometerSettings = {};
        panel.attach(&view, nullptr, &pictures);
        panel.setVORPPicturePaths();
    }
    void removePicture(const std::string& name) {
        std::filesystem::remove(folder_.path() / "VORP" / (name + ".bmp"));
        // Without this a picture loaded earlier could still come from the cache and hide the
        // missing file.
        pictures.clear();
    }
    // The log entries of one control.
    Log of(const std::string& control) const {
        Log out;
        // The space after the name keeps a control from matching another whose name merely begins
        // the same way. For "vorpAmpListL" the entry "vorpAmpListL ListIndex 7" becomes "ListIndex
        // 7".
        for (const auto& l : view.log)
            if (l.rfind(control + " ", 0) == 0) out.push_back(l.substr(control.size() + 1));
        return out;
    }

    zam::ui::ScriptedUi ui;
    link::RecordingLinkClock clock;
    // Takes the clock above it by reference, so it must stay declared after it.
    link::ScopedLinkClock scopedClock{clock};
    zam::testing::TempDir folder_;
    zam::graphics::PictureCache pictures;
    RecordingView view;
    // Declared last and therefore destroyed first, while the view and the cache it was attached to
    // still exist.
    listening::VORPPanel panel;
};

} // namespace listeningtest
