#pragma once
#include "ledgerly/classes.h"

#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ledgerly::detail {

enum class PropType : uint8_t { Long, Double, String, Date, Boolean };

// A Long property's allowed range; a put outside it is ignored.
struct PutRule {
    int64_t min = std::numeric_limits<int64_t>::min();
    int64_t max = std::numeric_limits<int64_t>::max();
};

struct PropertyDescriptor {
    std::string_view name;
    std::string_view element; // also the property's name for PropertyByName
    PropType type;
    PutRule rule;
};

// A further name that PropertyByName accepts for a property.
struct NameAlias {
    std::string_view name;
    int slot;
};

struct CollectionDescriptor {
    std::string_view memberNodeName;
    std::shared_ptr<DataNode> (*newMember)();
    std::shared_ptr<NodeCollection> (*newCollection)();
};

// What a child element of a node element stands for.
struct ElementTarget {
    enum Kind : uint8_t { None, Property, Member } kind = None;
    int index = -1;
};

struct ClassDescriptor {
    std::string_view className;
    std::string_view nodeName;
    std::span<const PropertyDescriptor> properties;
    std::span<const NameAlias> aliases;
    std::span<const CollectionDescriptor> collections;
    bool idByName = false; // PropertyByName answers "ID"
    std::string_view txtSource = "Function ExportTXT";

    // Built from the tables above when the descriptor is made.
    std::vector<Cell> emptyCells; // what the null setters store, slot by slot; texts numbered
    uint32_t textCount = 0;       // properties of type String
    uint64_t allNull = 0;             // every property's null flag
    // The markup an export writes, made once: per property "<E>", "</E>", "<E/>" and
    // "<E null=\"true\"/>"; for the node "<N id=\"" and "</N>".
    struct Tags {
        std::string open, close, empty, null;
    };
    std::vector<Tags> tags;
    std::string nodeOpen, nodeClose;
    std::unordered_map<std::string_view, int> byName;
    std::unordered_map<std::string_view, ElementTarget> byElement;

    int slotByName(std::string_view name) const {
        const auto it = byName.find(name);
        return it == byName.end() ? -1 : it->second;
    }
    ElementTarget target(std::string_view element) const {
        const auto it = byElement.find(element);
        return it == byElement.end() ? ElementTarget{} : it->second;
    }
};

const ClassDescriptor& curveDatumDescriptor();
const ClassDescriptor& distortionDatumDescriptor();
const ClassDescriptor& speechMapDatumDescriptor();
const ClassDescriptor& curveDescriptor();
const ClassDescriptor& examinationDescriptor();
const ClassDescriptor& testDefinitionDescriptor();
const ClassDescriptor& clientAidDescriptor();
const ClassDescriptor& clientDescriptor();
const ClassDescriptor& clientsDescriptor();

} // namespace ledgerly::detail
