/*
 * Tests the node classes along three paths: export to XML, import from XML, and reading or writing
 * a property by its name. Tables of cases name a class as text, create() builds the object, and
 * one test body runs for every row of its table. Whether a value is null is judged from the
 * object's export, since a getter answers a plain default such as 0 for a null value. Error
 * numbers appear in two ways: an import returns them in a status, while a put by name throws them
 * as AutomationError.
 */
#include "support.h"

#include <charconv>
#include <cmath>
#include <random>
#include <sstream>

namespace ledgerly::test {
namespace {

// One row for each class. The element name is listed apart from the class name because the two can
// differ: CTestDefinition is written as TestSession and CClient as ClientOrPatient.
struct ElementTable {
    const char* className;
    const char* nodeName;
    // The order matters, as the test compares the whole text and not a set of names.
    const char* elements; // in export order, blank-separated
};

class FreshObjectTest : public ::testing::TestWithParam<ElementTable> {};

// A new object: id 0, every value element empty and null-marked, each after a line break,
// and one line break before the closing tag.
TEST_P(FreshObjectTest, ExportsEveryValueElementNullInTableOrder) {
    const ElementTable& t = GetParam();
    const auto node = create(t.className);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->NodeName(), t.nodeName);
    // No line break goes before the opening tag, because elementXml returns the element without
    // the text around it.
    std::string expected = std::string("<") + t.nodeName + " id=\"0\">";
    std::istringstream names(t.elements);
    // Extraction splits at blanks, so the literals in the table may be broken over lines as long
    // as a blank stays at each joint. For CClients the list holds no names, the loop adds nothing,
    // and a single line break is left between the opening and the closing tag.
    for (std::string name; names >> name;) expected += "\r\n<" + name + " null=\"true\"/>";
    expected += std::string("\r\n</") + t.nodeName + ">";
    EXPECT_EQ(elementXml(*node), expected);
}

// The last argument turns the class name into the test's name, so a failure shows as
// Classes/FreshObjectTest with the class behind it. Such names must be unique and hold only
// letters, digits and underscores, which means a class can have one row here.
INSTANTIATE_TEST_SUITE_P(
    Classes, FreshObjectTest,
    ::testing::Values(
        ElementTable{"CCurveDatum", "CurveDatum", "Input Output MaxOutput MinOutput Frequency Other"},
        ElementTable{"CDistortionDatum", "DistortionDatum", "Frequency Distortion Other"},
        ElementTable{"CSpeechMapDatum", "SpeechMapDatum", "MaxOutput MinOutput Other"},
        ElementTable{"CCurve", "Curve",
                     "KvDataPoints DateText DistType Exp KvFlag0 KvFlag1 KvSrcAmp KvTime0 KvTime1 KvHighestVal "
                     "CurveNumber MeasureType Name KvNoiseRed KvRMS Source SourceType SourceValue State TestNo Type"},
        ElementTable{"CExamination", "Examination",
                     "AidClass AnalyzerAidType Category Comment CreateDate CreateTime Doctor EarID LastSaveDate "
                     "LastSaveTime NumberOfCurves Scaling TestExplanation TestName TestNumber TestType ProgramVersion"},
        ElementTable{"CTestDefinition", "TestSession",
                     "Comment Deleted InsCode PerCode TestDate TestExplanation TestTime TestType TestTypeNumber"},
        ElementTable{"CClientAid", "ClientAid",
                     "AidEar AidSerialNumber HearingAidBatterySize HearingAidBatteryType HearingAidChannels "
                     "HearingAidClass HearingAidColor HearingAidComment HearingAidEarmoldMaterial HearingAidEarmoldType "
                     "HearingAidFMIsActivated HearingAidFMManufacturer HearingAidFMModel HearingAidFMSerialNumber "
                     "HearingAidFMType HearingAidManufacturerCode HearingAidModel HearingAidPicture "
                     "HearingAidPurchaseDate HearingAidShape HearingAidTubing HearingAidType HearingAidVenting "
                     "HearingAidWarrantyDate ManufacturerAddress ManufacturerCity ManufacturerComment "
                     "ManufacturerCountry ManufacturerDeleted ManufacturerEmail ManufacturerName ManufacturerPhone "
                     "ManufacturerState ManufacturerType ManufacturerZipCode"},
        ElementTable{"CClient", "ClientOrPatient",
                     "StreetAddress BirthDate PhoneCell City Comment Country Deleted Email FatherName FirstName "
                     "Gender HearingLoss Illness InsuranceAgency InsuranceGroupNumber InsurancePhone "
                     "InsurancePolicyNumber LastEntryDate LastName MiddleName MotherName Number OfficePhone "
                     "OtherPostalCode Phone1 Phone2 Physician Picture ReferenceNumber RegistrationDate SocialSecurity "
                     "State ZipCode"},
        ElementTable{"CClients", "Clients", ""}),
    [](const auto& info) { return std::string(info.param.className); });

// Each number stands for one rule of the text form. A leading zero is dropped (0.5 gives .5),
// large and small magnitudes switch to an exponent of at least two digits (1E+15, 1E-05), and a
// fraction without end is cut to 15 significant digits, as one third shows.
TEST(ValueTextTest, WritesInvariantNumbersIsoDatesAndWords) {
    CCurveDatum point;
    point.InputVal(0.5);
    point.OutputVal(-1234.25);
    point.maxOutputVal(1e15);
    point.minOutputVal(0.00001);
    point.Frequency(1000);
    point.Other(1.0 / 3.0);
    EXPECT_EQ(elementXml(point), "<CurveDatum id=\"0\">\r\n<Input>.5</Input>\r\n<Output>-1234.25</Output>"
                                 "\r\n<MaxOutput>1E+15</MaxOutput>\r\n<MinOutput>1E-05</MinOutput>"
                                 "\r\n<Frequency>1000</Frequency>\r\n<Other>.333333333333333</Other>\r\n</CurveDatum>");
    CTestDefinition test;
    // A date is a count of days with the time of day as its fraction. 45366 is a whole number, so
    // the export writes the date alone.
    test.TestDate(Date{45366.0});    // 2024-03-15
    test.Deleted(true);
    test.Comment("");
    const std::string xml = elementXml(test);
    EXPECT_NE(xml.find("<TestDate>2024-03-15</TestDate>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Deleted>True</Deleted>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Comment/>"), std::string::npos) << xml; // empty text, not null
    // Half a day is 12:00, and with a fraction present the export adds the time after a T.
    test.TestDate(Date{45366.5});
    EXPECT_NE(elementXml(test).find("<TestDate>2024-03-15T12:00:00</TestDate>"), std::string::npos);
}

// Being ignored means that the old state stays, whatever it was: a null value stays null and a set
// value keeps its number. No error is raised, so a caller learns of a refused value only by
// reading it back.
TEST(PutRuleTest, ValuesOutsideTheRangeAreIgnoredSilently) {
    CCurveDatum point;
    point.Frequency(-1);
    point.Frequency(100001);
    EXPECT_TRUE(isNullInExport(point, "Frequency"));
    // Both ends belong to the range: 0 and 100000 are taken, while -1 and 100001 are refused.
    point.Frequency(0);
    EXPECT_EQ(point.Frequency(), 0);
    point.Frequency(100000);
    point.Frequency(100001);
    EXPECT_EQ(point.Frequency(), 100000);
    EXPECT_FALSE(isNullInExport(point, "Frequency"));

    CExamination exam;
    exam.NumberOfCurves(3);
    exam.NumberOfCurves(-1);
    // A put by name passes the same rule as the direct setter, so -1 leaves the 3 in place here
    // too.
    exam.PropertyByName("NumberOfCurves", Variant(-1));
    EXPECT_EQ(exam.NumberOfCurves(), 3);
}

// One value element imported into a fresh object, then read by name.
struct ReadingCase {
    const char* className;
    // May hold several elements; with two Frequency elements holding 5 and 6, the later one wins
    // and 6 is read.
    const char* child;     // the child elements of the node element
    // Also serves as the element name for isNullInExport, so it must be a name that works for
    // both, such as EarID.
    const char* property;  // PropertyByName name to read back
    Variant expected;      // Empty: the property stays null
};

// GoogleTest finds this overload through the namespace of ReadingCase and uses it to label a
// failed case with its class and XML.
void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.className << " " << c.child; }

class ReadingTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ReadingTest, ReadsTheElementByItsPropertysReading) {
    const ReadingCase& c = GetParam();
    const auto node = create(c.className);
    // The same wrapper element N serves every class, so these cases also show that import does not
    // depend on the name of the node element. The prefix p is declared here for the case that uses
    // it; the id of 4 is checked below for every row.
    const auto status =
        importXml(*node, std::string("<N xmlns:p=\"urn:p\" id=\"4\">") + c.child + "</N>");
    ASSERT_EQ(status->Number(), 0) << status->Description();
    EXPECT_EQ(node->ID(), 4);
    // A null property cannot be told from its getter, so the export's null mark is asked instead.
    // In the other branch both the value and the missing mark are checked.
    if (IsEmpty(c.expected)) {
        EXPECT_TRUE(isNullInExport(*node, c.property)) << "should stay null";
    } else {
        EXPECT_EQ(node->PropertyByName(c.property), c.expected);
        EXPECT_FALSE(isNullInExport(*node, c.property));
    }
}

// Long values round halves to the even neighbour (1500.5 gives 1500, 1501.5 gives 1502), accept
// blanks around them and take &H10 as hexadecimal 16. Text that cannot be converted, and numbers
// out of range, leave the property null instead of ending the import. Element names must match in
// case, but a namespace prefix is passed over. The null mark counts only when spelled null="true"
// exactly. A boolean is true when its text contains "true" in any case, hence "untrue" is true and
// "1" is false. Text elements join all text and CDATA inside them, nested elements included.
INSTANTIATE_TEST_SUITE_P(
    Readings, ReadingTest,
    ::testing::Values(
        ReadingCase{"CCurveDatum", "<Frequency>1500.5</Frequency>", "Frequency", int32_t{1500}},
        ReadingCase{"CCurveDatum", "<Frequency>1501.5</Frequency>", "Frequency", int32_t{1502}},
        ReadingCase{"CCurveDatum", "<Frequency>100001</Frequency>", "Frequency", {}},
        ReadingCase{"CCurveDatum", "<Frequency>&amp;H10</Frequency>", "Frequency", int32_t{16}},
        ReadingCase{"CCurveDatum", "<Frequency>12abc</Frequency>", "Frequency", {}},
        ReadingCase{"CCurveDatum", "<Frequency> 250 </Frequency>", "Frequency", int32_t{250}},
        ReadingCase{"CCurveDatum", "<frequency>5</frequency>", "Frequency", {}},
        ReadingCase{"CCurveDatum", "<p:Frequency>5</p:Frequency>", "Frequency", int32_t{5}},
        ReadingCase{"CCurveDatum", "<Frequency>5</Frequency><Frequency>6</Frequency>", "Frequency", int32_t{6}},
        ReadingCase{"CCurveDatum", "<Frequency null=\"true\">5</Frequency>", "Frequency", {}},
        ReadingCase{"CCurveDatum", "<Frequency null=\"True\">5</Frequency>", "Frequency", int32_t{5}},
        ReadingCase{"CCurveDatum", "<Frequency Null=\"true\">5</Frequency>", "Frequency", int32_t{5}},
        ReadingCase{"CCurveDatum", "<Input>-.25</Input>", "Input", -0.25},
        ReadingCase{"CCurveDatum", "<Input>1E-05</Input>", "Input", 1e-05},
        ReadingCase{"CCurveDatum", "<Input>5.</Input>", "Input", 5.0},
        ReadingCase{"CCurveDatum", "<Input>-0.1</Input>", "Input", -0.1},
        ReadingCase{"CCurveDatum", "<Input>123456789012345</Input>", "Input", 123456789012345.0},
        ReadingCase{"CCurveDatum", "<Input>1234567890123456</Input>", "Input", 1234567890123456.0},
        ReadingCase{"CCurveDatum", "<Input>.000000000000001</Input>", "Input", 1e-15},
        ReadingCase{"CCurveDatum", "<Input>1.2.3</Input>", "Input", {}},
        ReadingCase{"CCurveDatum", "<Input>-</Input>", "Input", {}},
        ReadingCase{"CCurveDatum", "<Input>.</Input>", "Input", {}},
        ReadingCase{"CCurveDatum", "<Input>12-</Input>", "Input", {}},
        ReadingCase{"CCurveDatum", "<Distortion>3</Distortion>", "Input", {}},
        ReadingCase{"CCurve", "<KvSrcAmp>2.5</KvSrcAmp>", "KvSrcAmp", 2.5},
        ReadingCase{"CCurve", "<KvFlag0>2.5</KvFlag0>", "KvFlag0", int32_t{2}},
        ReadingCase{"CCurve", "<KvFlag0>3.5</KvFlag0>", "KvFlag0", int32_t{4}},
        ReadingCase{"CCurve", "<CurveExp>x</CurveExp>", "Exp", {}},
        ReadingCase{"CCurve", "<Exp>x</Exp>", "Exp", std::string("x")},
        ReadingCase{"CCurve", "<DateText></DateText>", "DateText", std::string()},
        ReadingCase{"CCurve", "<DateText>2024-01-01</DateText>", "DateText", std::string("2024-01-01")},
        ReadingCase{"CExamination", "<NumberOfCurves>-3</NumberOfCurves>", "NumberOfCurves", {}},
        ReadingCase{"CExamination", "<NumberOfCurves>3</NumberOfCurves>", "NumberOfCurves", int32_t{3}},
        ReadingCase{"CExamination", "<Ear>1</Ear>", "EarID", {}},
        ReadingCase{"CExamination", "<EarID>1</EarID>", "EarID", int32_t{1}},
        ReadingCase{"CExamination", "<CreateDate>soon</CreateDate>", "CreateDate", {}},
        ReadingCase{"CExamination", "<CreateTime>12:30</CreateTime>", "CreateTime", std::string("12:30")},
        ReadingCase{"CTestDefinition", "<Deleted>True</Deleted>", "Deleted", true},
        ReadingCase{"CTestDefinition", "<Deleted>untrue</Deleted>", "Deleted", true},
        ReadingCase{"CTestDefinition", "<Deleted>1</Deleted>", "Deleted", false},
        ReadingCase{"CTestDefinition", "<Deleted/>", "Deleted", false},
        ReadingCase{"CTestDefinition", "<Percode>7</Percode>", "PerCode", {}},
        ReadingCase{"CTestDefinition", "<PerCode>7</PerCode>", "PerCode", int32_t{7}},
        ReadingCase{"CTestDefinition", "<InsCode>abc</InsCode>", "InsCode", {}},
        ReadingCase{"CTestDefinition", "<Comment></Comment>", "Comment", std::string()},
        ReadingCase{"CTestDefinition", "<TestDate>2024-03-15</TestDate>", "TestDate", Date{45366.0}},
        ReadingCase{"CTestDefinition", "<TestDate>2024-03-15T18:00:00</TestDate>", "TestDate", Date{45366.75}},
        ReadingCase{"CTestDefinition", "<TestDate>2024-02-29</TestDate>", "TestDate", Date{45351.0}},
        ReadingCase{"CTestDefinition", "<TestDate>2023-02-29</TestDate>", "TestDate", {}},
        ReadingCase{"CTestDefinition", "<TestDate>2024-03-15T24:00:00</TestDate>", "TestDate", {}},
        // The regional form that older files carry.
        ReadingCase{"CTestDefinition", "<TestDate>3/15/2024</TestDate>", "TestDate", Date{45366.0}},
        ReadingCase{"CTestDefinition", "<TestDate>3/15/2024 6:00:00 PM</TestDate>", "TestDate", Date{45366.75}},
        ReadingCase{"CTestDefinition", "<TestDate>3/15/2024 12:00:00 AM</TestDate>", "TestDate", Date{45366.0}},
        ReadingCase{"CClientAid", "<AidColor>255</AidColor>", "HearingAidColor", {}},
        ReadingCase{"CClientAid", "<HearingAidColor>255</HearingAidColor>", "HearingAidColor", int32_t{255}},
        ReadingCase{"CClientAid", "<HearingAidManufacturer>X</HearingAidManufacturer>", "HearingAidManufacturerCode",
                    {}},
        ReadingCase{"CClientAid", "<HearingAidManufacturerCode>X</HearingAidManufacturerCode>",
                    "HearingAidManufacturerCode", std::string("X")},
        ReadingCase{"CClientAid", "<HearingAidFMIsActivated>TRUE</HearingAidFMIsActivated>",
                    "HearingAidFMIsActivated", true},
        ReadingCase{"CClient", "<CellPhone>12345</CellPhone>", "PhoneCell", {}},
        ReadingCase{"CClient", "<PhoneCell>12345</PhoneCell>", "PhoneCell", std::string("12345")},
        ReadingCase{"CClient", "<FirstName><![CDATA[A&B]]></FirstName>", "FirstName", std::string("A&B")},
        ReadingCase{"CClient", "<FirstName>A<b>B<i>C</i></b>D</FirstName>", "FirstName", std::string("ABCD")},
        ReadingCase{"CClient", "<BirthDate>31/31/2024</BirthDate>", "BirthDate", {}}));

