/*
 * Fills and reads lists of hearing levels in dB, where each item shows a text and carries the
 * level in tenths of a dB as its data. Filling saves the selected level, rebuilds the items and
 * selects the nearest match again through setAmplitudeInList. Selecting runs the list's click
 * handler, with control events suppressed by a shared flag meanwhile.
 */
#include "graphics/level_lists.h"

#include "graphics/scales.h"
#include "host/module_flags.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <cmath>

namespace zam::graphics {

void MemoryLevelList::Clear() {
    items.clear();
    newIndex_ = -1;
    listIndex_ = -1;
}

void MemoryLevelList::AddItem(const std::string& text) {
    items.push_back({text, 0});
    newIndex_ = static_cast<int>(items.size()) - 1;
}

int32_t MemoryLevelList::ItemData(int index) const {
    if (index < 0 || index >= ListCount()) runtime::raise(381, "Invalid property array index");
    return items[static_cast<size_t>(index)].data;
}

void MemoryLevelList::setItemData(int index, int32_t data) {
    if (index < 0 || index >= ListCount()) runtime::raise(381, "Invalid property array index");
    items[static_cast<size_t>(index)].data = data;
}

void MemoryLevelList::setListIndex(int index) {
    if (index < -1 || index >= ListCount()) runtime::raise(380, "Invalid property value");
    listIndex_ = index;
    // Runs even when the index has not changed or is -1.
    if (onClick) onClick();
}

void fillAmplitudeList(LevelList& list, float step) {
    // Read before Clear, which loses the selection. With nothing selected this gives 10.
    const float current = getAmplitudeFromList(list);
    list.Clear();
    const bool fraction = step - std::trunc(step) > 0.00001f;
    // Written as a negation so that NaN is refused too; a step of 0 would never reach 110. The
    // list is already empty at this point.
    if (!(step > 0)) runtime::raise(runtime::err::InvalidProcedureCall);
    for (float level = -10; level <= 110; level += step) {
        std::string text = fraction ? runtime::toText(static_cast<float>(std::round(level * 10) / 10))
                                    : runtime::toText(static_cast<int64_t>(runtime::roundHalfEven(level)));
        list.AddItem(text + " dB");
        // Tenths keep half steps whole: -7.5 dB is stored as -75.
        list.setItemData(list.NewIndex(), runtime::toLong(level * 10.0));
    }
    setAmplitudeInList(list, current);
}

float getAmplitudeFromList(LevelList& list) {
    if (list.ListIndex() < 0) return setAmplitudeInList(list, 10);
    return static_cast<float>(list.ItemData(list.ListIndex()) / 10.0);
}

float setAmplitudeInList(LevelList& list, float level) {
    const int16_t v = snapLevel(level);
    const int32_t target = v * 10;
    int index = 0;
    const int last = list.ListCount() - 1;
    while (index < last && list.ItemData(index) < target) ++index;
    // An empty list selects -1, which still runs the click handler.
    if (last < 0) index = -1;
    // The earlier value is put back, on an exception as well, so a caller that had already
    // suppressed events keeps them suppressed.
    auto& flag = host::moduleFlags.suppressControlEvents;
    const int16_t saved = flag;
    flag = -1;
    try {
        list.setListIndex(index);
    } catch (...) {
        flag = saved;
        throw;
    }
    flag = saved;
    // This is the snapped level, not the selected item's: 113 in a list ending at 110 selects "110
    // dB" but returns 115.
    return v;
}

} // namespace zam::graphics
