#pragma once
#include "listening/morph_list.h"
#include "listening/vorp_panel.h"
#include "listening/vorp_panel_view.h"

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

// The VORP front panel's controls on the window's tab-6 page, and the panel's view of them.
namespace zam::listening {

class VORPPanelWidgets : public VORPPanelView {
public:
    // Makes the panel's controls on `page` under their design names, beside what others made
    // there (the graphs and their companions, the stimulus buttons), which it finds by name;
    // the panel draws on them once it is handed this view.
    VORPPanelWidgets(QWidget& page, VORPPanel& panel);
    ~VORPPanelWidgets() override;
    VORPPanelWidgets(const VORPPanelWidgets&) = delete;
    VORPPanelWidgets& operator=(const VORPPanelWidgets&) = delete;

    QWidget* page() const { return page_.data(); }
    // Asked, as a drop-down opens, to bring its whole open extent (pixels of the page) into
    // sight: the window scrolls the page where the list would open below its visible room.
    std::function<void(const QRect&)> bringIntoSight;
    // A control by its design name: the panel's own, else one found on the page or the window.
    QWidget* control(const std::string& name) const;

    bool has(const std::string& control) const override;
    void setPicture(const std::string& image, const QImage& picture) override;
    void setText(const std::string& control, const std::string& text) override;
    int32_t left(const std::string& control) const override;
    void setLeft(const std::string& control, int32_t twips) override;
    int32_t top(const std::string& control) const override;
    int32_t width(const std::string& control) const override;
    int32_t height(const std::string& control) const override;
    void setKnobTop(const std::string& knob, int32_t twips) override;
    void setFrameHeight(const std::string& frame, int32_t twips) override;
    bool frameVisible(const std::string& frame) const override;
    void setFrameVisible(const std::string& frame, bool visible) override;
    void redraw(const std::string& control) override;
    VORPList* list(const std::string& name) override;
    void setEllipticRegion(const std::string& knob) override;
    void shapeControls(const std::vector<std::pair<std::string, int>>& controls) override;

private:
    int px(double twips) const;
    double twips(double pixels) const;
    void build();
    void wire();

    QPointer<QWidget> page_; // the window's: gone with it
    VORPPanel& panel_;
    std::map<std::string, QPointer<QWidget>> own_;
    // Controls elsewhere on the window, as found by name; each kept while it lives under that name.
    mutable std::map<std::string, QPointer<QWidget>> found_;
    std::map<std::string, std::unique_ptr<MorphVORPList>> lists_;
};

} // namespace zam::listening
