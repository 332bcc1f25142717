/*
 * Declares the client data classes as a tree of nodes: CClients holds CClient, then CClientAid,
 * CTestDefinition, CExamination and CCurve, which holds the two kinds of data point below it. Each
 * property list is expanded twice inside its class, first into slot numbers and then into a getter
 * and setter pair per property. The accessors store nothing themselves: they pass the slot number
 * to DataNode, whose put applies the property's rule. Child nodes live in numbered collections of
 * DataNode, and the methods written out by hand only bind such a number to a member class.
 */
#pragma once
#include "ledgerly/node.h"

// The data classes. Each property list names, in export order, the property, its type, its
// element name and its put rule; the same list makes the class's accessors here and its
// descriptor table in the library, so the two cannot drift apart.

#define LEDGERLY_CURVEDATUM_PROPERTIES(X)          \
    X(InputVal, Double, "Input", Any)              \
    X(OutputVal, Double, "Output", Any)            \
    X(maxOutputVal, Double, "MaxOutput", Any)      \
    X(minOutputVal, Double, "MinOutput", Any)      \
    X(Frequency, Long, "Frequency", FrequencyRange) \
    X(Other, Double, "Other", Any)

// Frequency carries the same put rule as in the curve datum list, but its slot here is 0 instead
// of 4, so slot numbers have no meaning across classes.
#define LEDGERLY_DISTORTIONDATUM_PROPERTIES(X)      \
    X(Frequency, Long, "Frequency", FrequencyRange) \
    X(Distortion, Double, "Distortion", Any)        \
    X(Other, Double, "Other", Any)

// Three Doubles fit the inline cells of DataNode, so a node of this class needs no separate
// allocation for its values.
#define LEDGERLY_SPEECHMAPDATUM_PROPERTIES(X)  \
    X(maxOutputVal, Double, "MaxOutput", Any)  \
    X(minOutputVal, Double, "MinOutput", Any)  \
    X(Other, Double, "Other", Any)

// Four accessors differ from their element names: CurveExp is written as Exp, KvSourceAmp as
// KvSrcAmp, CurveNo as CurveNumber and CurveType as Type. Renaming an accessor leaves the XML
// alone, while changing the quoted name changes the file format. DateText is a String, so it does
// not pass through the date conversions.
#define LEDGERLY_CURVE_PROPERTIES(X)            \
    X(KvDataPoints, Long, "KvDataPoints", Any)  \
    X(DateText, String, "DateText", Any)        \
    X(DistType, Long, "DistType", Any)          \
    X(CurveExp, String, "Exp", Any)             \
    X(KvFlag0, Long, "KvFlag0", Any)            \
    X(KvFlag1, Long, "KvFlag1", Any)            \
    X(KvSourceAmp, Double, "KvSrcAmp", Any)     \
    X(KvTime0, Long, "KvTime0", Any)            \
    X(KvTime1, Long, "KvTime1", Any)            \
    X(KvHighestVal, Long, "KvHighestVal", Any)  \
    X(CurveNo, Long, "CurveNumber", Any)        \
    X(MeasureType, Long, "MeasureType", Any)    \
    X(Name, String, "Name", Any)                \
    X(KvNoiseRed, Long, "KvNoiseRed", Any)      \
    X(KvRMS, Long, "KvRMS", Any)                \
    X(Source, String, "Source", Any)            \
    X(SourceType, Long, "SourceType", Any)      \
    X(SourceValue, Long, "SourceValue", Any)    \
    X(State, Long, "State", Any)                \
    X(TestNo, Long, "TestNo", Any)              \
    X(CurveType, String, "Type", Any)

// NumberOfCurves is a stored value with its own slot, separate from the Count of the Curves
// collection. Its NotNegative rule means that putting -1 is ignored and the earlier value stays,
// with no error to the caller. Dates are Date slots, while the matching times are plain text. Ear
// is written as EarID.
#define LEDGERLY_EXAMINATION_PROPERTIES(X)                    \
    X(AidClass, Long, "AidClass", Any)                        \
    X(AnalyzerAidType, Long, "AnalyzerAidType", Any)          \
    X(Category, Long, "Category", Any)                        \
    X(Comment, String, "Comment", Any)                        \
    X(CreateDate, Date, "CreateDate", Any)                    \
    X(CreateTime, String, "CreateTime", Any)                  \
    X(Doctor, String, "Doctor", Any)                          \
    X(Ear, Long, "EarID", Any)                                \
    X(LastSaveDate, Date, "LastSaveDate", Any)                \
    X(LastSaveTime, String, "LastSaveTime", Any)              \
    X(NumberOfCurves, Long, "NumberOfCurves", NotNegative)    \
    X(Scaling, Long, "Scaling", Any)                          \
    X(TestExplanation, String, "TestExplanation", Any)        \
    X(TestName, String, "TestName", Any)                      \
    X(TestNumber, Long, "TestNumber", Any)                    \
    X(TestType, String, "TestType", Any)                      \
    X(ProgramVersion, Long, "ProgramVersion", Any)

