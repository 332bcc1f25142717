/*
 * Helpers that carry the tests between objects, XML text and files. Export and import work on
 * pugixml nodes, so the helpers build a throwaway document around each call and give back plain
 * text, a status or a yes or no.
 */
#pragma once
#include "ledgerly/ledgerly.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace ledgerly::test {

// Takes the bare class name: CCurve is requested as VostLedgerly.CCurve.
inline std::shared_ptr<DataNode> create(const std::string& className) {
    return CreateObjectAs<DataNode>("VostLedgerly." + className);
}

// The node's element as written under a parent, without the parent.
inline std::string elementXml(CNode& node) {
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("Parent");
    const auto status = node.ExportXMLNode(&document, parent);
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(status->Number(), 0) << status->Description();
    std::ostringstream out;
    // Text beside the element is skipped; raw format adds no line breaks, so those in the result
    // come from the export.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        if (child.type() == pugi::node_element) child.print(out, "", pugi::format_raw);
    return out.str();
}

// Imports the first element of the XML text into the node.
inline std::shared_ptr<CStatus> importXml(CNode& node, const std::string& xml) {
    pugi::xml_document document;
    // The default flags drop comments and blank text; both are kept so that import has to cope
    // with them.
    const auto parsed = document.load_string(xml.c_str(), pugi::parse_default | pugi::parse_comments | pugi::parse_ws_pcdata);
    EXPECT_TRUE(parsed) << parsed.description();
    return node.ImportXMLNode(document.document_element());
}

// Whether the node's export marks the value element null.
inline bool isNullInExport(CNode& node, const std::string& element) {
    pugi::xml_document document;
    pugi::xml_node parent = document.append_child("Parent");
    node.ExportXMLNode(&document, parent);
    // A missing element has an empty attribute value and so counts as not null.
    return std::string_view(parent.first_element_by_path(node.NodeName().c_str()).child(element.c_str())
                                .attribute("null").value()) == "true";
}

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces an existing file. The temporary stream closes with the statement, so the text is
// complete on return.
inline void writeFile(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace ledgerly::test
