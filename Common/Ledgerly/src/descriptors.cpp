/*
 * Builds the tables that drive the generic node code, one descriptor per data class. Macro lists
 * expand into property rows, and finish turns the rows into name lookups, empty cells, the null
 * mask and ready-made export markup. Each accessor builds its descriptor on the first call and
 * returns that same object from then on; the constructors at the end hand it to DataNode. The
 * collection tables link the classes into a tree, from clients down to curve points. A row's place
 * in its list is the slot number that cells, null bits and aliases share, so moving a row
 * renumbers them together.
 */
#include "convert.h"
#include "descriptor.h"

namespace ledgerly::detail {
namespace {

// Rules act on Long properties alone, since put checks them in no other case. This one spans all
// 64-bit values, so every 32-bit value passes.
constexpr PutRule Any{};
// Both ends are allowed: 0 and 100000 are stored, -1 and 100001 are ignored.
constexpr PutRule FrequencyRange{0, 100000};
constexpr PutRule NotNegative{0, std::numeric_limits<int64_t>::max()};

// The element must be a whole string literal: appendElement passes its data() on as a C string,
// which needs the closing zero.
#define LEDGERLY_DESCRIPTOR_ROW(name, type, element, rule) PropertyDescriptor{#name, element, PropType::type, rule},

constexpr PropertyDescriptor curveDatumProperties[] = {LEDGERLY_CURVEDATUM_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor distortionDatumProperties[] = {
    LEDGERLY_DISTORTIONDATUM_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor speechMapDatumProperties[] = {
    LEDGERLY_SPEECHMAPDATUM_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor curveProperties[] = {LEDGERLY_CURVE_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor examinationProperties[] = {LEDGERLY_EXAMINATION_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor testDefinitionProperties[] = {
    LEDGERLY_TESTDEFINITION_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor clientAidProperties[] = {LEDGERLY_CLIENTAID_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};
constexpr PropertyDescriptor clientProperties[] = {LEDGERLY_CLIENT_PROPERTIES(LEDGERLY_DESCRIPTOR_ROW)};

#undef LEDGERLY_DESCRIPTOR_ROW

// The data points answer to their property names as well as to their element names.
constexpr NameAlias curveDatumAliases[] = {{"InputVal", CCurveDatum::Slot::InputVal},
                                           {"OutputVal", CCurveDatum::Slot::OutputVal},
                                           {"MaxOutputVal", CCurveDatum::Slot::maxOutputVal},
                                           {"MinOutputVal", CCurveDatum::Slot::minOutputVal}};
// Aliases give slots through the class's own Slot names, so they follow when the property list
// changes order.
constexpr NameAlias speechMapDatumAliases[] = {{"MaxOutputVal", CSpeechMapDatum::Slot::maxOutputVal},
                                               {"MinOutputVal", CSpeechMapDatum::Slot::minOutputVal}};

// Lambdas without captures convert to the plain function pointers that the descriptor stores.
// Import makes members with the first, and resetCollection makes collections with the second. T
// needs a default constructor and DataNode as a base.
template <class T>
CollectionDescriptor collectionOf(std::string_view memberNodeName) {
    return {memberNodeName, [] () -> std::shared_ptr<DataNode> { return std::make_shared<T>(); },
            [] () -> std::shared_ptr<NodeCollection> { return std::make_shared<Collection<T>>(); }};
}

// The place in this array is the collection's index: addMember and import use it, and export
// writes the collections in this order, here curve points before distortion points.
const CollectionDescriptor curveCollections[] = {collectionOf<CCurveDatum>("CurveDatum"),
                                                 collectionOf<CDistortionDatum>("DistortionDatum")};
const CollectionDescriptor examinationCollections[] = {collectionOf<CCurve>("Curve")};
const CollectionDescriptor testDefinitionCollections[] = {collectionOf<CExamination>("Examination")};
// The member's name must equal the nodeName in the member class's own descriptor, here TestSession
// for CTestDefinition. Export writes that one and import looks for this one, so a mismatch would
// lose members on the way back.
const CollectionDescriptor clientAidCollections[] = {collectionOf<CTestDefinition>("TestSession")};
const CollectionDescriptor clientCollections[] = {collectionOf<CClientAid>("ClientAid")};
const CollectionDescriptor clientsCollections[] = {collectionOf<CClient>("ClientOrPatient")};

// The input to finish. The defaults let an accessor name only what differs, and designated
// initialisers must follow the order of these fields.
struct Table {
    std::string_view className, nodeName;
    std::span<const PropertyDescriptor> properties;
    std::span<const NameAlias> aliases = {};
    std::span<const CollectionDescriptor> collections = {};
    bool idByName = false;
    std::string_view txtSource = "Function ExportTXT";
};

ClassDescriptor finish(const Table& t) {
    // Shifting a 64-bit word by 64 or more is undefined, so slots must stay within 0 to 63.
    static_assert(CClientAid::Slot::Count <= 64, "null flags are one 64-bit word");
    ClassDescriptor d;
    d.className = t.className;
    d.nodeName = t.nodeName;
    d.properties = t.properties;
    d.aliases = t.aliases;
    d.collections = t.collections;
    d.idByName = t.idByName;
    d.txtSource = t.txtSource;
    // Stops inside the id attribute, after its opening quote; writeElement adds the number and
    // closes the tag.
    d.nodeOpen = "<" + std::string(d.nodeName) + " id=\"";
    d.nodeClose = "</" + std::string(d.nodeName) + ">";
    for (size_t i = 0; i < d.properties.size(); ++i) {
        Cell empty;
        switch (d.properties[i].type) {
        case PropType::Long: empty.whole = 0; break;
        case PropType::Double:
        case PropType::Date: empty.real = 0; break;
        case PropType::Boolean: empty.flag = false; break;
        // Texts are numbered apart from slots: for Long, String, Double, String, slots 1 and 3 get
        // texts 0 and 1, and textCount ends at 2.
        case PropType::String: empty.text = d.textCount++; break;
        }
        d.emptyCells.push_back(empty);
        const std::string element(d.properties[i].element);
        d.tags.push_back({"<" + element + ">", "</" + element + ">", "<" + element + "/>",
                          "<" + element + " null=\"true\"/>"});
        // Three properties give 1 | 2 | 4 = 7, the mask of a node in which everything is null.
        d.allNull |= uint64_t{1} << i;
        // The keys are views of the static table strings, not of d, so they stay valid after d is
        // returned.
        d.byName.emplace(d.properties[i].element, static_cast<int>(i));
        d.byElement.emplace(d.properties[i].element, ElementTarget{ElementTarget::Property, static_cast<int>(i)});
    }
    // Aliases go into byName only, so import does not accept them as elements. emplace keeps an
    // entry that is already there, so an element name wins over an alias spelt alike.
    for (const NameAlias& alias : d.aliases) d.byName.emplace(alias.name, alias.slot);
    // Properties and members share one lookup, and a property's element name, entered first, would
    // win over an equal member name.
    for (size_t i = 0; i < d.collections.size(); ++i)
        d.byElement.emplace(d.collections[i].memberNodeName, ElementTarget{ElementTarget::Member, static_cast<int>(i)});
    return d;
}

} // namespace

// The local static is built once, on first use and even with several threads, and lives until the
// program ends, as the nodes that point to it need. The other accessors work the same way.
const ClassDescriptor& curveDatumDescriptor() {
    static const ClassDescriptor d = finish({"CCurveDatum", "CurveDatum", curveDatumProperties, curveDatumAliases});
    return d;
}
const ClassDescriptor& distortionDatumDescriptor() {
    // ExportTXT reports txtSource as the source of its status, so this class answers with a text
    // other than the default.
    static const ClassDescriptor d = finish({.className = "CDistortionDatum",
                                             .nodeName = "DistortionDatum",
                                             .properties = distortionDatumProperties,
                                             .txtSource = "Function CNode_ExportTXT"});
    return d;
}
const ClassDescriptor& speechMapDatumDescriptor() {
    // With idByName set, PropertyByName reads and writes the node's ID under the name "ID"; in the
    // other classes that name is looked up like any property.
    static const ClassDescriptor d = finish({.className = "CSpeechMapDatum",
                                             .nodeName = "SpeechMapDatum",
                                             .properties = speechMapDatumProperties,
                                             .aliases = speechMapDatumAliases,
                                             .idByName = true});
    return d;
}
const ClassDescriptor& curveDescriptor() {
    static const ClassDescriptor d = finish({"CCurve", "Curve", curveProperties, {}, curveCollections});
    return d;
}
const ClassDescriptor& examinationDescriptor() {
    static const ClassDescriptor d =
        finish({"CExamination", "Examination", examinationProperties, {}, examinationCollections});
    return d;
}
const ClassDescriptor& testDefinitionDescriptor() {
    static const ClassDescriptor d =
        finish({"CTestDefinition", "TestSession", testDefinitionProperties, {}, testDefinitionCollections});
    return d;
}
const ClassDescriptor& clientAidDescriptor() {
    static const ClassDescriptor d = finish({"CClientAid", "ClientAid", clientAidProperties, {}, clientAidCollections});
    return d;
}
const ClassDescriptor& clientDescriptor() {
    static const ClassDescriptor d = finish({"CClient", "ClientOrPatient", clientProperties, {}, clientCollections});
    return d;
}
const ClassDescriptor& clientsDescriptor() {
    // Without properties the null mask is 0, and an export holds just the ID and the members.
    static const ClassDescriptor d = finish({"CClients", "Clients", {}, {}, clientsCollections});
    return d;
}

} // namespace ledgerly::detail

namespace ledgerly {

// The first object of a class builds that class's descriptor, through the accessor called here.
CCurveDatum::CCurveDatum() : DataNode(detail::curveDatumDescriptor()) {}
CDistortionDatum::CDistortionDatum() : DataNode(detail::distortionDatumDescriptor()) {}
CSpeechMapDatum::CSpeechMapDatum() : DataNode(detail::speechMapDatumDescriptor()) {}
CCurve::CCurve() : DataNode(detail::curveDescriptor()) {}
CExamination::CExamination() : DataNode(detail::examinationDescriptor()) {}
CTestDefinition::CTestDefinition() : DataNode(detail::testDefinitionDescriptor()) {}
CClientAid::CClientAid() : DataNode(detail::clientAidDescriptor()) {}
CClient::CClient() : DataNode(detail::clientDescriptor()) {}
CClients::CClients() : DataNode(detail::clientsDescriptor()) {}

} // namespace ledgerly