// Percode and its element PerCode differ only in letter case, so the two spellings must be kept
// apart when searching or editing.
#define LEDGERLY_TESTDEFINITION_PROPERTIES(X)              \
    X(Comment, String, "Comment", Any)                     \
    X(Deleted, Boolean, "Deleted", Any)                    \
    X(InsCode, Long, "InsCode", Any)                       \
    X(Percode, Long, "PerCode", Any)                       \
    X(TestDate, Date, "TestDate", Any)                     \
    X(TestExplanation, String, "TestExplanation", Any)     \
    X(TestTime, String, "TestTime", Any)                   \
    X(TestType, String, "TestType", Any)                   \
    X(TestTypeNumber, Long, "TestTypeNumber", Any)

// Most accessors beginning with Aid map to elements beginning with HearingAid, but AidEar and
// AidSerialNumber keep their own names, and AidManufacturer becomes HearingAidManufacturerCode.
// The element name therefore cannot be derived from the accessor and has to be spelled out in each
// entry.
#define LEDGERLY_CLIENTAID_PROPERTIES(X)                                  \
    X(AidEar, String, "AidEar", Any)                                      \
    X(AidSerialNumber, String, "AidSerialNumber", Any)                    \
    X(AidBatterySize, String, "HearingAidBatterySize", Any)               \
    X(AidBatteryType, String, "HearingAidBatteryType", Any)               \
    X(AidChannels, String, "HearingAidChannels", Any)                     \
    X(AidClass, Long, "HearingAidClass", Any)                             \
    X(AidColor, Long, "HearingAidColor", Any)                             \
    X(AidComment, String, "HearingAidComment", Any)                       \
    X(AidEarmoldMaterial, String, "HearingAidEarmoldMaterial", Any)       \
    X(AidEarmoldType, String, "HearingAidEarmoldType", Any)               \
    X(AidFMIsActivated, Boolean, "HearingAidFMIsActivated", Any)          \
    X(AidFMManufacturer, String, "HearingAidFMManufacturer", Any)         \
    X(AidFMModel, String, "HearingAidFMModel", Any)                       \
    X(AidFMSerialNumber, String, "HearingAidFMSerialNumber", Any)         \
    X(AidFMType, String, "HearingAidFMType", Any)                         \
    X(AidManufacturer, String, "HearingAidManufacturerCode", Any)         \
    X(AidModel, String, "HearingAidModel", Any)                           \
    X(AidPicture, String, "HearingAidPicture", Any)                       \
    X(AidPurchaseDate, Date, "HearingAidPurchaseDate", Any)               \
    X(AidShape, String, "HearingAidShape", Any)                           \
    X(AidTubing, String, "HearingAidTubing", Any)                         \
    X(AidType, String, "HearingAidType", Any)                             \
    X(AidVenting, String, "HearingAidVenting", Any)                       \
    X(AidWarrantyDate, Date, "HearingAidWarrantyDate", Any)               \
    X(ManufacturerAddress, String, "ManufacturerAddress", Any)            \
    X(ManufacturerCity, String, "ManufacturerCity", Any)                  \
    X(ManufacturerComment, String, "ManufacturerComment", Any)            \
    X(ManufacturerCountry, String, "ManufacturerCountry", Any)            \
    X(ManufacturerDeleted, Boolean, "ManufacturerDeleted", Any)           \
    X(ManufacturerEmail, String, "ManufacturerEmail", Any)                \
    X(ManufacturerName, String, "ManufacturerName", Any)                  \
    X(ManufacturerPhone, String, "ManufacturerPhone", Any)                \
    X(ManufacturerState, String, "ManufacturerState", Any)                \
    X(ManufacturerType, String, "ManufacturerType", Any)                  \
    X(ManufacturerZipCode, String, "ManufacturerZipCode", Any)

