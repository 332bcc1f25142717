// The export and import steps that every data class shares.
#include "convert.h"
#include "descriptor.h"
#include "errors.h"

#include "runtime/datetime.h"
#include "runtime/files.h"
#include "runtime/invariant.h"
#include "runtime/numbers.h"

#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerly {
namespace rt = zam::runtime;

// Collects a file's text in blocks, so that a large document is never copied to grow. With a
// file number to stream to, each full block goes to the file at once and is used again. The
// pieces are short (a tag, a name, a number): the common case is one copy into the room left.
struct detail::TextBlocks {
    static constexpr size_t kBlock = size_t{1} << 20;
    int16_t streamTo = 0;
    std::vector<std::string> blocks;

    TextBlocks& operator<<(std::string_view text) {
        if (text.size() <= static_cast<size_t>(end_ - at_)) {
            std::memcpy(at_, text.data(), text.size());
            at_ += text.size();
            return *this;
        }
        return spill(text);
    }
    // Text content: the markup characters as references, and carriage returns too, which a
    // reader would otherwise fold into the line feed after them.
    void escaped(std::string_view text) {
        size_t start = 0;
        for (size_t i = 0; i < text.size(); ++i) {
            const char c = text[i];
            const char* ref = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : c == '\r' ? "&#13;" : nullptr;
            if (!ref) continue;
            *this << text.substr(start, i - start) << ref;
            start = i + 1;
        }
        *this << text.substr(start);
    }
    // Cuts the last block to what was written into it: then `blocks` is the whole text (or,
    // when streaming, what the file has yet to get).
    void finish() {
        if (!blocks.empty()) blocks.back().resize(kBlock - static_cast<size_t>(end_ - at_));
        at_ = end_ = nullptr;
    }

private:
    TextBlocks& spill(std::string_view text) {
        while (!text.empty()) {
            if (at_ == end_) {
                if (blocks.empty() || !streamTo) {
                    blocks.emplace_back().resize(kBlock);
                } else {
                    rt::putText(streamTo, blocks.back());
                }
                at_ = blocks.back().data();
                end_ = at_ + kBlock;
            }
            const size_t n = std::min(text.size(), static_cast<size_t>(end_ - at_));
            std::memcpy(at_, text.data(), n);
            at_ += n;
            text.remove_prefix(n);
        }
        return *this;
    }
    char* at_ = nullptr;
    char* end_ = nullptr;
};

namespace {

constexpr const char* kLineBreak = "\r\n";

void appendLineBreak(pugi::xml_node parent) { parent.append_child(pugi::node_pcdata).set_value(kLineBreak); }

// The name without any namespace prefix.
std::string_view baseName(const char* name) {
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// Whether a node's name is exactly the given name, prefix and all.
bool sameName(const char* name, std::string_view expected) {
    for (const char c : expected)
        if (*name++ != c) return false;
    return *name == '\0';
}

// The first "null" attribute decides, as attribute("null") finds it.
bool isNullElement(pugi::xml_node node) {
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        if (sameName(a.name(), "null")) return sameName(a.value(), "true");
    return false;
}

// Walks the subtree without recursion: the depth of an imported document is the sender's.
void appendText(pugi::xml_node root, std::string& out) {
    for (pugi::xml_node node = root.first_child(); node;) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) out += node.value();
        if (node.type() == pugi::node_element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != root && !node.next_sibling()) node = node.parent();
        if (node == root) break;
        node = node.next_sibling();
    }
}

// The element's text: every text below it, in document order. The usual single text node is
// handed out as it stands; `joined` holds the text when there are more.
std::string_view elementText(pugi::xml_node node, std::string& joined) {
    const pugi::xml_node first = node.first_child();
    if (!first) return {};
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    joined.clear();
    appendText(node, joined);
    return joined;
}

// The declaration and the creation comment that begin every document of the library.
void beginDocument(pugi::xml_document& document) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    const std::string created = "document created " + rt::isoDateText(rt::now());
    document.append_child(pugi::node_comment).set_value(created.c_str());
}

// Offset of the first byte that XML 1.0 in UTF-8 cannot hold (a control character, a
// malformed or overlong sequence, a surrogate, U+FFFE/U+FFFF), or npos.
size_t firstInvalidXmlByte(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
            ++i;
            continue;
        }
        size_t len = 0;
        uint32_t cp = 0;
        if (c >= 0xC2 && c <= 0xDF) len = 2, cp = c & 0x1F;
        else if (c >= 0xE0 && c <= 0xEF) len = 3, cp = c & 0x0F;
        else if (c >= 0xF0 && c <= 0xF4) len = 4, cp = c & 0x07;
        else return i;
        if (i + len > n) return i;
        for (size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            cp = cp << 6 | (s[i + k] & 0x3F);
        }
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF) || cp == 0xFFFE || cp == 0xFFFF)
            return i;
        i += len;
    }
    return std::string_view::npos;
}