// Plain decimals are read without the general parser; they must come out as the correctly
// rounded value all the same.
TEST(ReadingTest, PlainDecimalsReadAsTheNearestDouble) {
    // The fixed seed yields the same 20000 texts on every run and platform, so a failure can be
    // repeated.
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // The remainder is below 10 to the 15th, so a text has at most 15 digits.
        std::string digits = std::to_string(random() % 1000000000000000u);
        // The point may fall before the first digit or after the last. For the digits 4071, point
        // 1 gives 4.071, point 0 gives .4071 and point 4 gives 4071. with nothing behind the
        // point.
        const size_t point = random() % (digits.size() + 1);
        std::string text = (random() & 1 ? "-" : "") + digits.substr(0, point) + "." + digits.substr(point);
        double expected = 0;
        // The standard requires from_chars to return the double nearest to the text, which makes
        // it a fit reference.
        std::from_chars(text.data(), text.data() + text.size(), expected);
        // A new object for each round keeps a value from the round before from passing as the
        // result.
        CCurveDatum datum;
        ASSERT_EQ(importXml(datum, "<CurveDatum><Input>" + text + "</Input></CurveDatum>")->Number(), 0);
        // The comparison is exact on purpose: an error in the last bit would slip through a
        // tolerance.
        ASSERT_EQ(datum.InputVal(), expected) << text;
    }
}

