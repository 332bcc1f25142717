#include "convert.h"
#include "descriptor.h"
#include "errors.h"

#include "runtime/invariant.h"

namespace ledgerly {

NodeCollection::~NodeCollection() = default;

std::shared_ptr<CNode> NodeCollection::NodeItem(int32_t index) const {
    if (index < 1 || index > Count()) detail::raiseRuntime(zam::runtime::err::SubscriptOutOfRange);
    return members_[static_cast<size_t>(index - 1)];
}

std::shared_ptr<CNode> NodeCollection::NodeItem(std::string_view key) const {
    const auto it = positionByKey_.find(std::string(key));
    if (it == positionByKey_.end()) detail::raiseRuntime(zam::runtime::err::InvalidProcedureCall);
    return members_[it->second];
}

void NodeCollection::AddNode(std::shared_ptr<CNode> member, std::string key) {
    if (!member) detail::raiseRuntime(zam::runtime::err::ObjectNotSet);
    const auto [it, added] = positionByKey_.try_emplace(std::move(key), members_.size());
    if (!added) detail::raiseRuntime(detail::err::DuplicateKey);
    try {
        members_.push_back(std::move(member));
    } catch (...) {
        positionByKey_.erase(it);
        throw;
    }
}

// Removing is rare next to adding and finding, so it pays for the positions that move.
void NodeCollection::Remove(int32_t index) {
    if (index < 1 || index > Count()) detail::raiseRuntime(zam::runtime::err::SubscriptOutOfRange);
    const auto at = static_cast<size_t>(index - 1);
    for (auto it = positionByKey_.begin(); it != positionByKey_.end();) {
        if (it->second == at) {
            it = positionByKey_.erase(it);
            continue;
        }
        if (it->second > at) --it->second;
        ++it;
    }
    members_.erase(members_.begin() + static_cast<std::ptrdiff_t>(at));
}

void NodeCollection::Remove(std::string_view key) {
    const auto it = positionByKey_.find(std::string(key));
    if (it == positionByKey_.end()) detail::raiseRuntime(zam::runtime::err::InvalidProcedureCall);
    Remove(static_cast<int32_t>(it->second + 1));
}

void NodeCollection::clear() {
    members_.clear();
    positionByKey_.clear();
}

DataNode::DataNode(const detail::ClassDescriptor& descriptor)
    : desc_(&descriptor),
      values_(descriptor.emptyValues),
      nulls_(descriptor.allNull),
      collections_(descriptor.collections.size()) {
    // The rest of what Reset leaves: ID 0 and a new, empty collection each.
    for (size_t i = 0; i < collections_.size(); ++i) resetCollection(static_cast<int>(i));
}

std::string_view DataNode::ClassName() const { return desc_->className; }
std::string DataNode::NodeName() const { return std::string(desc_->nodeName); }

void DataNode::put(int slot, Variant value) {
    const detail::PropertyDescriptor& p = desc_->properties[static_cast<size_t>(slot)];
    if (p.type == detail::PropType::Long) {
        const int32_t v = std::get<int32_t>(value);
        if (v < p.rule.min || v > p.rule.max) return; // a put rule ignores a bad value silently
    }
    values_[static_cast<size_t>(slot)] = std::move(value);
    nulls_ &= ~(uint64_t{1} << slot);
}

void DataNode::setNull(int slot) {
    values_[static_cast<size_t>(slot)] = detail::emptyValue(desc_->properties[static_cast<size_t>(slot)].type);
    nulls_ |= uint64_t{1} << slot;
}

Variant DataNode::PropertyByName(std::string_view sPropertyName) const {
    if (desc_->idByName && sPropertyName == "ID") return id_;
    const int slot = desc_->slotByName(sPropertyName);
    return slot < 0 ? Variant{} : values_[static_cast<size_t>(slot)];
}

void DataNode::PropertyByName(std::string_view sPropertyName, const Variant& vValue) {
    if (desc_->idByName && sPropertyName == "ID") {
        id_ = std::get<int32_t>(detail::coerce(detail::PropType::Long, vValue));
        return;
    }
    const int slot = desc_->slotByName(sPropertyName);
    if (slot < 0) return;
    put(slot, detail::coerce(desc_->properties[static_cast<size_t>(slot)].type, vValue));
}

void DataNode::Reset() {
    id_ = 0;
    for (size_t i = 0; i < collections_.size(); ++i) resetCollection(static_cast<int>(i));
    values_ = desc_->emptyValues;
    nulls_ = desc_->allNull;
}

void DataNode::addMember(int index, std::shared_ptr<CNode> member) {
    if (!member) detail::raiseRuntime(zam::runtime::err::ObjectNotSet);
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
