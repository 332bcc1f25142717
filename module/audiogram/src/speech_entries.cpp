/*
 * Holds the fixed choice lists for speech tests and the starting state of the speech entries.
 * Selections are kept as list positions, so rowLevel and selectRowLevel translate between a
 * position and the level it stands for.
 */
#include "audiogram/speech_entries.h"

namespace zam::audiogram {

// Reordering these items would change the meaning of stored selections: position 13 stands for 65.
const std::array<ListItem, 26>& speechLevelItems() {
    static const std::array<ListItem, 26> items = {{
        {" 0", 0},    {" 5", 5},    {" 10", 10},   {" 15", 15},   {" 20", 20},   {" 25", 25},   {" 30", 30},
        {" 35", 35},  {" 40", 40},  {" 45", 45},   {" 50", 50},   {" 55", 55},   {" 60", 60},   {" 65", 65},
        {" 70", 70},  {" 75", 75},  {" 80", 80},   {" 85", 85},   {" 90", 90},   {" 95", 95},   {" 100", 100},
        {" 105", 105}, {" 110", 110}, {" 115", 115}, {" 120", 120}, {"No Data", kNoValue},
    }};
    return items;
}

// Position and code are separate: "Unknown" sits at position 11 and carries code 0.
const std::array<ListItem, 16>& wordListItems() {
    static const std::array<ListItem, 16> items = {{
        {"Mono Syllabic", 2},
        {"Multi Syllabic ", 3},
        {"Dichotic", 4},
        {"Freiburger's List", 5},
        {"Reim's List", 6},
        {"List of Numerals", 7},
        {"Spondaic", 8},
        {"Conversational Speech", 9},
        {"Phonetically Balanced", 10},
        {"List of Sentence Material", 11},
        {"Children's List of Body Parts", 12},
        {"Unknown", 0},
        {"No Word List", 1},
        {"User Defined 1", 21},
        {"User Defined 2", 22},
        {"User Defined 3", 23},
    }};
    return items;
}

const std::array<ListItem, 4>& outputItems() {
    static const std::array<ListItem, 4> items = {{{"Phone", 1}, {"Bone", 2}, {"Speaker", 3}, {"Insert Ear Phone", 4}}};
    return items;
}

// Matches exactly: 65 gives 13, 67 gives -1, and kNoValue gives the closing "No Data" item.
int16_t findSpeechLevelItem(int32_t data) {
    const auto& items = speechLevelItems();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].data == data) return static_cast<int16_t>(i);
    return -1;
}

SpeechEntries::SpeechEntries() {
    // A position of -1 means that nothing is selected.
    speechAmpCmb.fill(-1);
    SrtWLCmb.fill(-1);
    SrtOutputCmb.fill(-1);
    spcCrvChk.fill(true);
}

// No selection and "No Data" both return kNoValue, so a caller that must tell them apart has to
// look at speechAmpCmb itself.
int32_t SpeechEntries::rowLevel(int row) const {
    const int16_t index = speechAmpCmb.at(static_cast<size_t>(row));
    if (index < 0 || index >= static_cast<int16_t>(speechLevelItems().size())) return kNoValue;
    return speechLevelItems()[static_cast<size_t>(index)].data;
}

// A level that is not in the list clears the row's selection.
void SpeechEntries::selectRowLevel(int row, int32_t level) {
    speechAmpCmb.at(static_cast<size_t>(row)) = findSpeechLevelItem(level);
}

} // namespace zam::audiogram
