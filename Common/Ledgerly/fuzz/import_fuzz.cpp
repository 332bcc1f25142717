// Any bytes parsed by pugixml and imported by one of the client data classes,
// then exported again from what the import kept.
//
// Input: byte 0 chooses the class; the rest is the XML text.
#include "ledgerly/ledgerly.h"

#include <pugixml.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static constexpr std::array<std::string_view, 9> classes = {
        "VostLedgerly.CClients",      "VostLedgerly.CClient",         "VostLedgerly.CClientAid",
        "VostLedgerly.CTestDefinition", "VostLedgerly.CExamination",  "VostLedgerly.CCurve",
        "VostLedgerly.CCurveDatum",   "VostLedgerly.CDistortionDatum", "VostLedgerly.CSpeechMapDatum"};
    if (size < 1) return 0;
    pugi::xml_document doc;
    if (!doc.load_buffer(data + 1, size - 1)) return 0;
    auto node = ledgerly::CreateObjectAs<ledgerly::CNode>(classes[data[0] % classes.size()]);
    if (!node) __builtin_trap();
    if (!node->ImportXMLNode(doc.document_element())) __builtin_trap();
    std::shared_ptr<pugi::xml_document> out;
    if (!node->ExportXMLDocument(out)) __builtin_trap();
    return 0;
}