// A file's text must read back as XML: element names and numbers are ours, so only the texts
// can break it, and a text that would is refused before anything is written.
void checkXmlText(std::string_view text, std::string_view element) {
    if (const size_t bad = firstInvalidXmlByte(text); bad != std::string_view::npos)
        detail::raiseXml("The text of " + std::string(element) + " holds a character that XML cannot carry, at " +
                         std::to_string(bad) + ".");
}

bool hasRootElement(const pugi::xml_document& document) {
    for (pugi::xml_node child = document.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) return true;
    return false;
}

std::shared_ptr<CStatus> success() { return std::make_shared<CStatus>(); }

std::shared_ptr<CStatus> trapped() {
    auto status = std::make_shared<CStatus>();
    status->OperatorEqualsErr();
    return status;
}

// Writes a file in full beside the target, then renames it over the target: a failure keeps
// the old file, the new one is readable by its owner only, and a link at the target is
// replaced rather than followed.
template <class Write>
void replaceFile(const std::string& path, Write&& write) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC); // created with mode 0600
    if (fd < 0) rt::raiseFileError(errno);
    int16_t number = 0;
    try {
        ::fchmod(fd, 0600);
        number = static_cast<int16_t>(rt::freeFile());
        rt::attachFile(number, fd);
        write(number);
        rt::flushFile(number);
        rt::closeFile(number);
        if (::rename(temp.c_str(), path.c_str()) != 0) rt::raiseFileError(errno);
    } catch (...) {
        if (number && rt::isFileOpen(number)) rt::closeFile(number);
        else if (!number) ::close(fd);
        ::unlink(temp.c_str());
        throw;
    }
    // The rename reaches the disk with the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace

pugi::xml_node DataNode::appendElement(pugi::xml_node parent) const {
    pugi::xml_node element = parent.append_child(desc_->nodeName.data());
    try {
        element.append_attribute("id").set_value(rt::invariantNumberText(static_cast<int64_t>(id_)).c_str());
        for (size_t i = 0; i < desc_->properties.size(); ++i) {
            const detail::PropertyDescriptor& p = desc_->properties[i];
            appendLineBreak(element);
            pugi::xml_node value = element.append_child(p.element.data());
            if (nulls_ >> i & 1) {
                value.append_attribute("null").set_value("true");
                continue;
            }
            const std::string text =
                p.type == detail::PropType::String ? texts_[cell(static_cast<int>(i)).text] : detail::valueText(p.type, this->value(i));
            if (!text.empty()) value.append_child(pugi::node_pcdata).set_value(text.c_str());
        }
        for (const auto& members : collections_) {
            for (const auto& member : *members) {
                appendLineBreak(element);
                static_cast<const DataNode&>(*member).appendElement(element);
                appendLineBreak(element);
            }
        }
        appendLineBreak(element);
    } catch (...) {
        parent.remove_child(element);
        throw;
    }
    return element;
}

void DataNode::writeElement(detail::TextBlocks& out) const {
    char digits[24];
    const auto whole = [&](int64_t n) {
        const auto r = std::to_chars(digits, digits + sizeof digits, n);
        return std::string_view(digits, static_cast<size_t>(r.ptr - digits));
    };
    out << desc_->nodeOpen << whole(id_) << "\">";
    for (size_t i = 0; i < desc_->properties.size(); ++i) {
        const detail::PropertyDescriptor& p = desc_->properties[i];
        const auto& tags = desc_->tags[i];
        if (nulls_ >> i & 1) {
            out << tags.null;
            continue;
        }
        // Numbers go straight from the cell: no value object, no string of their own for wholes.
        const detail::Cell& c = cell(static_cast<int>(i));
        switch (p.type) {
        case detail::PropType::String: {
            const std::string& text = texts_[c.text];
            checkXmlText(text, p.element);
            if (text.empty()) {
                out << tags.empty;
                continue;
            }
            out << tags.open;
            out.escaped(text);
            break;
        }
        case detail::PropType::Long: out << tags.open << whole(c.whole); break;
        case detail::PropType::Double:
            if (!std::isfinite(c.real)) detail::raiseRuntime(rt::err::Overflow);
            out << tags.open << rt::invariantNumberText(c.real);
            break;
        default: out << tags.open << detail::valueText(p.type, value(i)); break;
        }
        out << tags.close;
    }
    for (const auto& members : collections_)
        for (const auto& member : *members) static_cast<const DataNode&>(*member).writeElement(out);
    out << desc_->nodeClose;
}

// What reaches a file is the text of the document that ExportXMLDocument builds, as a parser
// that drops white-space-only text reads it back: written so directly, it needs no second
// document.
void DataNode::writeDocument(detail::TextBlocks& out) const {
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!--document created " << rt::isoDateText(rt::now()) << "-->";
    writeElement(out);
}