// A plain TEST does not use the ReadingTest fixture. The table's cases run under
// Readings/ReadingTest, so the shared name does not mix the two.
TEST(ReadingTest, LongBeyond32BitsEndsTheImportWithOverflow) {
    CTestDefinition test;
    const auto status = importXml(test, "<TestSession><Comment>a</Comment><InsCode>3000000000</InsCode>"
                                        "<TestType>b</TestType></TestSession>");
    // 3000000000 is above 2147483647, the largest 32-bit value, and gives overflow, error 6.
    // Unlike text such as "abc", which only leaves its own property null, this ends the import at
    // that element: the Comment before it stays set and the TestType after it is not read.
    EXPECT_EQ(status->Number(), 6);
    EXPECT_EQ(test.Comment(), "a");
    EXPECT_TRUE(isNullInExport(test, "TestType"));
}

TEST(ReadingTest, IdIsReadOnlyFromANumericAttributeNamedExactlyId) {
    CCurve curve;
    // Starting from 9 makes an ignored attribute visible: the id must keep this value, not fall
    // back to 0.
    curve.ID(9);
    importXml(curve, "<Curve id=\"x\"/>");
    EXPECT_EQ(curve.ID(), 9);
    importXml(curve, "<Curve ID=\"3\"/>");
    EXPECT_EQ(curve.ID(), 9);
    importXml(curve, "<Curve id=\"12\"/>");
    EXPECT_EQ(curve.ID(), 12);
}

