/*
 * Keeps the state of a list box control: its items, the selection, the scroll window, property
 * values and the colours in force. Property writes arrive by name or id, are checked and
 * converted, then stored, and the effect bits of the property's table row decide which images,
 * layout and drawing steps follow. Item and selection methods change items_ and must keep
 * SelCount_ and the list, caret and target indexes in step with it. The container, surface, event
 * and scroll objects are supplied from outside through setters, and loading and saving go through
 * the same property table.
 */
#include "controls/list_model.h"

#include "controls/property_bag.h"
#include "runtime/error.h"
#include "runtime/numbers.h"

#include <QGuiApplication>
#include <QPalette>
#include <QString>

#include <algorithm>
#include <cmath>

namespace zam::controls {

namespace {
ListContainer noContainer;
ListSurface noSurface;
ListEvents noEvents;

// Rounds by the current floating-point mode, by default half to even: 0.5 gives 0, 1.5 gives 2 and
// 2.5 gives 2. The searches and the quick sort pick their middle index this way, so it can differ
// from an integer division.
int32_t nearest(double v) { return static_cast<int32_t>(std::nearbyint(v)); }

// The leading number of a text; a literal too large for the run time reads as 0 here, since
// neither a sort nor an insertion may fail.
double numberOf(std::string_view text) {
    try {
        return runtime::val(text);
    } catch (const runtime::Error&) {
        return 0.0;
    }
}

// Plain ASCII text is lowered byte by byte. One byte of 0x80 or more sends the whole text through
// QString, since a letter outside ASCII takes several bytes in UTF-8.
std::string lowerCase(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return QString::fromUtf8(s.data(), qsizetype(s.size())).toLower().toStdString();
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

[[noreturn]] void subscript() { runtime::raise(runtime::err::SubscriptOutOfRange); }

// Gives a value of the variant type that belongs to the property's kind, because readers later
// fetch it with std::get and a wrong alternative would throw.
PropertyValue defaultOf(const PropertyInfo& row) {
    switch (row.type) {
    case PropType::Colour:
    case PropType::Boolean:
    case PropType::Long:
    case PropType::Integer:
    case PropType::Single:
        if (row.defaultText.empty()) return row.type == PropType::Boolean ? PropertyValue(false) : PropertyValue(int32_t(0));
        // The result is used without a test, so a non-empty default text in the table has to parse
        // as its row's own type.
        return *ParseStored(row.type, row.defaultText);
    case PropType::Text: return std::string();
    case PropType::Font: return FontInfo{};
    case PropType::Picture: return PictureRef{};
    case PropType::Handle: return intptr_t(0);
    case PropType::Indexed: return int32_t(0);
    }
    return int32_t(0);
}

// Converts a written value to the property's type; Type mismatch for a value of another kind.
PropertyValue coerce(const PropertyInfo& row, const PropertyValue& v) {
    // Reads a number out of whichever alternative the value holds. A Boolean True counts as -1,
    // not 1, and text goes through the run time's own conversion, while a font, picture or handle
    // ends in Type mismatch.
    auto number = [&]() -> double {
        if (auto* i = std::get_if<int32_t>(&v)) return *i;
        if (auto* f = std::get_if<float>(&v)) return *f;
        if (auto* b = std::get_if<bool>(&v)) return *b ? -1 : 0;
        if (auto* s = std::get_if<std::string>(&v)) return runtime::toDouble(*s);
        runtime::raise(runtime::err::TypeMismatch);
    };
    switch (row.type) {
    case PropType::Colour:
        if (auto* i = std::get_if<int32_t>(&v)) return *i;
        // The detour through 64 bits and an unsigned type keeps the bit pattern of colours above
        // the signed range: 2147483653 (0x80000005) becomes -2147483643 instead of overflowing.
        return int32_t(uint32_t(int64_t(runtime::roundHalfEven(number()))));
    case PropType::Boolean:
        if (auto* b = std::get_if<bool>(&v)) return *b;
        if (auto* s = std::get_if<std::string>(&v)) return runtime::toBoolean(*s);
        return number() != 0;
    case PropType::Long: return runtime::toLong(number());
    case PropType::Integer: return int32_t(runtime::toInteger(number()));
    case PropType::Single: return float(number());
    case PropType::Text:
        if (auto* s = std::get_if<std::string>(&v)) return *s;
        runtime::raise(runtime::err::TypeMismatch);
    case PropType::Font:
        if (auto* f = std::get_if<FontInfo>(&v)) return *f;
        runtime::raise(runtime::err::TypeMismatch);
    case PropType::Picture:
        if (auto* p = std::get_if<PictureRef>(&v)) return *p;
        runtime::raise(runtime::err::TypeMismatch);
    case PropType::Handle:
    // These two kinds have no conversion here and leave the switch, so the value is returned as it
    // came.
    case PropType::Indexed: break;
    }
    return v;
}

struct LoopGuard {
    int32_t& depth;
    explicit LoopGuard(int32_t& d) : depth(d) { ++depth; }
    ~LoopGuard() { --depth; }
};

} // namespace

MorphListModel::MorphListModel() : container_(&noContainer), surface_(&noSurface), events_(&noEvents), pump_(nullptr) {
    // The values must be filled before the colours are applied, since ApplyEnabledColours reads
    // the picture and the colours back out of values_.
    for (const PropertyInfo& row : PropertyTable()) values_[size_t(row.id)] = defaultOf(row);
    ApplyEnabledColours();
}

MorphListModel::~MorphListModel() = default;

void MorphListModel::setContainer(ListContainer* c) { container_ = c ? c : &noContainer; }
void MorphListModel::setSurface(ListSurface* s) { surface_ = s ? s : &noSurface; }
void MorphListModel::setEvents(ListEvents* e) { events_ = e ? e : &noEvents; }
void MorphListModel::setPump(ScrollPump* p) { pump_ = p; }

bool MorphListModel::userMode() const { return container_->AmbientUserMode(); }

void MorphListModel::InitProperties() {
    store(Prop::Picture, PictureRef{});
    store(Prop::DisPicture, PictureRef{});
    // The font starts from the container's ambient font rather than the table, which is why the
    // loop below leaves ListFont out.
    store(Prop::ListFont, container_->AmbientFont());
    for (const PropertyInfo& row : PropertyTable())
        if (row.read && row.id != Prop::ListFont && row.type != PropType::Picture) store(row.id, defaultOf(row));
    // These two follow the loop on purpose: set earlier, they would be overwritten by the table's
    // defaults if their rows take part in it.
    store(Prop::AutoRedraw, false);
    store(Prop::ScaleMode, int32_t(3));
    SelCount_ = 0;
    ListIndex_ = -1;
    NewIndex_ = -1;
    TopIndex_ = 0;
    textValue_.clear();
    // Runs last because it copies colours and pictures from the values stored above into the
    // active set.
    applyStateColours();
}

void MorphListModel::Resize(int32_t width, int32_t height) {
    // A negative size is taken as 0, so the layout code gets no negative extent.
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    // The whole surface follows the size: layout, gradients, border and hit test.
    RebuildSurface();
    Redraw();
    events_->Resize();
}

// ---------------------------------------------------------------------------------------------
// Items

const PictureRef& MorphListModel::ItemPicture(int32_t index) const {
    // Static, so that the returned reference stays valid after the call. An index outside the
    // picture list, such as -1, yields this empty picture instead of an error.
    static const PictureRef none;
    return index >= 0 && index < ItemPictureCount() ? ItemPictures_[size_t(index)] : none;
}

// The order is strict in both modes: two equal items are not less than each other in either
// direction. The scans in quickSortRange stop on equal items because of this. Text is compared
// byte by byte, so "Z" comes before "a".
bool MorphListModel::lessThan(const Item& a, const Item& b) const {
    if (rawBool(Prop::SortAsNumeric)) return a.number < b.number;
    return a.text < b.text;
}

// Binary search for the place of a new item in a sorted list. An equal item ends the search at
// once and the new one goes in front of it. For "b" in "a", "c": row 0 is smaller, so lo becomes
// 1; row 1 is larger, so hi becomes 0; lo has then passed hi and the answer is 1.
int32_t MorphListModel::findSortedPosition(std::string_view text, double number) const {
    const int32_t n = count(); // the new item is not in yet
    if (n == 0) return 0;
    const bool numeric = rawBool(Prop::SortAsNumeric);
    int32_t lo = 0, hi = n - 1;
    for (;;) {
        const int32_t mid = nearest((lo + hi) / 2.0);
        // One past the last item is the spare slot: an empty text, number 0.
        const Item* it = item(mid);
        const std::string_view midText = it ? std::string_view(it->text) : std::string_view();
        const double midNumber = it ? it->number : 0.0;
        const bool equal = numeric ? midNumber == number : midText == text;
        if (equal) return mid;
        // Tested after the probe, so one more item is looked at once the range is empty. That
        // probe can fall one past the last item: "d" in "a", "c" ends with lo 2 and hi 1, and mid
        // rounds to 2, which is why a missing item is allowed for above.
        if (lo > hi) return lo;
        const bool notLess = numeric ? midNumber >= number : midText >= text;
        if (notLess) hi = mid - 1;
        else lo = mid + 1;
    }
}

// Does nothing on a disabled list. An index of -1 lets the list choose the place, by order if
// Sorted is on and at the end otherwise; another index overrides the sort order.
void MorphListModel::AddItem(std::string_view ItemToAdd, int32_t index) {
    if (!enabled()) return;
    listChanged_ = true;
    const int32_t old = count();
    auto it = std::make_unique<Item>();
    it->text = std::string(ItemToAdd);
    it->number = numberOf(it->text);
    int32_t p;
    // Out-of-range positions are clamped rather than refused: with 3 items, index 9 inserts at 3
    // and index -5 at 0.
    if (index != -1) p = index < 0 ? 0 : std::min(index, old);
    else if (rawBool(Prop::Sorted)) p = findSortedPosition(it->text, it->number);
    else p = old;
    items_.insert(items_.begin() + p, std::move(it));
    NewIndex_ = p;
    if (ListIndex_ > 0 || SelCount_ != 0) {
        // An index at or after the insertion point moves up by one so that it still names the same
        // item: with ListIndex_ at 3, an insertion at 1 makes it 4.
        if (ListIndex_ >= p) ++ListIndex_;
        if (caretIndex_ >= p) ++caretIndex_;
        if (targetIndex_ >= p) ++targetIndex_;
    }
    // A top of -1 means that no row is shown yet; the first item added opens the window at 0.
    if (topItem_ == -1) topItem_ = 0;
    if (redrawOn()) Redraw();
}

// An invalid index or a disabled list is ignored silently, unlike the indexed properties, which
// raise an error.
void MorphListModel::RemoveItem(int32_t index) {
    if (!enabled() || count() < 1 || index < 0 || index > count() - 1) return;
    listChanged_ = true;
    // The flag has to be read before the erase, which destroys the item along with it.
    if (items_[size_t(index)]->selected) --SelCount_;
    items_.erase(items_.begin() + index);
    // When the current item itself goes, a check-box or multi-select list falls back to index 0,
    // even if it is now empty, and a plain single-select list to -1. Otherwise later indexes close
    // the gap: 5 becomes 4 when item 2 is removed.
    if (ListIndex_ == index) ListIndex_ = (style() == 1 || multiSelect() != 0) ? 0 : -1;
    else if (ListIndex_ > index) --ListIndex_;
    if (targetIndex_ == index) targetIndex_ = -1;
    else if (targetIndex_ > index) --targetIndex_;
    if (caretIndex_ == index) caretIndex_ = 0;
    else if (caretIndex_ > index) --caretIndex_;
    NewIndex_ = -1;
    if (redrawOn()) Redraw();
}

void MorphListModel::Clear() {
    if (!enabled()) return;
    items_.clear();
    SelCount_ = 0;
    targetIndex_ = -1;
    caretIndex_ = 0;
    topItem_ = bottomItem_ = -1;
    // Whatever the caller had set, clearing turns the redraw flag back on.
    store(Prop::RedrawFlag, true);
    scrollBarShown_ = false;
    scrollBarWidth_ = 0;
    listChanged_ = true;
    ListIndex_ = (style() == 1 || multiSelect() != 0) ? 0 : -1;
    NewIndex_ = -1;
    DrawBackground();
    if (HasPicture(activePicture_)) DrawBorder();
    markStale();
    refreshSurface();
}

// Quick sort with a median-of-three pivot. A range of cutoff + 1 items or fewer is left as it is,
// so the list is only nearly sorted afterwards and needs insertionSortRange to finish. The cutoff
// also guarantees the partition enough items: with a cutoff of 4 the smallest range split is six,
// for example rows 0 to 5 with mid at 2.
void MorphListModel::quickSortRange(int32_t cutoff, int32_t lo, int32_t hi) {
    if (hi - lo <= cutoff) return;
    auto less = [&](int32_t a, int32_t b) { return lessThan(*items_[size_t(a)], *items_[size_t(b)]); };
    const int32_t mid = nearest((lo + hi) / 2.0);
    // These three exchanges put the first, middle and last items in order. The item at lo is then
    // not greater than the pivot and the one at hi not less, which lets the scans below run
    // without bounds tests.
    if (less(mid, lo)) swapItems(lo, mid);
    if (less(hi, lo)) swapItems(lo, hi);
    if (less(hi, mid)) swapItems(mid, hi);
    // The pivot is parked next to the end and stays there until the scans have crossed, so the
    // pointer taken here names the same item throughout the loop.
    swapItems(mid, hi - 1);
    const Item* pivot = items_[size_t(hi - 1)].get();
    int32_t i = lo, j = hi - 1;
    for (;;) {
        // The upward scan stops at the parked pivot at the latest, and the downward one at lo.
        // Both also stop on items equal to the pivot, which splits runs of duplicates between the
        // two sides.
        do ++i;
        while (lessThan(*items_[size_t(i)], *pivot));
        do --j;
        while (lessThan(*pivot, *items_[size_t(j)]));
        // Once the scans have crossed, i is the first row not less than the pivot. The pivot goes
        // there, its final place, and just the rows on either side are sorted further.
        if (j < i) {
            swapItems(i, hi - 1);
            quickSortRange(cutoff, lo, j);
            quickSortRange(cutoff, i + 1, hi);
            return;
        }
        swapItems(i, j);
    }
}

// Finishes the order that the quick sort left rough; few moves are needed, since an item is
// already near its place. The strict comparison stops at equal items, so this pass does not
// exchange them.
void MorphListModel::insertionSortRange(int32_t lo, int32_t hi) {
    for (int32_t i = lo + 1; i <= hi; ++i) {
        // Taking the item out leaves a null slot at i. The slot travels down with j and is filled
        // before the next item is taken, so no comparison meets it.
        std::unique_ptr<Item> held = std::move(items_[size_t(i)]);
        int32_t j = i;
        while (j > lo && lessThan(*held, *items_[size_t(j - 1)])) {
            items_[size_t(j)] = std::move(items_[size_t(j - 1)]);
            --j;
        }
        items_[size_t(j)] = std::move(held);
    }
}

// Sorts in two passes, then returns the view and the indexes to the start. On an empty list n is
// -1 and both passes do nothing. Selected flags travel with their items while the indexes are
// reset, so in a single-select list the flagged row may no longer be named by an index;
// clearSingleSelectFlags copes with that by its full sweep.
void MorphListModel::Sort(bool SortAscending) {
    const int32_t n = count() - 1;
    quickSortRange(4, 0, n);
    insertionSortRange(0, n);
    // Descending order reverses whole items, so that each value and flag stays with its text.
    if (!SortAscending) std::reverse(items_.begin(), items_.end());
    topItem_ = 0;
    // Never past the last item: 100 items in 8 visible rows give 7, and 3 items give 2.
    bottomItem_ = std::min(count(), visibleRows_) - 1;
    targetIndex_ = style() == 1 ? 0 : -1;
    ListIndex_ = multiSelect() == 0 ? -1 : 0;
    caretIndex_ = 0;
    DrawList(-1);
}

// Exchanges text and sort number alone. Item data, image index and selected flag stay in their
// rows, unlike the descending step of Sort, which moves whole items. In an odd count the middle
// item keeps its place.
void MorphListModel::ReverseStringArray() {
    for (int32_t i = 0, j = count() - 1; i < j; ++i, --j) {
        std::swap(items_[size_t(i)]->text, items_[size_t(j)]->text);
        std::swap(items_[size_t(i)]->number, items_[size_t(j)]->number);
    }
}

// Looks for a whole-text match and gives -1 if there is none or the list is disabled. With
// duplicates, the binary search returns the one it meets first: for "b" in "a", "b", "b", "b", "c"
// that is index 2, while the plain search would give 1.
int32_t MorphListModel::FindIndex(std::string_view sStringToMatch, bool CaseSensitive) const {
    if (!enabled()) return -1;
    const std::string wanted = CaseSensitive ? std::string(sStringToMatch) : lowerCase(sStringToMatch);
    auto textOf = [&](int32_t i) { return CaseSensitive ? items_[size_t(i)]->text : lowerCase(items_[size_t(i)]->text); };
    if (rawBool(Prop::Sorted)) {
        int32_t lo = 0, hi = count() - 1;
        while (lo <= hi) {
            const int32_t mid = (lo + hi) / 2;
            const std::string t = textOf(mid);
            if (t == wanted) return mid;
            if (t < wanted) lo = mid + 1;
            else hi = mid - 1;
        }
        // A numeric order, a case-insensitive search or items placed by index defeat the
        // binary search: the items are then compared in order.
    }
    for (int32_t i = 0; i < count(); ++i)
        if (textOf(i) == wanted) return i;
    return -1;
}

// Scrolls so that the item is on the top row, or as near to it as a full last page allows. With 10
// items and 4 rows, item 3 shows 3 to 6, while item 8 would need a bottom of 11 and so shows 6 to
// 9. If the whole list fits, nothing happens.
void MorphListModel::DisplayFrom(int32_t ItemIndex) {
    if (!enabled() || count() <= visibleRows_ || visibleRows_ < 1 || ItemIndex < 0 || ItemIndex > count() - 1) return;
    bottomItem_ = ItemIndex + visibleRows_ - 1;
    if (bottomItem_ > count() - 1) {
        bottomItem_ = count() - 1;
        topItem_ = count() - visibleRows_;
    } else {
        topItem_ = ItemIndex;
    }
    DrawList(-1);
}

int32_t MorphListModel::MouseOverIndex(float YPos) const {
    if (!enabled()) return -1;
    // The row comes from the argument, but the area test below uses the stored mouse position.
    // During a drag selection neither that test nor the one against the last item applies, so the
    // result can lie past the end and the caller has to bound it.
    const int32_t index = topItem_ + RowAt(YPos);
    if ((InItemArea(mouseX_, mouseY_) && index <= count() - 1) || dragSelecting_) return index;
    return -1;
}

void MorphListModel::Refresh() {
    if (enabled()) refreshSurface();
}

void MorphListModel::AddImage(const std::string& ImagePath) {
    PictureRef picture = LoadPicture(ImagePath);
    // A picture is known by its position, counted from 0 in the order of the calls; ItemPicture
    // looks it up by that number.
    ItemPictures_.push_back(std::move(picture));
}

// Sets or clears the flags of a range given in either order, with -1 for both ends meaning the
// whole list. The range is cut to the items that exist.
void MorphListModel::ClearOrSelect(int32_t StartIdx, int32_t EndIdx, bool SelectFlag) {
    // Ends of opposite sign are refused, such as -1 and 5. The product is taken in 64 bits because
    // two large indexes would overflow 32.
    if (int64_t(StartIdx) * int64_t(EndIdx) < 0) return;
    if (StartIdx >= 0 && EndIdx >= 0 && StartIdx > EndIdx) std::swap(StartIdx, EndIdx);
    if (EndIdx > count() - 1) EndIdx = count() - 1;
    if (StartIdx == -1 && EndIdx == -1) {
        StartIdx = 0;
        EndIdx = count() - 1;
    }
    StartIdx = std::max(StartIdx, 0);
    if (count() < 1 || (!SelectFlag && SelCount_ < 1)) return;
    // When the range covers the whole list the new count is known in advance, so the old flags
    // need not be compared.
    if (EndIdx - StartIdx + 1 >= count()) {
        for (int32_t i = StartIdx; i <= EndIdx; ++i) items_[size_t(i)]->selected = SelectFlag;
        SelCount_ = SelectFlag ? count() : 0;
    } else {
        int32_t changed = 0;
        for (int32_t i = StartIdx; i <= EndIdx; ++i) {
            // Just the flags that really change are counted: selecting rows 2 to 4 with row 3
            // already selected adds 2 to SelCount_, not 3.
            if (items_[size_t(i)]->selected != SelectFlag) ++changed;
            items_[size_t(i)]->selected = SelectFlag;
        }
        SelCount_ += SelectFlag ? changed : -changed;
    }
    DrawList(-1);
}

std::string MorphListModel::List(int32_t index) const {
    // An index without an item reads as an empty text here, whereas the data, flag and image of an
    // item raise Subscript out of range.
    const Item* it = item(index);
    return it ? it->text : std::string();
}

void MorphListModel::checkItemIndex(int32_t index) const {
    if (index < 0 || index >= count()) subscript();
}

int32_t MorphListModel::ItemData(int32_t index) const {
    if (index == count()) return 0; // the spare slot reads empty
    checkItemIndex(index);
    return items_[size_t(index)]->data;
}

void MorphListModel::setItemData(int32_t index, int32_t value) {
    // Writing is stricter than reading: the spare slot just past the last item can be read as 0
    // but not written.
    checkItemIndex(index);
    items_[size_t(index)]->data = value;
}

bool MorphListModel::Selected(int32_t index) const {
    if (index == count()) return false;
    checkItemIndex(index);
    return items_[size_t(index)]->selected;
}

void MorphListModel::setSelected(int32_t i, bool b) {
    checkItemIndex(i);
    // Read first, because clearing the flags below may take down the flag of this very row.
    const bool old = items_[size_t(i)]->selected;
    if (style() == 0 && multiSelect() == 0) {
        // Has to come before the indexes and the count are rewritten, since it finds the old flag
        // through them.
        clearSingleSelectFlags();
        items_[size_t(i)]->selected = b;
        if (b) {
            ListIndex_ = targetIndex_ = caretIndex_ = i;
            SelCount_ = 1;
        } else if (old) {
            SelCount_ = 0;
            ListIndex_ = targetIndex_ = -1;
            caretIndex_ = 0;
        }
    } else {
        items_[size_t(i)]->selected = b;
        ListIndex_ = caretIndex_ = targetIndex_ = i;
        // The count moves just when the flag does, so repeating the same write leaves SelCount_
        // unchanged.
        if (old && !b) --SelCount_;
        if (!old && b) ++SelCount_;
    }
    if (redrawOn()) DrawList(-1);
}

int32_t MorphListModel::ImageIndex(int32_t index) const {
    if (index == count()) return -1;
    checkItemIndex(index);
    return items_[size_t(index)]->imageIndex;
}

void MorphListModel::setImageIndex(int32_t index, int32_t value) {
    checkItemIndex(index);
    items_[size_t(index)]->imageIndex = value;
    // An item scrolled out of view has nothing to repaint.
    if (IsItemShown(index) && redrawOn()) DrawList(-1);
}

std::string MorphListModel::textOfListIndex() const {
    // With no current item the text raises an error. Index 0 on an empty check-box or multi-select
    // list passes this test and gives an empty text through List.
    if (ListIndex_ == -1) subscript();
    return List(ListIndex_);
}

// ---------------------------------------------------------------------------------------------
// Selection helpers

void MorphListModel::SelectCaretItem() {
    // Makes the target row the current one, in the way that the multi-select mode asks for: 0
    // replaces the selection, while 1 and 2 add to it.
    switch (multiSelect()) {
    case 0: SelectCaretSingle(); break;
    case 1: SelectCaretSimple(); break;
    case 2: SelectCaretExtended(true); break;
    default: break;
    }
}

void MorphListModel::SelectCaretSingle() {
    if (!item(targetIndex_)) return;
    // The old flag is looked up before ListIndex_ and caretIndex_ move. targetIndex_ may already
    // name the new row, so those two are what still leads to the old one.
    clearSingleSelectFlags();
    ListIndex_ = caretIndex_ = targetIndex_;
    items_[size_t(targetIndex_)]->selected = true;
    SelCount_ = 1;
    DrawItem(targetIndex_, true, true);
    refreshSurface();
}

void MorphListModel::SelectCaretSimple() {
    if (!item(targetIndex_)) return;
    // Only a flag that turns True is counted, so the count stays the number of flags.
    if (!items_[size_t(targetIndex_)]->selected) ++SelCount_;
    items_[size_t(targetIndex_)]->selected = true;
    caretIndex_ = ListIndex_ = targetIndex_;
    DrawItem(targetIndex_, true, true);
    refreshSurface();
}

void MorphListModel::SelectCaretExtended(bool countIt) {
    if (!item(targetIndex_)) return;
    caretIndex_ = ListIndex_ = targetIndex_;
    // With countIt false the flag is set without touching SelCount_, so the caller must bring the
    // count up to date, for which RecountSelection can be used.
    if (countIt && !items_[size_t(targetIndex_)]->selected) ++SelCount_;
    items_[size_t(targetIndex_)]->selected = true;
    DrawItem(targetIndex_, true, true);
    refreshSurface();
}

// Accepts the ends in either order and cuts them to the list: 7 and -2 on five items become 0 to
// 4. SelCount_ is not adjusted and nothing is drawn; both are left to the caller.
void MorphListModel::SetSelectedRange(int32_t first, int32_t last, bool on) {
    if (first > last) std::swap(first, last);
    first = std::max(first, 0);
    last = std::min(last, count() - 1);
    for (int32_t i = first; i <= last; ++i) items_[size_t(i)]->selected = on;
}

// A single-select list holds its flag on the row that the last selection put it on, which the
// target, list and caret indexes name: when the flags found there are the whole count, no
// other row is looked at, so that a change costs the same in a list of any length.
void MorphListModel::clearSingleSelectFlags() {
    int32_t cleared = 0;
    for (const int32_t row : {targetIndex_, ListIndex_, caretIndex_})
        if (row >= 0 && row < count() && items_[size_t(row)]->selected) {
            // Taking the flag down at once also keeps a row from being counted twice when several
            // of the indexes name it.
            items_[size_t(row)]->selected = false;
            ++cleared;
        }
    // A difference means that a flag may sit on a row that no index names, as can happen after
    // Sort, so the whole list is swept. SelCount_ itself is left for the caller to set.
    if (cleared != SelCount_)
        for (auto& it : items_) it->selected = false;
}

void MorphListModel::RecountSelection() {
    SelCount_ = int32_t(std::count_if(items_.begin(), items_.end(), [](const auto& it) { return it->selected; }));
}

// Scrolls no further than needed: a caret above the window becomes its top row, one below it the
// bottom row. With 5 rows showing 0 to 4, caret 7 gives bottom 7 and top 3. A caret already in
// view causes no drawing.
void MorphListModel::ScrollCaretIntoView() {
    if (caretIndex_ < topItem_) {
        topItem_ = caretIndex_;
        bottomItem_ = caretIndex_ + visibleRows_ - 1 > count() ? count() - 1 : caretIndex_ + visibleRows_ - 1;
    } else if (caretIndex_ > bottomItem_) {
        bottomItem_ = caretIndex_;
        topItem_ = std::max(0, caretIndex_ - visibleRows_ + 1);
    } else {
        return;
    }
    DrawList(-1);
}

int32_t MorphListModel::RowOfItem(int32_t index) const {
    return (topItem_ <= index && index <= bottomItem_) ? index - topItem_ : -1;
}

// Binary search over the row tops, which must ascend and number at least visibleRows_. With tops
// 0, 20 and 40, y 30 gives row 1. A y above the first row gives 0 and one below the last row gives
// the last, so the result is a usable row even outside the list.
int32_t MorphListModel::RowAt(float y) const {
    if (visibleRows_ < 1) return 0;
    // The search ends at the last row but one, because a row is recognised by the top of the row
    // after it. The last row is reached by lo running past hi: y 50 in the example leaves lo at 2.
    int32_t lo = 0, hi = visibleRows_ - 2;
    const auto& tops = rowTops_;
    while (lo <= hi) {
        const int32_t mid = nearest((lo + hi) / 2.0);
        if (float(tops[size_t(mid)]) <= y && y < float(tops[size_t(mid) + 1])) return mid;
        if (y <= float(tops[size_t(mid)])) hi = mid - 1;
        else lo = mid + 1;
    }
    return std::min(lo, visibleRows_ - 1);
}

// ---------------------------------------------------------------------------------------------
// Colours

void MorphListModel::ApplyEnabledColours() {
    // Copies the enabled member of each colour pair into its active slot, so that code building
    // images reads one set of colours whatever the state. ApplyDisabledColours fills the same
    // slots from the other member.
    for (const PropertyInfo& row : PropertyTable())
        if (row.active != Active::None && row.twin == Twin::Enabled)
            activeColours_[size_t(row.active)] = rawColour(row.id);
    activePicture_ = std::get<PictureRef>(raw(Prop::Picture));
    activePictureMode_ = rawLong(Prop::PictureMode);
}

void MorphListModel::ApplyDisabledColours() {
    for (const PropertyInfo& row : PropertyTable())
        if (row.active != Active::None && row.twin == Twin::Disabled)
            activeColours_[size_t(row.active)] = rawColour(row.id);
    activePicture_ = std::get<PictureRef>(raw(Prop::DisPicture));
    activePictureMode_ = rawLong(Prop::DisPictureMode);
}

void MorphListModel::applyStateColours() {
    if (!enabled()) {
        ApplyDisabledColours();
        return;
    }
    ApplyEnabledColours();
    // The focus colours go over the enabled ones and must therefore follow them. A disabled list
    // returned earlier and shows no focus colours.
    if (hasFocus_) {
        activeColours_[size_t(Active::BorderColor1)] = rawColour(Prop::FocusBorderColor1);
        activeColours_[size_t(Active::BorderColor2)] = rawColour(Prop::FocusBorderColor2);
    }
}

// Carries a newly stored colour into the active set if its state is the one in force. A disabled
// colour written while the list is enabled just stays stored until applyStateColours copies it.
// The two plain border colours are copied in any state.
void MorphListModel::updateActiveCopy(const PropertyInfo& row) {
    if (row.active == Active::None) return;
    bool belongs = false;
    if (row.id == Prop::BorderColor1 || row.id == Prop::BorderColor2) belongs = true;
    else if (row.twin == Twin::Enabled) belongs = enabled();
    else if (row.twin == Twin::Disabled) belongs = !enabled();
    else if (row.twin == Twin::Focus) belongs = enabled() && hasFocus_;
    if (belongs) activeColours_[size_t(row.active)] = rawColour(row.id);
}

OleColor MorphListModel::checkBoxColour() const {
    // Chosen from the stored pair on each call, as are the next two colours, so a change of state
    // needs no copying for them.
    return rawColour(enabled() ? Prop::CheckBoxColor : Prop::DisCheckboxColor);
}
OleColor MorphListModel::checkMarkColour() const {
    return rawColour(enabled() ? Prop::CheckboxArrowColor : Prop::DisCheckboxArrowColor);
}
OleColor MorphListModel::focusFrameColour() const {
    return rawColour(enabled() ? Prop::FocusRectColor : Prop::DisFocusRectColor);
}

// Turns a stored colour into a plain 24-bit value with red in the lowest byte. The top byte tells
// the kind: 0x00 and 0x02 carry the colour itself, 0x80 an index of a system colour, so 0x80000005
// takes the palette's Base role. Anything else gives -1, which no 24-bit colour can equal.
OleColor MorphListModel::TranslateColour(OleColor colour) {
    const uint32_t kind = colour >> 24;
    if (kind == 0x00 || kind == 0x02) return colour & 0xFFFFFFu;
    if (kind != 0x80) return OleColor(-1);
    // System colours by their index, through the application palette's roles.
    static const QPalette::ColorRole roles[] = {
        QPalette::Button,          QPalette::Window,      QPalette::Highlight,   QPalette::Mid,
        QPalette::Window,          QPalette::Base,        QPalette::Shadow,      QPalette::WindowText,
        QPalette::Text,            QPalette::HighlightedText, QPalette::Window,  QPalette::Window,
        QPalette::Mid,             QPalette::Highlight,   QPalette::HighlightedText, QPalette::Button,
        QPalette::Dark,            QPalette::PlaceholderText, QPalette::ButtonText, QPalette::Text,
        QPalette::Light,           QPalette::Shadow,      QPalette::Midlight,    QPalette::ToolTipText,
        QPalette::ToolTipBase,
    };
    const uint32_t index = colour & 0xFFFFFFu;
    // The palette needs a running application object; without one, or with an index past the
    // table, there is no colour to give.
    if (index >= std::size(roles) || !qGuiApp) return OleColor(-1);
    const QColor c = QGuiApplication::palette().color(roles[index]);
    return OleColor(c.red()) | (OleColor(c.green()) << 8) | (OleColor(c.blue()) << 16);
}

// ---------------------------------------------------------------------------------------------
// Properties

PropertyValue MorphListModel::GetProperty(std::string_view name, int32_t index) const {
    const PropertyInfo* row = FindProperty(name);
    if (!row) runtime::raise(438, "Object doesn't support this property or method");
    return GetProperty(row->id, index);
}

void MorphListModel::LetProperty(std::string_view name, const PropertyValue& value, int32_t index) {
    const PropertyInfo* row = FindProperty(name);
    if (!row) runtime::raise(438, "Object doesn't support this property or method");
    LetProperty(row->id, value, index);
}

PropertyValue MorphListModel::GetProperty(Prop id, int32_t index) const {
    const PropertyInfo& row = PropertyRow(id);
    // The refusal applies in user mode; at design time the same property can be read.
    if ((row.access & access::GetRunFails) && userMode()) runtime::raise(393, "Get not supported at runtime");
    // These values live in members, come from the surface or are worked out on the spot, so the
    // copy in values_ may be out of date for them. The remaining properties are read straight from
    // the store.
    switch (id) {
    case Prop::ListCount: return count();
    case Prop::ListIndex: return ListIndex_;
    case Prop::NewIndex: return NewIndex_;
    case Prop::SelCount: return SelCount_;
    case Prop::TopIndex: return TopIndex_;
    case Prop::Text: return textOfListIndex();
    case Prop::List: return List(index);
    case Prop::ItemData: return ItemData(index);
    case Prop::Selected: return Selected(index);
    case Prop::ImageIndex: return ImageIndex(index);
    case Prop::hdc: return surface_->hdc();
    case Prop::hwnd: return surface_->hwnd();
    case Prop::ScaleWidth: return width_;
    case Prop::ScaleHeight: return height_;
    default: return raw(id);
    }
}

// Access checks and conversion come before the first change, so a write refused by them leaves the
// model as it was. After that the steps build on each other: the value is stored, the active
// colour is copied from the store, and the effects build images from the active colours.
void MorphListModel::LetProperty(Prop id, const PropertyValue& value, int32_t index) {
    const PropertyInfo& row = PropertyRow(id);
    if (row.access & access::ReadOnly) runtime::raise(383, "Set not supported (read-only property)");
    if ((row.access & access::SetRunFails) && userMode()) runtime::raise(382, "Set not supported at runtime");
    if ((row.access & access::SetDesignFails) && !userMode()) runtime::raise(387, "Set not permitted");
    if (row.type == PropType::Indexed) {
        switch (id) {
        // An Indexed row would make coerce pass the value on unconverted, and std::get could then
        // fail. The rows of ListCount and Enabled are borrowed for their types, a whole number and
        // a Boolean.
        case Prop::ItemData: setItemData(index, std::get<int32_t>(coerce(PropertyRow(Prop::ListCount), value))); return;
        case Prop::ImageIndex: setImageIndex(index, std::get<int32_t>(coerce(PropertyRow(Prop::ListCount), value))); return;
        case Prop::Selected: setSelected(index, std::get<bool>(coerce(PropertyRow(Prop::Enabled), value))); return;
        default: return;
        }
    }
    const PropertyValue v = coerce(row, value);
    if (row.effects & effect::Special) {
        letSpecial(row, v, index);
        return;
    }
    store(id, v);
    // NewIndex is read from its member, so the stored value has to be repeated there.
    if (id == Prop::NewIndex) NewIndex_ = std::get<int32_t>(v);
    updateActiveCopy(row);
    if (id == Prop::DisPicture) pictureChanged_ = true;
    runEffects(id, row.effects);
}

void MorphListModel::notify(Prop id) { container_->PropertyChanged(PropertyRow(id).name); }

// Carries out the effect bits in a fixed order, whatever their values: the container is told
// first, then images are built, then the layout, then the drawing that uses both, and the surface
// is refreshed last. Moving a drawing step up would paint with old images or row positions.
void MorphListModel::runEffects(Prop id, uint32_t e) {
    if (e & effect::Notify) notify(id);
    if (e & effect::BackGradient) BuildBackImage();
    if (e & effect::SelectionGradient) BuildSelectionImage();
    if (e & effect::ButtonGradient) BuildButtonImage();
    if (e & effect::ThumbGradient) BuildThumbImage();
    if (e & effect::TrackGradient) {
        BuildGradient(15, trackLength_, TranslateColour(active(Active::TrackBarColor1)),
                      TranslateColour(active(Active::TrackBarColor2)), 180, true, trackImage_, false);
        ++imageGeneration_;
    }
    if (e & effect::TrackClickGradient) {
        BuildGradient(15, trackLength_, TranslateColour(rawColour(Prop::TrackClickColor1)),
                      TranslateColour(rawColour(Prop::TrackClickColor2)), 180, true, trackClickImage_, false);
        ++imageGeneration_;
    }
    if (e & effect::Border) BuildBorderImages();
    if (e & effect::ScrollTrack) BuildScrollTrackImages();
    if (e & effect::RowLayout) LayoutRows();
    if (e & effect::ItemLayout) RebuildSurface();
    if (e & effect::Redraw) this->Redraw();
    if (e & effect::ScrollBar) DrawScrollBar(-1);
    if (e & effect::Track) DrawTrack();
    if (e & effect::Refresh) refreshSurface();
}

// LetProperty returns right after this call, so storing, notifying and redrawing are up to the
// case taken here.
void MorphListModel::letSpecial(const PropertyInfo& row, const PropertyValue& v, int32_t) {
    switch (row.id) {
    case Prop::Enabled: letEnabled(std::get<bool>(v)); return;
    case Prop::ListFont: letListFont(std::get<FontInfo>(v)); return;
    case Prop::ListIndex: letListIndex(std::get<int32_t>(v)); return;
    case Prop::Sorted: letSorted(std::get<bool>(v)); return;
    case Prop::Theme: applyTheme(std::get<int32_t>(v)); return;
    case Prop::Picture:
        store(Prop::Picture, v);
        activePicture_ = std::get<PictureRef>(v);
        pictureChanged_ = true;
        runEffects(row.id, effect::Notify | effect::Redraw | effect::Refresh);
        return;
    case Prop::PictureMode:
        store(Prop::PictureMode, v);
        activePictureMode_ = std::get<int32_t>(v);
        runEffects(row.id, effect::Notify | effect::Redraw | effect::Refresh);
        return;
    default: return;
    }
}

void MorphListModel::letListIndex(int32_t v) {
    // An index naming no item is refused before anything changes; 0 stays allowed on an empty
    // check-box or multi-select list, where the control itself puts it.
    const bool zeroOnEmpty = v == 0 && count() == 0 && (style() == 1 || multiSelect() != 0);
    if (v < -1 || v > count() - 1) {
        if (!zeroOnEmpty) subscript();
    }
    ListIndex_ = v;
    if (style() == 0 && multiSelect() == 0) {
        // ListIndex_ already holds the new row at this point; the old flag is found through the
        // target or caret index, or by the full sweep.
        clearSingleSelectFlags();
        if (v == -1) {
            targetIndex_ = -1;
            SelCount_ = 0;
            caretIndex_ = 0;
        } else {
            targetIndex_ = v;
            SelCount_ = 1;
            // Here v names a real item: the exception for 0 on an empty list covers check-box and
            // multi-select lists, which take the other branch.
            items_[size_t(v)]->selected = true;
            caretIndex_ = v;
        }
    } else {
        // In these modes the write moves the caret but changes no flag, so SelCount_ stays as it
        // is.
        caretIndex_ = v;
        if (style() == 1) targetIndex_ = v;
    }
    DrawList(-1);
    notify(Prop::ListIndex);
}

void MorphListModel::letSorted(bool b) {
    store(Prop::Sorted, b);
    // A list loaded with Sorted on is not sorted again by writing True, which would also reset its
    // indexes. Writing False lifts this, so False followed by True does sort. Turning Sorted off
    // leaves the items in their present order.
    if (b && !sortedAtLoad_) Sort(true);
    if (!b) sortedAtLoad_ = false;
    notify(Prop::Sorted);
}

void MorphListModel::letEnabled(bool b) {
    store(Prop::Enabled, b);
    // A disabled control ignores the release, so a held press ends here.
    if (!b) EndPress();
    // Needs the new Enabled value in the store, since it picks the colour set by it. The surface
    // is rebuilt after it because the images take their colours from that set.
    applyStateColours();
    RebuildSurface();
    notify(Prop::Enabled);
    Redraw();
    refreshSurface();
}

void MorphListModel::letListFont(const FontInfo& f) {
    store(Prop::ListFont, f);
    // The row height depends on the font stored just above, and LayoutRows in turn on the height,
    // so the three steps cannot change places.
    measureRowHeight();
    LayoutRows();
    notify(Prop::ListFont);
    Redraw();
    refreshSurface();
}

// Forgets a press or thumb drag without raising an event; used where the matching release will not
// be handled, on disabling and at the end.
void MorphListModel::EndPress() {
    scrollPressPart_ = press::Nothing;
    thumbDragging_ = false;
    pressButton_ = 0;
}

void MorphListModel::Terminate() {
    terminated_ = true;
    EndPress();
    items_.clear();
    ItemPictures_.clear();
}

// ---------------------------------------------------------------------------------------------
// Persistence

void MorphListModel::ReadProperties(const StoredLookup& lookup, const std::string& pictureFolder) {
    for (Prop id : StoredKeysRead()) {
        const PropertyInfo& row = PropertyRow(id);
        // The starting value stands if the key is missing or its text cannot be parsed, so loading
        // does not fail on a bad entry. The font falls back to the container's rather than to the
        // table's default.
        PropertyValue value = id == Prop::ListFont ? PropertyValue(container_->AmbientFont()) : defaultOf(row);
        if (auto text = lookup(row.name))
            if (auto parsed = ParseStored(row.type, *text, pictureFolder)) value = std::move(*parsed);
        // These four are also kept in members, which must be set before the value is moved into
        // the store below.
        switch (id) {
        case Prop::NewIndex: NewIndex_ = std::get<int32_t>(value); break;
        case Prop::SelCount: SelCount_ = std::get<int32_t>(value); break;
        case Prop::TopIndex: TopIndex_ = std::get<int32_t>(value); break;
        case Prop::Text: textValue_ = std::get<std::string>(value); break;
        default: break;
        }
        store(id, std::move(value));
    }
    dragEnabledLoaded_ = rawBool(Prop::DragEnabled);
    // Remembered so that letSorted does not sort the loaded list again when True is written.
    if (rawBool(Prop::Sorted)) sortedAtLoad_ = true;
    // The current index is not taken from the stored data: it starts at -1, or at 0 in a
    // multi-select list. The mode must already be loaded for this choice.
    ListIndex_ = multiSelect() == 0 ? -1 : 0;
    applyStateColours();
    topItem_ = bottomItem_ = -1;
    // Comes last, since layout and images depend on the loaded values and on the colours just
    // applied.
    RebuildSurface();
}

std::vector<std::pair<std::string, std::string>> MorphListModel::WriteProperties(const std::string& folder) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (Prop id : StoredKeysWritten()) {
        const PropertyInfo& row = PropertyRow(id);
        PropertyValue v;
        switch (id) {
        // Item and selection methods change these members without calling store, so the members
        // are written instead of values_. For Text this is the value kept from loading, not the
        // text of the current item.
        case Prop::ListIndex: v = ListIndex_; break;
        case Prop::NewIndex: v = NewIndex_; break;
        case Prop::SelCount: v = SelCount_; break;
        case Prop::TopIndex: v = TopIndex_; break;
        case Prop::Text: v = textValue_; break;
        default: v = raw(id); break;
        }
        out.emplace_back(std::string(row.name), StoredText(row.type, v, folder));
    }
    return out;
}

} // namespace zam::controls
