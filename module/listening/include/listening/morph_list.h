/*
 * Lets code written against VORPList drive a controls::MorphListModel: each list call goes
 * straight to the model's method of the same name, and the adapter keeps no list state of its own.
 */
#pragma once
#include "controls/list_model.h"
#include "listening/vorp_panel_view.h"

// A VORP panel list over the custom list control's model.
namespace zam::listening {

class MorphVORPList : public VORPList {
public:
    explicit MorphVORPList(controls::MorphListModel& model) : m_(model) {}
    void Clear() override { m_.Clear(); }
    void AddItem(const std::string& text) override { m_.AddItem(text); }
    int32_t NewIndex() const override { return m_.NewIndex(); }
    int32_t ItemData(int32_t index) const override { return m_.ItemData(index); }
    void setItemData(int32_t index, int32_t value) override { m_.setItemData(index, value); }
    int32_t ListIndex() const override { return m_.ListIndex(); }
    void setListIndex(int32_t index) override { m_.setListIndex(index); }
    int32_t ListCount() const override { return m_.ListCount(); }
    std::string List(int32_t index) const override { return m_.List(index); }
    void DisplayFrom(int32_t index) override { m_.DisplayFrom(index); }
    void Refresh() override { m_.Refresh(); }
    controls::MorphListModel& model() { return m_; }

private:
    // Held by reference, so the model must outlive this adapter, and changes made directly through
    // model() show in the next call here.
    controls::MorphListModel& m_;
};

} // namespace zam::listening