TEST(ReadingTest, NullMarkedElementRunsTheNullSetter) {
    CClient client;
    // The value is set first so that the null mark has something to clear. An element that is
    // merely absent would prove nothing about the setter.
    client.BirthDate(Date{45366.0});
    importXml(client, "<ClientOrPatient><BirthDate null=\"true\"/></ClientOrPatient>");
    // After the null setter the getter answers the default date, and only the export still tells
    // null from that date.
    EXPECT_EQ(client.BirthDate(), Date{});
    EXPECT_TRUE(isNullInExport(client, "BirthDate"));
}

struct ByNameCase {
    const char* className;
    // Matched with regard to case: MaxOutputVal is known, while maxOutputVal, the spelling of the
    // C++ method, is not.
    const char* name;
    Variant put;      // Empty: no put
    // Empty means that the get does not know the name. A known name whose value is null answers
    // the default of its type, such as 0 for Frequency.
    Variant expected; // what a get by the same name answers afterwards
};

void PrintTo(const ByNameCase& c, std::ostream* os) { *os << c.className << "." << c.name; }

class ByNameTest : public ::testing::TestWithParam<ByNameCase> {};

TEST_P(ByNameTest, PutsThroughTheRuleAndGetsByKnownNamesOnly) {
    const ByNameCase& c = GetParam();
    const auto node = create(c.className);
    // Gives the ID rows a value to find: without a put, CSpeechMapDatum answers 42 by name, while
    // CCurveDatum and CDistortionDatum answer Empty although the id is set.
    node->ID(42);
    // A put to an unknown name must pass without an error, since an exception here would fail the
    // case.
    if (!IsEmpty(c.put)) node->PropertyByName(c.name, c.put);
    EXPECT_EQ(node->PropertyByName(c.name), c.expected);
}

