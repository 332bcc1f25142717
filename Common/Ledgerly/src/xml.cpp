// The export and import steps that every data class shares.
#include "convert.h"
#include "descriptor.h"
#include "errors.h"

#include "runtime/datetime.h"
#include "runtime/files.h"
#include "runtime/invariant.h"
#include "runtime/numbers.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ledgerly {
namespace rt = zam::runtime;
namespace {

constexpr const char* kLineBreak = "\r\n";

void appendLineBreak(pugi::xml_node parent) { parent.append_child(pugi::node_pcdata).set_value(kLineBreak); }

// The name without any namespace prefix.
std::string_view baseName(const char* name) {
    std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

bool isNullElement(pugi::xml_node node) {
    const pugi::xml_attribute null = node.attribute("null");
    return null && std::string_view(null.value()) == "true";
}

void appendText(pugi::xml_node node, std::string& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) out += child.value();
        else if (child.type() == pugi::node_element) appendText(child, out);
    }
}

// The element's text: every text below it, in document order.
std::string elementText(pugi::xml_node node) {
    const pugi::xml_node first = node.first_child();
    if (!first) return {};
    if (!first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return first.value();
    std::string out;
    appendText(node, out);
    return out;
}

// The declaration and the creation comment that begin every document of the library; a
// file's declaration also names its encoding.
void beginDocument(pugi::xml_document& document, bool forFile) {
    pugi::xml_node declaration = document.append_child(pugi::node_declaration);
    declaration.append_attribute("version").set_value("1.0");
    if (forFile) declaration.append_attribute("encoding").set_value("UTF-8");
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

// Collects the written text in blocks, so that a large document is never copied to grow.
struct BlockWriter final : pugi::xml_writer {
    static constexpr size_t kBlock = size_t{1} << 20;
    std::vector<std::string> blocks;
    void write(const void* data, size_t size) override {
        const char* p = static_cast<const char*>(data);
        while (size) {
            if (blocks.empty() || blocks.back().size() == kBlock) blocks.emplace_back().reserve(kBlock);
            std::string& block = blocks.back();
            const size_t n = std::min(size, kBlock - block.size());
            block.append(p, n);
            p += n;
            size -= n;
        }
    }
};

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

pugi::xml_node DataNode::appendElement(pugi::xml_node parent, bool forFile) const {
    pugi::xml_node element = parent.append_child(desc_->nodeName.data());
    try {
        element.append_attribute("id").set_value(rt::invariantNumberText(static_cast<int64_t>(id_)).c_str());
        for (size_t i = 0; i < values_.size(); ++i) {
            const detail::PropertyDescriptor& p = desc_->properties[i];
            if (!forFile) appendLineBreak(element);
            pugi::xml_node value = element.append_child(p.element.data());
            if (nulls_ >> i & 1) {
                value.append_attribute("null").set_value("true");
                continue;
            }
            if (p.type == detail::PropType::String) {
                const std::string& text = std::get<std::string>(values_[i]);
                if (forFile) checkXmlText(text, p.element);
                if (!text.empty()) value.append_child(pugi::node_pcdata).set_value(text.c_str());
            } else {
                value.append_child(pugi::node_pcdata).set_value(detail::valueText(p.type, values_[i]).c_str());
            }
        }
        for (const auto& members : collections_) {
            for (const auto& member : *members) {
                if (!forFile) appendLineBreak(element);
                static_cast<const DataNode&>(*member).appendElement(element, forFile);
                if (!forFile) appendLineBreak(element);
            }
        }
        if (!forFile) appendLineBreak(element);
    } catch (...) {
        parent.remove_child(element);
        throw;
    }
    return element;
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
            beginDocument(*Document, false);
        }
        else if (hasRootElement(*Document))
            detail::raiseXml("Only one top level element is allowed in an XML document.");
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
        // The document that reaches the file is the one ExportXMLDocument builds as read
        // back by a parser that drops white-space-only text: built so directly, it needs
        // neither the second parse nor a second copy of the text.
        pugi::xml_document document;
        beginDocument(document, true);
        appendElement(document, true);
        BlockWriter text;
        document.save(text, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
        for (const std::string& block : text.blocks) rt::putText(iFileHandle, block);
        return success();
    } catch (...) {
        return trapped();
    }
}

std::shared_ptr<CStatus> DataNode::ExportXMLPath(const std::string& sFilePath) {
    try {
        if (sFilePath.empty()) detail::raiseStatus(STATUS_BADPATH, "1");
        replaceFile(sFilePath, [this](int16_t number) {
            CNode& node = *this;
            if (const auto status = node.ExportXMLFileHandle(number); status->Number() != 0) status->RaiseError();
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
        if (const pugi::xml_attribute id = node.attribute("id"); id && rt::isNumeric(id.value()))
            id_ = rt::toLong(rt::val(id.value()));
        for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            const detail::ElementTarget target = desc_->target(baseName(child.name()));
            if (target.kind == detail::ElementTarget::Property) {
                if (isNullElement(child)) {
                    setNull(target.index);
                } else {
                    const detail::PropertyDescriptor& p = desc_->properties[static_cast<size_t>(target.index)];
                    if (auto value = detail::readValueText(p.type, elementText(child))) put(target.index, std::move(*value));
                }
            } else if (target.kind == detail::ElementTarget::Member && !isNullElement(child)) {
                const std::shared_ptr<DataNode> member =
                    desc_->collections[static_cast<size_t>(target.index)].newMember();
                if (auto failure = member->importNode(child)) return failure;
                addMember(target.index, member);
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
