/*
 * Checks how the data tree's containers hold their members: adding under a unique key, lookup by
 * position or key, removal, reset and import. One table of container and member pairs drives the
 * parameterized tests, so the same rules are checked at each listed level; the plain tests below
 * use concrete classes for order, index growth and reset. A clash surfaces in two ways: a direct
 * add throws AutomationError, while an import returns the number in its status.
 */
#include "support.h"
#include "tree.h"

namespace ledgerly::test {
namespace {

// A container, the class of its members and how it adds one.
struct ContainerCase {
    const char* container;
    const char* member;
    // Takes base class references so that one table can hold the add methods of different classes.
    void (*add)(DataNode& container, std::shared_ptr<DataNode> member);
};

void PrintTo(const ContainerCase& c, std::ostream* os) { *os << c.container << "/" << c.member; }

// The add method is a template argument, so each instantiation is a plain function that fits
// ContainerCase::add. The static casts check nothing at run time: a row's names must create
// exactly the C and M given to its adder.
template <class C, class M, void (C::*Add)(std::shared_ptr<M>)>
void adder(DataNode& container, std::shared_ptr<DataNode> member) {
    (static_cast<C&>(container).*Add)(std::static_pointer_cast<M>(member));
}

// CCurve has two rows because it holds two kinds of members, each with its own add method.
const ContainerCase containers[] = {
    {"CClients", "CClient", adder<CClients, CClient, &CClients::AddClient>},
    {"CClient", "CClientAid", adder<CClient, CClientAid, &CClient::AddAid>},
    {"CClientAid", "CTestDefinition", adder<CClientAid, CTestDefinition, &CClientAid::AddTestDefinition>},
    {"CTestDefinition", "CExamination", adder<CTestDefinition, CExamination, &CTestDefinition::AddExamination>},
    {"CExamination", "CCurve", adder<CExamination, CCurve, &CExamination::AddCurve>},
    {"CCurve", "CCurveDatum", adder<CCurve, CCurveDatum, &CCurve::AddCurveDatum>},
    {"CCurve", "CDistortionDatum", adder<CCurve, CDistortionDatum, &CCurve::AddDistortionDatum>},
};

class ContainerTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(ContainerTest, AddRefusesADuplicateIdWith457AndAddsNothing) {
    const ContainerCase& c = GetParam();
    const auto container = create(c.container);
    const auto first = create(c.member), second = create(c.member);
    first->ID(3);
    second->ID(3);
    c.add(*container, first);
    try {
        c.add(*container, second);
        FAIL() << "no error";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Number(), 457);
    }
    // The refused member is free to be added again once its ID no longer clashes.
    second->ID(4);
    c.add(*container, second); // the key is the ID at the time of adding
    first->ID(4);
    // Both are in: the key was taken when each was added.
    const std::string xml = elementXml(*container), tag = "<" + first->NodeName() + " id=\"4\"";
    // The first and last match differ only if the tag occurs at least twice, so both members must
    // be in the export with id 4.
    EXPECT_NE(xml.find(tag), xml.rfind(tag)) << xml;
}

// A member without an id has ID 0, so the second one clashes with the first. The container's own
// id and the first member stay in place although the import fails.
TEST_P(ContainerTest, ImportOfTwoMembersWithoutIdEndsWith457AfterTheFirst) {
    const ContainerCase& c = GetParam();
    const auto container = create(c.container);
    // The element name is asked from an instance because it can differ from the class name:
    // CClient is written as ClientOrPatient.
    const std::string memberName = create(c.member)->NodeName();
    const std::string member = "<" + memberName + "/>";
    const auto status = importXml(*container, "<X id=\"8\">" + member + member + "</X>");
    EXPECT_EQ(status->Number(), 457);
    EXPECT_EQ(container->ID(), 8);
    const std::string xml = elementXml(*container);
    EXPECT_NE(xml.find("<" + memberName + " id=\"0\""), std::string::npos);
    // Equal first and last positions mean that the element occurs exactly once.
    EXPECT_EQ(xml.find("<" + memberName + " id=\"0\""), xml.rfind("<" + memberName + " id=\"0\"")) << xml;
}

// The null mark wins over the id beside it: the element is passed over without an error and no
// member is made.
TEST_P(ContainerTest, NullMarkedMemberElementIsSkipped) {
    const ContainerCase& c = GetParam();
    const auto container = create(c.container);
    const std::string memberName = create(c.member)->NodeName();
    ASSERT_EQ(importXml(*container, "<X><" + memberName + " null=\"true\" id=\"1\"/></X>")->Number(), 0);
    EXPECT_EQ(elementXml(*container).find("<" + memberName), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Levels, ContainerTest, ::testing::ValuesIn(containers));

TEST(CollectionTest, CountsFromOneInInsertionOrderWithKeys) {
    CCurve curve;
    // The IDs are out of order so that insertion order (30, 10, 20) cannot be mistaken for sorted
    // order.
    for (int id : {30, 10, 20}) {
        auto point = std::make_shared<CCurveDatum>();
        point->ID(id);
        curve.AddCurveDatum(point);
    }
    const auto data = curve.CurveData();
    ASSERT_EQ(data->Count(), 3);
    EXPECT_EQ(data->Item(1)->ID(), 30);
    EXPECT_EQ(data->Item(3)->ID(), 20);
    EXPECT_EQ(data->Item("10")->ID(), 10);
    data->Remove("30");
    EXPECT_EQ(data->Item(1)->ID(), 10);
    EXPECT_EQ(data->Count(), 2);
    EXPECT_EQ(data->Item("20")->ID(), 20) << "keys follow their members when positions move";
    // An integer is a position and a string is a key: this removes the member with ID 10, now
    // first, and leaves only 20.
    data->Remove(1);
    EXPECT_EQ(data->Item("20")->ID(), 20);
    auto again = std::make_shared<CCurveDatum>();
    again->ID(10);
    curve.AddCurveDatum(again); // a removed member's key is free again
    EXPECT_EQ(data->Item("10"), again);
    // The collection now holds 20 and the new 10, so 0 and 3 lie just outside the valid positions
    // 1 to 2. A bad position gives error 9, an unknown key error 5.
    for (int bad : {0, 3}) {
        try {
            data->Item(bad);
            ADD_FAILURE() << bad;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Number(), 9);
        }
    }
    try {
        data->Item("30");
        ADD_FAILURE();
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Number(), 5);
    }
    auto direct = std::make_shared<CCurveDatum>();
    data->Add(direct, "x"); // callers may fill the collection themselves
    // CurveData hands out the curve's own collection, so the member added through data counts here
    // too: 20, 10 and direct make 3.
    EXPECT_EQ(curve.CurveData()->Count(), 3);
}

