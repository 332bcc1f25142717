#pragma once
#include "ledgerly/object.h"
#include "ledgerly/status.h"

#include <pugixml.hpp>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ledgerly {

// The node interface that every data class implements. Exports and imports answer with a
// status and never raise; PropertyByName put and CreateXMLElement raise AutomationError.
class LEDGERLY_API CNode : public CObject {
public:
    virtual std::string NodeName() const = 0;
    virtual void ID(int32_t lValue) = 0;
    virtual int32_t ID() const = 0;
    virtual Variant PropertyByName(std::string_view sPropertyName) const = 0;
    virtual void PropertyByName(std::string_view sPropertyName, const Variant& vValue) = 0;
    // Builds this node's element with its subtree as the last top-level node of Document and
    // hands it back in ThisNode; the caller moves it where it belongs (append_move).
    virtual void CreateXMLElement(pugi::xml_document* Document, pugi::xml_node& ThisNode) = 0;
    virtual std::shared_ptr<CStatus> ExportXMLPath(const std::string& sFilePath) = 0;
    virtual std::shared_ptr<CStatus> ExportXMLFileHandle(int16_t iFileHandle) = 0;
    // An empty Document receives a new one (declaration, comment, this node's element).
    virtual std::shared_ptr<CStatus> ExportXMLDocument(std::shared_ptr<pugi::xml_document>& Document) = 0;
    virtual std::shared_ptr<CStatus> ExportXMLNode(pugi::xml_document* Document, pugi::xml_node ParentNode) = 0;
    virtual std::shared_ptr<CStatus> ImportXMLNode(pugi::xml_node ThisNode) = 0;
    virtual std::shared_ptr<CStatus> ExportTXT(int16_t iFileHandle) = 0;
    virtual std::shared_ptr<CStatus> ExportPDF(Variant& oParam1) = 0;
    virtual std::shared_ptr<CStatus> ExportPostScript(int16_t iFileHandle) = 0;
    virtual void Reset() = 0;
};

// A keyed collection of nodes, counted from 1 in insertion order. Keys are unique; positions
// outside 1..Count raise 9, unknown keys 5, a key already present 457.
class LEDGERLY_API NodeCollection {
public:
    virtual ~NodeCollection();

    int32_t Count() const { return static_cast<int32_t>(members_.size()); }
    std::shared_ptr<CNode> NodeItem(int32_t index) const;
    std::shared_ptr<CNode> NodeItem(std::string_view key) const;
    void Remove(int32_t index);
    void Remove(std::string_view key);

    auto begin() const { return members_.begin(); }
    auto end() const { return members_.end(); }

protected:
    // Only a class's own members go in: through Collection<T> or the container's add.
    void AddNode(std::shared_ptr<CNode> member, std::string key);

private:
    friend class DataNode;
    void clear();
    // Position (from 0) of the member under key, or -1.
    std::ptrdiff_t find(std::string_view key) const;
    void indexAt(size_t position);
    void reindex();

    std::vector<std::shared_ptr<CNode>> members_;
    std::vector<std::string> keys_; // as members_ counts
    // Open addressing over the keys, a power of two in size: 0 is free, else position + 1.
    // Most keys are short numbers, so the index costs no allocation per member.
    std::vector<uint32_t> index_;
};

// The same collection, handing out its members as their own class.
template <class T>
class Collection : public NodeCollection {
public:
    std::shared_ptr<T> Item(int32_t index) const { return std::static_pointer_cast<T>(NodeItem(index)); }
    std::shared_ptr<T> Item(std::string_view key) const { return std::static_pointer_cast<T>(NodeItem(key)); }
    void Add(std::shared_ptr<T> member, std::string key) { AddNode(std::move(member), std::move(key)); }
};

namespace detail {
struct ClassDescriptor;
struct TextBlocks;
using LongGet = int32_t;
using LongPut = int32_t;
using DoubleGet = double;
using DoublePut = double;
using StringGet = const std::string&;
using StringPut = std::string;
using DateGet = Date;
using DatePut = Date;
using BooleanGet = bool;
using BooleanPut = bool;

// One property's value as a node keeps it: its type is the slot's, so no tag is kept. A text
// lives in the node's list of texts, and the cell holds its place there.
union Cell {
    int32_t whole;
    double real; // a Double, or a Date's serial
    bool flag;
    uint32_t text;
};
} // namespace detail

