#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The level lists of the on-screen panels: items "<level> dB" whose ItemData is the level in
// tenths of a dB, in ascending order.
namespace zam::graphics {

// The members of a list or combo that the level lists use. Writing ListIndex raises the
// list's Click before it returns, as a combo box does.
class LevelList {
public:
    virtual ~LevelList() = default;
    virtual void Clear() = 0;
    virtual void AddItem(const std::string& text) = 0;
    virtual int NewIndex() const = 0;
    virtual int32_t ItemData(int index) const = 0;
    virtual void setItemData(int index, int32_t data) = 0;
    virtual int ListIndex() const = 0;
    virtual void setListIndex(int index) = 0;
    virtual int ListCount() const = 0;
};

// A level list held in memory; `onClick` runs whenever ListIndex is written.
class MemoryLevelList : public LevelList {
public:
    struct Item {
        std::string text;
        int32_t data = 0;
    };
    std::vector<Item> items;
    std::function<void()> onClick;

    void Clear() override;
    void AddItem(const std::string& text) override;
    int NewIndex() const override { return newIndex_; }
    int32_t ItemData(int index) const override;
    void setItemData(int index, int32_t data) override;
    int ListIndex() const override { return listIndex_; }
    void setListIndex(int index) override;
    int ListCount() const override { return static_cast<int>(items.size()); }

private:
    int newIndex_ = -1;
    int listIndex_ = -1;
};

// Rebuilds the list for the step (-10 to 110 dB) and keeps the current level selected.
void fillAmplitudeList(LevelList& list, float step);
// The selected level in dB; with nothing selected it selects 10 dB first.
float getAmplitudeFromList(LevelList& list);
// Selects the item of the level snapped to 5 dB (the first item at or above it, else the last)
// with control events suppressed, and returns the snapped level.
float setAmplitudeInList(LevelList& list, float level);

} // namespace zam::graphics