// With 33 properties this list needs more than 32 null flags. DataNode keeps one bit per property
// in a 64-bit word, so no list may grow past 64 entries without changing that field. CellPhone is
// the one entry whose element, PhoneCell, differs from its accessor.
#define LEDGERLY_CLIENT_PROPERTIES(X)                              \
    X(StreetAddress, String, "StreetAddress", Any)                 \
    X(BirthDate, Date, "BirthDate", Any)                           \
    X(CellPhone, String, "PhoneCell", Any)                         \
    X(City, String, "City", Any)                                   \
    X(Comment, String, "Comment", Any)                             \
    X(Country, String, "Country", Any)                             \
    X(Deleted, Boolean, "Deleted", Any)                            \
    X(Email, String, "Email", Any)                                 \
    X(FatherName, String, "FatherName", Any)                       \
    X(FirstName, String, "FirstName", Any)                         \
    X(Gender, String, "Gender", Any)                               \
    X(HearingLoss, String, "HearingLoss", Any)                     \
    X(Illness, String, "Illness", Any)                             \
    X(InsuranceAgency, String, "InsuranceAgency", Any)             \
    X(InsuranceGroupNumber, String, "InsuranceGroupNumber", Any)   \
    X(InsurancePhone, String, "InsurancePhone", Any)               \
    X(InsurancePolicyNumber, String, "InsurancePolicyNumber", Any) \
    X(LastEntryDate, Date, "LastEntryDate", Any)                   \
    X(LastName, String, "LastName", Any)                           \
    X(MiddleName, String, "MiddleName", Any)                       \
    X(MotherName, String, "MotherName", Any)                       \
    X(Number, String, "Number", Any)                               \
    X(OfficePhone, String, "OfficePhone", Any)                     \
    X(OtherPostalCode, String, "OtherPostalCode", Any)             \
    X(Phone1, String, "Phone1", Any)                               \
    X(Phone2, String, "Phone2", Any)                               \
    X(Physician, String, "Physician", Any)                         \
    X(Picture, String, "Picture", Any)                             \
    X(ReferenceNumber, String, "ReferenceNumber", Any)             \
    X(RegistrationDate, Date, "RegistrationDate", Any)             \
    X(SocialSecurity, String, "SocialSecurity", Any)               \
    X(State, String, "State", Any)                                 \
    X(ZipCode, String, "ZipCode", Any)

// The empty list is still needed because LEDGERLY_DATA_CLASS expands it: Slot then holds just
// Count, equal to 0, and no accessors are made.
#define LEDGERLY_CLIENTS_PROPERTIES(X)