// The one implementation of the node interface: a class's descriptor (node name, properties
// with their element names, put rules and by-name names, collections) drives identity,
// null flags, reset, access by name, export and import.
class LEDGERLY_API DataNode : public CNode {
public:
    std::string_view ClassName() const override;
    std::string NodeName() const override;
    void ID(int32_t lValue) override { id_ = lValue; }
    int32_t ID() const override { return id_; }
    Variant PropertyByName(std::string_view sPropertyName) const override;
    void PropertyByName(std::string_view sPropertyName, const Variant& vValue) override;
    void CreateXMLElement(pugi::xml_document* Document, pugi::xml_node& ThisNode) override;
    std::shared_ptr<CStatus> ExportXMLPath(const std::string& sFilePath) override;
    std::shared_ptr<CStatus> ExportXMLFileHandle(int16_t iFileHandle) override;
    std::shared_ptr<CStatus> ExportXMLDocument(std::shared_ptr<pugi::xml_document>& Document) override;
    std::shared_ptr<CStatus> ExportXMLNode(pugi::xml_document* Document, pugi::xml_node ParentNode) override;
    std::shared_ptr<CStatus> ImportXMLNode(pugi::xml_node ThisNode) override;
    std::shared_ptr<CStatus> ExportTXT(int16_t iFileHandle) override;
    std::shared_ptr<CStatus> ExportPDF(Variant& oParam1) override;
    std::shared_ptr<CStatus> ExportPostScript(int16_t iFileHandle) override;
    void Reset() override;

protected:
    explicit DataNode(const detail::ClassDescriptor& descriptor);

    int32_t getLong(int slot) const { return cell(slot).whole; }
    double getDouble(int slot) const { return cell(slot).real; }
    const std::string& getString(int slot) const { return texts_[cell(slot).text]; }
    Date getDate(int slot) const { return Date{cell(slot).real}; }
    bool getBoolean(int slot) const { return cell(slot).flag; }
    void putLong(int slot, int32_t value) { put(slot, Variant(value)); }
    void putDouble(int slot, double value) { put(slot, Variant(value)); }
    void putString(int slot, std::string value) { put(slot, Variant(std::move(value))); }
    void putDate(int slot, Date value) { put(slot, Variant(value)); }
    void putBoolean(int slot, bool value) { put(slot, Variant(value)); }

    template <class T>
    std::shared_ptr<Collection<T>> collection(int index) const {
        return std::static_pointer_cast<Collection<T>>(collections_[index]);
    }
    // Adds the member itself under its ID's text; 457 when that key is present.
    void addMember(int index, std::shared_ptr<CNode> member);
    // Resets and removes every member, then starts a new, empty collection.
    void resetCollection(int index);

private:
    // Stores a value of the slot's type through its put rule (a value that breaks it is ignored).
    void put(int slot, Variant value);
    void setNull(int slot);
    // A String slot's put, without a text of its own first.
    void putText(int slot, std::string_view text);
    // The state of a new object: every value empty and null.
    void setEmpty();
    // A slot's value as the automation interface passes it.
    Variant value(size_t slot) const;
    const detail::Cell& cell(int slot) const {
        return moreCells_.empty() ? cells_[static_cast<size_t>(slot)] : moreCells_[static_cast<size_t>(slot)];
    }
    detail::Cell& cell(int slot) { return const_cast<detail::Cell&>(std::as_const(*this).cell(slot)); }
    // Appends this node's element with its subtree as the last child of parent; a failure
    // removes what was appended and passes on.
    pugi::xml_node appendElement(pugi::xml_node parent) const;
    // Writes the element with its subtree as a file holds it: the text of appendElement's
    // element without the layout text nodes. Text that XML cannot carry is refused.
    void writeElement(detail::TextBlocks& out) const;
    // The declaration, the creation comment and the element, as a file holds them.
    void writeDocument(detail::TextBlocks& out) const;
    // The import without its own status: null on success, else the failure's status (a
    // member's own status object when a member failed).
    std::shared_ptr<CStatus> importNode(pugi::xml_node node);

    const detail::ClassDescriptor* desc_;
    int32_t id_ = 0;
    // The values, slot by slot: in cells_ for a class with few properties, as the data points
    // are, so that the many small nodes of a list need no allocation for them; else in moreCells_.
    static constexpr size_t kInlineCells = 6;
    std::array<detail::Cell, kInlineCells> cells_{};
    std::vector<detail::Cell> moreCells_;
    std::vector<std::string> texts_;
    uint64_t nulls_ = 0; // one bit per property

    std::vector<std::shared_ptr<NodeCollection>> collections_;
};

} // namespace ledgerly