// Enough members for the key index to grow several times, and removals that move them all.
TEST(CollectionTest, KeysFindTheirMembersAcrossGrowthAndRemovals) {
    CCurve curve;
    const auto data = curve.CurveData();
    for (int id = 1; id <= 300; ++id) {
        auto point = std::make_shared<CCurveDatum>();
        point->ID(id);
        curve.AddCurveDatum(point);
    }
    // Key 257 was added long before the last insertions, so the clash is found only if earlier
    // keys are still indexed.
    auto twin = std::make_shared<CCurveDatum>();
    twin->ID(257);
    EXPECT_THROW(curve.AddCurveDatum(twin), AutomationError);
    data->Add(std::make_shared<CCurveDatum>(), "1000"); // text keys share the index
    // Removes the keys 1, 4, 7 up to 298, those with id % 3 == 1. Of 301 members 201 remain, and
    // each removal shifts the positions behind it.
    for (int i = 0; i < 100; ++i) data->Remove(std::to_string(i * 3 + 1));
    ASSERT_EQ(data->Count(), 201);
    for (int id = 1; id <= 300; ++id) {
        if (id % 3 == 1) {
            EXPECT_THROW(data->Item(std::to_string(id)), AutomationError) << id;
            continue;
        }
        ASSERT_EQ(data->Item(std::to_string(id))->ID(), id);
    }
    EXPECT_EQ(data->Item(1)->ID(), 2);
    // The member with the text key was added last, so it moved from position 301 to 201 and must
    // still be found by its key.
    EXPECT_EQ(data->Item("1000"), data->Item(201));
}

TEST(CollectionTest, ResetResetsEveryMemberDownTheTreeThatACallerStillHolds) {
    const auto clients = sampleTree();
    const auto client = clients->Clients()->Item(1);
    // These pointers are taken before the reset and keep their objects alive afterwards, which
    // shows that the objects themselves are cleared and not merely dropped from the tree.
    const auto heldCollection = clients->Clients();
    const auto curve = client->Aids()->Item(1)->TestDefinitions()->Item(1)->Examinations()->Item(1)->Curves()->Item(1);
    const auto point = curve->CurveData()->Item(2);
    clients->Reset();
    EXPECT_EQ(clients->ID(), 0);
    EXPECT_EQ(clients->Clients()->Count(), 0);
    EXPECT_EQ(heldCollection->Count(), 0);
    EXPECT_EQ(client->ID(), 0);
    EXPECT_EQ(client->FirstName(), "");
    EXPECT_EQ(client->Aids()->Count(), 0);
    EXPECT_EQ(curve->CurveData()->Count(), 0);
    EXPECT_EQ(point->ID(), 0);
    EXPECT_TRUE(isNullInExport(*point, "Frequency"));
}

// Children are imported in document order. Curve 2 and the comment come before the failure and are
// kept; Doctor comes after it and is never read.
TEST(CollectionTest, ImportAddsBehindExistingMembersAndAFailingMemberIsNotAdded) {
    CExamination exam;
    auto kept = std::make_shared<CCurve>();
    kept->ID(1);
    exam.AddCurve(kept);
    // The second curve's own data points clash, so that curve fails and stays out.
    const auto status = importXml(exam, "<Examination><Curve id=\"2\"/><Comment>c</Comment>"
                                        "<Curve id=\"3\"><CurveDatum id=\"1\"/><CurveDatum id=\"1\"/></Curve>"
                                        "<Doctor>d</Doctor></Examination>");
    EXPECT_EQ(status->Number(), 457);
    // The two are the curve with ID 1 from before the import and the imported curve 2.
    EXPECT_EQ(exam.Curves()->Count(), 2);
    EXPECT_EQ(exam.Curves()->Item(2)->ID(), 2);
    EXPECT_EQ(exam.Comment(), "c");
    EXPECT_TRUE(isNullInExport(exam, "Doctor")) << "the import stops at the failing child";
}

// The XML comment and the ClientAid element are passed over without an error; only ClientOrPatient
// becomes a member, under its id as key.
TEST(CollectionTest, ClientListImportTakesOnlyClientElements) {
    CClients clients;
    const auto status = importXml(clients, "<Clients id=\"5\"><!-- note --><ClientAid id=\"1\"/>"
                                           "<ClientOrPatient id=\"7\"><FirstName>A</FirstName></ClientOrPatient>"
                                           "</Clients>");
    ASSERT_EQ(status->Number(), 0);
    EXPECT_EQ(clients.ID(), 5);
    ASSERT_EQ(clients.Clients()->Count(), 1);
    EXPECT_EQ(clients.Clients()->Item("7")->FirstName(), "A");
}

} // namespace
} // namespace ledgerly::test