// Numbers follow list order from 0, and the Count that ends the enum equals the number of
// properties. For the curve datum list InputVal is 0, Frequency is 4 and Count is 6. Moving an
// entry therefore changes both its slot and its place in the export.
#define LEDGERLY_SLOT(name, type, element, rule) name,
// The type word is pasted into four names, so X(Frequency, Long, ...) yields a getter returning
// LongGet through getLong and a setter taking LongPut through putLong. A new type word needs its
// Get and Put aliases and both DataNode methods. The slot is written Slot::name because the
// accessor has the same name in the class scope. A String getter returns a reference into the
// node's own texts, so it must not outlive the node.
#define LEDGERLY_ACCESSORS(name, type, element, rule)                                    \
    ::ledgerly::detail::type##Get name() const { return get##type(Slot::name); }         \
    void name(::ledgerly::detail::type##Put value) { put##type(Slot::name, std::move(value)); }

// The members every data class shares: its slot numbers, constructor and accessors.
#define LEDGERLY_DATA_CLASS(cls, LIST)                 \
public:                                                \
    struct Slot {                                      \
        enum : int { LIST(LEDGERLY_SLOT) Count };      \
    };                                                 \
    cls();                                             \
    LIST(LEDGERLY_ACCESSORS)

namespace ledgerly {

// Its six properties exactly fill kInlineCells. A seventh would no longer fit the inline array,
// and every point of a curve would then need an allocation for its values.
class LEDGERLY_API CCurveDatum final : public DataNode {
    LEDGERLY_DATA_CLASS(CCurveDatum, LEDGERLY_CURVEDATUM_PROPERTIES)
};

// Held by CCurve in a collection of its own, beside the curve data.
class LEDGERLY_API CDistortionDatum final : public DataNode {
    LEDGERLY_DATA_CLASS(CDistortionDatum, LEDGERLY_DISTORTIONDATUM_PROPERTIES)
};

// Held by no class of the library; callers use it by itself.
class LEDGERLY_API CSpeechMapDatum final : public DataNode {
    LEDGERLY_DATA_CLASS(CSpeechMapDatum, LEDGERLY_SPEECHMAPDATUM_PROPERTIES)
};

// The only class here with two collections: 0 for curve data and 1 for distortion data.
class LEDGERLY_API CCurve final : public DataNode {
    LEDGERLY_DATA_CLASS(CCurve, LEDGERLY_CURVE_PROPERTIES)
    std::shared_ptr<Collection<CCurveDatum>> CurveData() const { return collection<CCurveDatum>(0); }
    // The cast behind collection is static and checks nothing at run time, so index 1 must stay
    // paired with CDistortionDatum here, in the add and in the reset.
    std::shared_ptr<Collection<CDistortionDatum>> DistortionData() const { return collection<CDistortionDatum>(1); }
    // The key is the datum's ID at the moment of the call, so set the ID first: a second datum
    // with ID 3 raises 457. Changing the ID later does not move the key, since ID writes only the
    // number in the node.
    void AddCurveDatum(std::shared_ptr<CCurveDatum> RHS) { addMember(0, std::move(RHS)); }
    // Keys are unique within one collection, so a distortion datum may share its ID with a curve
    // datum.
    void AddDistortionDatum(std::shared_ptr<CDistortionDatum> RHS) { addMember(1, std::move(RHS)); }
    // The members themselves are reset too, so a datum the caller still holds loses its values. A
    // collection fetched earlier through CurveData is replaced, so fetch it again before reading
    // later additions.
    void ResetCurveData() { resetCollection(0); }
    void ResetDistortionData() { resetCollection(1); }
};

// Its single collection holds the curves; the ear, scaling and test details are properties of the
// examination itself.
class LEDGERLY_API CExamination final : public DataNode {
    LEDGERLY_DATA_CLASS(CExamination, LEDGERLY_EXAMINATION_PROPERTIES)
    std::shared_ptr<Collection<CCurve>> Curves() const { return collection<CCurve>(0); }
    // The curve is shared, not copied, so later changes through the caller's pointer show in the
    // examination.
    void AddCurve(std::shared_ptr<CCurve> Curve) { addMember(0, std::move(Curve)); }
    void ResetCurves() { resetCollection(0); }
};

// Groups the examinations made under one test and sits between the hearing aid and its
// examinations.
class LEDGERLY_API CTestDefinition final : public DataNode {
    LEDGERLY_DATA_CLASS(CTestDefinition, LEDGERLY_TESTDEFINITION_PROPERTIES)
    std::shared_ptr<Collection<CExamination>> Examinations() const { return collection<CExamination>(0); }
    void AddExamination(std::shared_ptr<CExamination> Examination) { addMember(0, std::move(Examination)); }
    void ResetExaminations() { resetCollection(0); }
};

// Tests hang below the aid and not directly below the client, so reaching a client's examinations
// means going through Aids first.
class LEDGERLY_API CClientAid final : public DataNode {
    LEDGERLY_DATA_CLASS(CClientAid, LEDGERLY_CLIENTAID_PROPERTIES)
    std::shared_ptr<Collection<CTestDefinition>> TestDefinitions() const { return collection<CTestDefinition>(0); }
    void AddTestDefinition(std::shared_ptr<CTestDefinition> TestDef) { addMember(0, std::move(TestDef)); }
    void ResetTestDefinitions() { resetCollection(0); }
};

// Its values live in moreCells_, as 33 properties exceed the six inline cells.
class LEDGERLY_API CClient final : public DataNode {
    LEDGERLY_DATA_CLASS(CClient, LEDGERLY_CLIENT_PROPERTIES)
    std::shared_ptr<Collection<CClientAid>> Aids() const { return collection<CClientAid>(0); }
    void AddAid(std::shared_ptr<CClientAid> Aid) { addMember(0, std::move(Aid)); }
    void ResetAids() { resetCollection(0); }
};

// The root of the tree. It has no properties of its own, so its content is its ID and its clients.
class LEDGERLY_API CClients final : public DataNode {
    LEDGERLY_DATA_CLASS(CClients, LEDGERLY_CLIENTS_PROPERTIES)
    std::shared_ptr<Collection<CClient>> Clients() const { return collection<CClient>(0); }
    // The client's ID becomes its key, so IDs must be unique among the clients of one root.
    void AddClient(std::shared_ptr<CClient> Client) { addMember(0, std::move(Client)); }
    void ResetClients() { resetCollection(0); }
};

} // namespace ledgerly
