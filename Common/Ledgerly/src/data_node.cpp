/*
 * Holds the data tree in memory: an ordered collection with a hash index over its text keys, and
 * the node base that keeps typed values in cells laid out by a class descriptor. A put stores a
 * value and clears the property's bit in a 64-bit null mask; setNull does the reverse. Members
 * enter through addMember, which takes their ID at that moment as the key, and are found again by
 * position or by key. Reset empties the members before it lets go of them, so a caller who still
 * holds one sees it emptied as well.
 */
#include "convert.h"
#include "descriptor.h"
#include "errors.h"

#include "runtime/invariant.h"

namespace ledgerly {

NodeCollection::~NodeCollection() = default;

// Positions count from 1: index 1 reads members_[0], while 0 and Count() + 1 both raise
// SubscriptOutOfRange.
std::shared_ptr<CNode> NodeCollection::NodeItem(int32_t index) const {
    if (index < 1 || index > Count()) detail::raiseRuntime(zam::runtime::err::SubscriptOutOfRange);
    return members_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<CNode> NodeCollection::NodeItem(std::string_view key) const {
    const std::ptrdiff_t at = find(key);
    // An unknown key raises a different error from a position out of range, and callers can tell
    // the two apart by number.
    if (at < 0) detail::raiseRuntime(zam::runtime::err::InvalidProcedureCall);
    return members_[static_cast<size_t>(at)];
}

namespace {
// Keys are mostly a few digits: FNV-1a spreads them well enough for the index and costs
// little next to a general string hash.
size_t keyHash(std::string_view key) {
    uint64_t h = 14695981039346656037ull;
    for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The shift binds tighter than the xor, so the high bits are folded into the low ones, which
    // are all that the index mask keeps.
    return static_cast<size_t>(h ^ h >> 29);
}
} // namespace

// Probes from the key's home slot to the next ones, wrapping at the end. An entry is position + 1,
// so 0 means a free slot and ends the search. For an unknown key nothing else ends the loop, so
// the index must always keep a free slot; the half-full limit in AddNode and reindex sees to that.
std::ptrdiff_t NodeCollection::find(std::string_view key) const {
    if (index_.empty()) return -1;
    const size_t mask = index_.size() - 1;
    for (size_t i = keyHash(key) & mask;; i = (i + 1) & mask) {
        const uint32_t entry = index_[i];
        if (entry == 0) return -1;
        if (keys_[entry - 1] == key) return static_cast<std::ptrdiff_t>(entry - 1);
    }
}

// Expects the key in keys_ already and not yet in the index: it takes the first free slot and does
// not look for duplicates.
void NodeCollection::indexAt(size_t position) {
    const size_t mask = index_.size() - 1;
    size_t i = keyHash(keys_[position]) & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = static_cast<uint32_t>(position + 1);
}

void NodeCollection::reindex() {
    // The size must stay a power of two, because size - 1 serves as the bit mask. Five keys need
    // at least 10 slots, so 8 doubles to 16.
    size_t size = 8;
    while (size < keys_.size() * 2) size *= 2; // at most half full
    index_.assign(size, 0);
    for (size_t i = 0; i < keys_.size(); ++i) indexAt(i);
}

void NodeCollection::AddNode(std::shared_ptr<CNode> member, std::string key) {
    if (!member) detail::raiseRuntime(zam::runtime::err::ObjectNotSet);
    if (find(key) >= 0) detail::raiseRuntime(detail::err::DuplicateKey);
    // What can fail comes first and leaves the collection as it was.
    std::vector<uint32_t> grown;
    // With 8 slots the fourth key still fits (8 > 8 is false); the fifth gives 10 > 8 and the
    // index doubles to 16.
    if ((keys_.size() + 1) * 2 > index_.size()) grown.assign(index_.empty() ? 8 : index_.size() * 2, 0);
    members_.push_back(std::move(member));
    // members_ and keys_ run in parallel by position, so when the key cannot be stored the member
    // just added must go again.
    try {
        keys_.push_back(std::move(key));
    } catch (...) {
        members_.pop_back();
        throw;
    }
    if (grown.empty()) {
        indexAt(keys_.size() - 1);
        return;
    }
    index_.swap(grown);
    // A key's slot depends on the mask, so after growing, every key is placed anew. Nothing
    // allocates from here on.
    for (size_t i = 0; i < keys_.size(); ++i) indexAt(i);
}

// Removing is rare next to adding and finding, so it pays for the index made anew.
void NodeCollection::Remove(int32_t index) {
    if (index < 1 || index > Count()) detail::raiseRuntime(zam::runtime::err::SubscriptOutOfRange);
    const auto at = static_cast<std::ptrdiff_t>(index - 1);
    members_.erase(members_.begin() + at);
    keys_.erase(keys_.begin() + at);
    // Entries hold positions, and those after the removed member have moved down by one. Freeing
    // just one slot would also cut probe runs that pass through it.
    reindex();
}

void NodeCollection::Remove(std::string_view key) {
    const std::ptrdiff_t at = find(key);
    if (at < 0) detail::raiseRuntime(zam::runtime::err::InvalidProcedureCall);
    // find counts from 0 and the overload called here from 1.
    Remove(static_cast<int32_t>(at + 1));
}

void NodeCollection::clear() {
    members_.clear();
    keys_.clear();
    // With no slots at all, find answers -1 at once and the next AddNode starts again at 8.
    index_.clear();
}

// Keeps a pointer to the descriptor, which must therefore outlive the node. The collection slots
// start out null, so resetCollection has no members to reset here.
DataNode::DataNode(const detail::ClassDescriptor& descriptor)
    : desc_(&descriptor), collections_(descriptor.collections.size()) {
    setEmpty();
    // The rest of what Reset leaves: ID 0 and a new, empty collection each.
    for (size_t i = 0; i < collections_.size(); ++i) resetCollection(static_cast<int>(i));
}

// Copies the cells the descriptor prepared. A String cell holds no text but a number into texts_,
// so the cells and texts_ must be laid out by the same descriptor.
void DataNode::setEmpty() {
    const std::vector<detail::Cell>& empty = desc_->emptyCells;
    if (empty.size() <= kInlineCells) std::copy(empty.begin(), empty.end(), cells_.begin());
    else moreCells_ = empty;
    texts_.assign(desc_->textCount, std::string());
    nulls_ = desc_->allNull;
}

std::string_view DataNode::ClassName() const { return desc_->className; }
std::string DataNode::NodeName() const { return std::string(desc_->nodeName); }

// The value must already hold the exact type of the property, or std::get throws; PropertyByName
// converts with coerce first.
void DataNode::put(int slot, Variant value) {
    const detail::PropertyDescriptor& p = desc_->properties[static_cast<size_t>(slot)];
    detail::Cell& c = cell(slot);
    switch (p.type) {
    case detail::PropType::Long: {
        const int32_t v = std::get<int32_t>(value);
        // Leaving here also skips the null flag: a put of -5 under a range from 0 to 100000 leaves
        // an old 250 in place, and a null property null.
        if (v < p.rule.min || v > p.rule.max) return; // a put rule ignores a bad value silently
        c.whole = v;
        break;
    }
    case detail::PropType::Double: c.real = std::get<double>(value); break;
    case detail::PropType::Date: c.real = std::get<Date>(value).serial; break;
    case detail::PropType::Boolean: c.flag = std::get<bool>(value); break;
    case detail::PropType::String: texts_[c.text] = std::move(std::get<std::string>(value)); break;
    }
    nulls_ &= ~(uint64_t{1} << slot);
}

// Only for String slots: the cell is read as a text number without a check of the type.
void DataNode::putText(int slot, std::string_view text) {
    texts_[cell(slot).text].assign(text);
    nulls_ &= ~(uint64_t{1} << slot);
}

// Stores the type's zero beneath the flag, so value() gives 0, false or empty text for a null
// property and only the flag tells it apart. A String cell keeps its text number; just the text is
// cleared.
void DataNode::setNull(int slot) {
    detail::Cell& c = cell(slot);
    switch (desc_->properties[static_cast<size_t>(slot)].type) {
    case detail::PropType::Long: c.whole = 0; break;
    case detail::PropType::Double:
    case detail::PropType::Date: c.real = 0; break;
    case detail::PropType::Boolean: c.flag = false; break;
    case detail::PropType::String: texts_[c.text].clear(); break;
    }
    nulls_ |= uint64_t{1} << slot;
}

Variant DataNode::value(size_t slot) const {
    const detail::Cell& c = cell(static_cast<int>(slot));
    switch (desc_->properties[slot].type) {
    case detail::PropType::Long: return c.whole;
    case detail::PropType::Double: return c.real;
    case detail::PropType::Date: return Date{c.real};
    case detail::PropType::Boolean: return c.flag;
    case detail::PropType::String: return texts_[c.text];
    }
    return {};
}

// Names match by exact case. An unknown name gives an empty Variant, not an error.
Variant DataNode::PropertyByName(std::string_view sPropertyName) const {
    if (desc_->idByName && sPropertyName == "ID") return id_;
    const int slot = desc_->slotByName(sPropertyName);
    return slot < 0 ? Variant{} : value(static_cast<size_t>(slot));
}

void DataNode::PropertyByName(std::string_view sPropertyName, const Variant& vValue) {
    if (desc_->idByName && sPropertyName == "ID") {
        id_ = std::get<int32_t>(detail::coerce(detail::PropType::Long, vValue));
        return;
    }
    const int slot = desc_->slotByName(sPropertyName);
    // An unknown name is ignored before the value is converted, so even a value that would not
    // convert raises nothing.
    if (slot < 0) return;
    put(slot, detail::coerce(desc_->properties[static_cast<size_t>(slot)].type, vValue));
}

// Members reset their own collections in turn, so the calls go as deep as the tree.
void DataNode::Reset() {
    id_ = 0;
    for (size_t i = 0; i < collections_.size(); ++i) resetCollection(static_cast<int>(i));
    setEmpty();
}

void DataNode::addMember(int index, std::shared_ptr<CNode> member) {
    if (!member) detail::raiseRuntime(zam::runtime::err::ObjectNotSet);
    // The key is the ID as decimal text, such as "12", so two members with the same ID raise
    // DuplicateKey. A later change of the ID does not change the key.
    std::string key = zam::runtime::invariantNumberText(static_cast<int64_t>(member->ID()));
    collections_[static_cast<size_t>(index)]->AddNode(std::move(member), std::move(key));
}

void DataNode::resetCollection(int index) {
    auto& slot = collections_[static_cast<size_t>(index)];
    if (slot) {
        // A member that a caller still holds is reset too; the old collection is left empty.
        for (const auto& member : slot->members_) member->Reset();
        slot->clear();
    }
    slot = desc_->collections[static_cast<size_t>(index)].newCollection();
}

namespace {
// The failure comes back as a status and is not thrown, so callers have to look at the result.
std::shared_ptr<CStatus> unimplemented(std::string_view source) {
    auto status = std::make_shared<CStatus>();
    status->SetError(STATUS_UNIMPLEMENTED, std::string(source));
    return status;
}
} // namespace

std::shared_ptr<CStatus> DataNode::ExportTXT(int16_t) { return unimplemented(desc_->txtSource); }
std::shared_ptr<CStatus> DataNode::ExportPDF(Variant&) { return unimplemented("Function CNode_ExportPDF"); }
std::shared_ptr<CStatus> DataNode::ExportPostScript(int16_t) {
    return unimplemented("Function CNode_ExportPostScript");
}

} // namespace ledgerly