void DataNode::CreateXMLElement(pugi::xml_document* Document, pugi::xml_node& ThisNode) {
    if (!Document) detail::raiseRuntime(rt::err::ObjectNotSet);
    ThisNode = appendElement(*Document);
}

std::shared_ptr<CStatus> DataNode::ExportXMLNode(pugi::xml_document* Document, pugi::xml_node ParentNode) {
    try {
        if (!Document) detail::raiseStatus(STATUS_UNINIT_OBJECT_1, "Supplied Document Parameter");
        if (!ParentNode) detail::raiseStatus(STATUS_UNINIT_OBJECT_2, "Supplied Parent Node Parameter");
        const pugi::xml_node element = appendElement(ParentNode);
        ParentNode.insert_child_before(pugi::node_pcdata, element).set_value(kLineBreak);
        appendLineBreak(ParentNode);
        return success();
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::ExportXMLDocument(std::shared_ptr<pugi::xml_document>& Document) {
    try {
        if (!Document) {
            Document = std::make_shared<pugi::xml_document>();
            beginDocument(*Document);
        } else if (hasRootElement(*Document)) {
            detail::raiseXml("Only one top level element is allowed in an XML document.");
        }
        appendElement(*Document);
        return success();
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::ExportXMLFileHandle(int16_t iFileHandle) {
    try {
        if (iFileHandle < 1 || iFileHandle > rt::kMaxFileNumber) detail::raiseStatus(STATUS_BADHANDLE, "1");
        if (!rt::isFileOpen(iFileHandle)) detail::raiseRuntime(rt::err::BadFileNameOrNumber);
        // A caller's file receives nothing unless the whole text could be made.
        detail::TextBlocks text;
        writeDocument(text);
        text.finish();
        for (const std::string& block : text.blocks) rt::putText(iFileHandle, block);
        return success();
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::ExportXMLPath(const std::string& sFilePath) {
    try {
        if (sFilePath.empty()) detail::raiseStatus(STATUS_BADPATH, "1");
        // The temporary file can take the text as it is made: a failure discards it.
        replaceFile(sFilePath, [this](int16_t number) {
            detail::TextBlocks text;
            text.streamTo = number;
            writeDocument(text);
            text.finish();
            for (const std::string& block : text.blocks) rt::putText(number, block);
        });
        return success();
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::importNode(pugi::xml_node node) {
    try {
        if (!node) detail::raiseStatus(STATUS_UNINIT_OBJECT_1, "Supplied This Node Parameter");
        // Only an element has attributes; the document node or a text node cannot be read.
        if (node.type() != pugi::node_element) detail::raiseRuntime(rt::err::ObjectNotSet);
        if (const pugi::xml_attribute id = node.attribute("id"))
            if (auto value = detail::readValueText(detail::PropType::Long, id.value())) id_ = std::get<int32_t>(*value);
        std::string joined;
        // Files hold the value elements in export order and the members one after another,
        // so the element after the last one read is tried before the name is looked up.
        size_t nextProperty = 0;
        int lastMember = -1;
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const char* name = child.name();
            detail::ElementTarget target;
            if (nextProperty < desc_->properties.size() && sameName(name, desc_->properties[nextProperty].element))
                target = {detail::ElementTarget::Property, static_cast<int>(nextProperty)};
            else if (lastMember >= 0 && sameName(name, desc_->collections[static_cast<size_t>(lastMember)].memberNodeName))
                target = {detail::ElementTarget::Member, lastMember};
            else
                target = desc_->target(baseName(name));
            if (target.kind == detail::ElementTarget::Property) nextProperty = static_cast<size_t>(target.index) + 1;
            else if (target.kind == detail::ElementTarget::Member) lastMember = target.index;
            if (target.kind == detail::ElementTarget::Property) {
                if (isNullElement(child)) {
                    setNull(target.index);
                } else {
                    const detail::PropertyDescriptor& p = desc_->properties[static_cast<size_t>(target.index)];
                    const std::string_view text = elementText(child, joined);
                    if (p.type == detail::PropType::String) putText(target.index, text);
                    else if (auto value = detail::readValueText(p.type, text)) put(target.index, std::move(*value));
                }
            } else if (target.kind == detail::ElementTarget::Member && !isNullElement(child)) {
                std::shared_ptr<DataNode> member = desc_->collections[static_cast<size_t>(target.index)].newMember();
                if (auto failure = member->importNode(child)) return failure;
                addMember(target.index, std::move(member));
            }
        }
        return nullptr;
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::ImportXMLNode(pugi::xml_node ThisNode) {
    auto status = importNode(ThisNode);
    return status ? status : success();
}

} // namespace ledgerly
