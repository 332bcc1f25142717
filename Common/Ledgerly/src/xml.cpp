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

std::shared_ptr<pugi::xml_document> newXMLDocument() {
    auto document = std::make_shared<pugi::xml_document>();
    document->append_child(pugi::node_declaration).append_attribute("version").set_value("1.0");
    const std::string created = "document created " + rt::isoDateText(rt::now());
    document->append_child(pugi::node_comment).set_value(created.c_str());
    return document;
}

struct StringWriter final : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

std::string documentText(const pugi::xml_document& document) {
    StringWriter writer;
    document.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.text);
}

// Offset of the first byte of written text that XML 1.0 in UTF-8 cannot hold (a control
// character, raw or as the reference the writer makes of it, a malformed or overlong
// sequence, a surrogate, U+FFFE/U+FFFF), or npos.
size_t firstInvalidXmlByte(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
            // The writer escapes '&' itself, so a character reference is a control character.
            if (c == '&' && i + 1 < n && s[i + 1] == '#') return i;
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

// The text that reaches a file: the document parsed once more, without the layout text
// nodes, under a declaration that names its encoding. A document whose text would not read
// back is refused. The parse reads no document type declaration, so nothing in the text
// can pull in or expand entities.
std::string fileText(const pugi::xml_document& document) {
    const std::string first = documentText(document);
    if (const size_t bad = firstInvalidXmlByte(first); bad != std::string_view::npos)
        detail::raiseXml("The document holds a character that XML cannot carry, at offset " + std::to_string(bad) +
                         ".");
    pugi::xml_document second;
    const pugi::xml_parse_result parsed = second.load_buffer(
        first.data(), first.size(), pugi::parse_cdata | pugi::parse_escapes | pugi::parse_declaration |
                                        pugi::parse_comments | pugi::parse_pi, pugi::encoding_utf8);
    if (!parsed)
        detail::raiseXml(std::string("The document's text does not parse: ") + parsed.description() + ", at offset " +
                         std::to_string(parsed.offset) + ".");
    pugi::xml_node declaration = second.first_child();
    if (declaration.type() != pugi::node_declaration) declaration = second.prepend_child(pugi::node_declaration);
    if (!declaration.attribute("version")) declaration.append_attribute("version").set_value("1.0");
    pugi::xml_attribute encoding = declaration.attribute("encoding");
    if (!encoding) encoding = declaration.append_attribute("encoding");
    encoding.set_value("UTF-8");
    return documentText(second);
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
        for (size_t i = 0; i < values_.size(); ++i) {
            const detail::PropertyDescriptor& p = desc_->properties[i];
            appendLineBreak(element);
            pugi::xml_node value = element.append_child(p.element.data());
            if (nulls_[i]) {
                value.append_attribute("null").set_value("true");
                continue;
            }
            const std::string text = detail::valueText(p.type, values_[i]);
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
        if (!Document) Document = newXMLDocument();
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
        std::shared_ptr<pugi::xml_document> document;
        if (const auto status = ExportXMLDocument(document); status->Number() != 0) status->RaiseError();
        rt::putText(iFileHandle, fileText(*document));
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