// Puts convert to the property's type: the text "20000" becomes the number 20000, 2.5 becomes 2 by
// rounding to even, and the number 17 becomes the text "17" for a client's Number. The value
// 100001 converts but fails the range rule, so Frequency stays null and reads as 0. Some direct
// setters have names that are unknown here, such as Ear and Percode, whose properties go by EarID
// and PerCode.
INSTANTIATE_TEST_SUITE_P(
    Names, ByNameTest,
    ::testing::Values(ByNameCase{"CCurveDatum", "InputVal", 1.5, 1.5}, ByNameCase{"CCurveDatum", "Input", 1.5, 1.5},
                      ByNameCase{"CCurveDatum", "MaxOutputVal", 2.0, 2.0},
                      ByNameCase{"CCurveDatum", "maxOutputVal", 2.0, {}},
                      ByNameCase{"CCurveDatum", "Frequency", std::string("20000"), int32_t{20000}},
                      ByNameCase{"CCurveDatum", "Frequency", 2.5, int32_t{2}},
                      ByNameCase{"CCurveDatum", "Frequency", int32_t{100001}, int32_t{0}},
                      ByNameCase{"CCurveDatum", "ID", {}, {}}, ByNameCase{"CDistortionDatum", "ID", {}, {}},
                      ByNameCase{"CSpeechMapDatum", "ID", {}, int32_t{42}},
                      ByNameCase{"CSpeechMapDatum", "ID", int32_t{7}, int32_t{7}},
                      ByNameCase{"CSpeechMapDatum", "MinOutputVal", 3.0, 3.0},
                      ByNameCase{"CCurve", "CurveNo", int32_t{5}, {}},
                      ByNameCase{"CCurve", "CurveNumber", int32_t{5}, int32_t{5}},
                      ByNameCase{"CCurve", "KvSourceAmp", 1.0, {}},
                      ByNameCase{"CCurve", "ID", int32_t{5}, {}},
                      ByNameCase{"CExamination", "Ear", int32_t{1}, {}},
                      ByNameCase{"CTestDefinition", "Percode", int32_t{1}, {}},
                      ByNameCase{"CTestDefinition", "Deleted", std::string("true"), true},
                      ByNameCase{"CTestDefinition", "TestDate", std::string("2024-03-15"), Date{45366.0}},
                      ByNameCase{"CClientAid", "AidManufacturer", std::string("x"), {}},
                      ByNameCase{"CClient", "CellPhone", std::string("1"), {}},
                      ByNameCase{"CClient", "Number", int32_t{17}, std::string("17")},
                      ByNameCase{"CClients", "ID", int32_t{1}, {}},
                      ByNameCase{"CClients", "Anything", int32_t{1}, {}}));

struct ByNameFailure {
    const char* className;
    const char* name;
    Variant put;
    // 13 stands for a type mismatch, when the value cannot be read as the type at all; 6 stands
    // for overflow, when it can be read but does not fit.
    int32_t number;
};

void PrintTo(const ByNameFailure& c, std::ostream* os) { *os << c.className << "." << c.name; }

class ByNameFailureTest : public ::testing::TestWithParam<ByNameFailure> {};

// Here a put by name differs from an import, which leaves a property null when its text cannot be
// converted.
TEST_P(ByNameFailureTest, RaisesTheConversionErrorAndChangesNothing) {
    const ByNameFailure& c = GetParam();
    const auto node = create(c.className);
    // The whole export is kept, so a change to any exported value shows, not just one to the
    // property named in the case.
    const std::string before = elementXml(*node);
    try {
        node->PropertyByName(c.name, c.put);
        // FAIL leaves the test body at once, so the comparison at the end runs only after the
        // expected error. An exception of another type passes the handler and is reported by
        // GoogleTest as a failure.
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Number(), c.number);
    }
    EXPECT_EQ(elementXml(*node), before);
}

// 1e10 is a number but exceeds 32 bits, and 1e9 days lies beyond the range of dates, so both give
// 6. A comma does not count as a decimal point and "yes" is not a boolean word, so both give 13.
INSTANTIATE_TEST_SUITE_P(Conversions, ByNameFailureTest,
                         ::testing::Values(ByNameFailure{"CCurveDatum", "Frequency", std::string("abc"), 13},
                                           ByNameFailure{"CCurveDatum", "Frequency", 1e10, 6},
                                           ByNameFailure{"CCurveDatum", "Input", std::string("1,5"), 13},
                                           ByNameFailure{"CClient", "BirthDate", std::string("no date"), 13},
                                           ByNameFailure{"CClient", "BirthDate", 1e9, 6},
                                           ByNameFailure{"CTestDefinition", "Deleted", std::string("yes"), 13}));

// These exports report through the returned status and do not throw. The source text is part of
// what callers can see and is not uniform: CDistortionDatum answers with the CNode_ prefix,
// CCurveDatum without it.
TEST(UnimplementedExportTest, AnswerNotImplementedWithTheClassSource) {
    CDistortionDatum distortion;
    CCurveDatum point;
    CClient client;
    Variant param;
    EXPECT_EQ(distortion.ExportTXT(1)->Source(), "Function CNode_ExportTXT");
    EXPECT_EQ(point.ExportTXT(1)->Source(), "Function ExportTXT");
    EXPECT_EQ(client.ExportTXT(0)->Number(), 2001);
    EXPECT_EQ(client.ExportTXT(0)->Description(), "Not implemented.");
    EXPECT_EQ(client.ExportPDF(param)->Source(), "Function CNode_ExportPDF");
    EXPECT_EQ(client.ExportPostScript(3)->Source(), "Function CNode_ExportPostScript");
    EXPECT_EQ(client.ExportPostScript(3)->Number(), 2001);
}

} // namespace
} // namespace ledgerly::test
