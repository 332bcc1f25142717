/*
 * Tests the status object, which carries an error as five fields, and the factory that creates
 * objects by name. An error's way through a status is followed in full: SetError fills in the
 * number, source and text, RaiseError throws them as AutomationError, and OperatorEqualsErr takes
 * them up again in a handler. The factory reports its own failures through the same exception
 * type.
 */
#include "support.h"

namespace ledgerly::test {
namespace {

TEST(CStatusTest, NewStatusIsSuccessWithEmptyFields) {
    const auto status = CreateObjectAs<CStatus>("VostLedgerly.CStatus");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->Number(), 0);
    EXPECT_EQ(status->HelpContext(), 0);
    EXPECT_EQ(status->Description(), "");
    EXPECT_EQ(status->HelpFile(), "");
    EXPECT_EQ(status->Source(), "");
}

struct SetErrorCase {
    int32_t number;
    // With nullptr the call is made without a source, which empties the old source and does not
    // keep it.
    const char* source; // nullptr: left out
    // "before" marks a number without a text of its own, for which the description already present
    // must stay. STATUS_OK does have one, the empty text, so it clears the description.
    const char* description;
};

class SetErrorTest : public ::testing::TestWithParam<SetErrorCase> {};

// Every case starts from a status that holds other values in all five fields.
TEST_P(SetErrorTest, SetsNumberSourceAndTableDescriptionKeepingHelp) {
    const SetErrorCase& c = GetParam();
    CStatus status;
    status.Number(77);
    status.Description("before");
    status.Source("old source");
    status.HelpFile("help.chm");
    status.HelpContext(12);
    if (c.source) status.SetError(c.number, c.source);
    else status.SetError(c.number);
    EXPECT_EQ(status.Number(), c.number);
    EXPECT_EQ(status.Source(), c.source ? c.source : "");
    EXPECT_EQ(status.Description(), c.description);
    EXPECT_EQ(status.HelpFile(), "help.chm");
    EXPECT_EQ(status.HelpContext(), 12);
}

// STATUS_BASE_USER_ERROR, 2007 and -5 are the numbers without a table text; their number and
// source are still set.
INSTANTIATE_TEST_SUITE_P(
    StatusNumbers, SetErrorTest,
    ::testing::Values(SetErrorCase{STATUS_OK, "1", ""}, SetErrorCase{STATUS_BASE_USER_ERROR, "s", "before"},
                      SetErrorCase{STATUS_UNIMPLEMENTED, nullptr, "Not implemented."},
                      SetErrorCase{STATUS_BADPATH, "1", "Supplied path invalid or missing."},
                      SetErrorCase{STATUS_BADHANDLE, "1", "Invalid file handle."},
                      SetErrorCase{STATUS_UNINIT_OBJECT, "x", "Unspecified object is not initialized."},
                      SetErrorCase{STATUS_UNINIT_OBJECT_1, "x", "Object parameter 1 is not initialized."},
                      SetErrorCase{STATUS_UNINIT_OBJECT_2, "x", "Object parameter 2 is not initialized."},
                      SetErrorCase{2007, "s", "before"}, SetErrorCase{-5, "s", "before"}));

TEST(CStatusTest, RaisedStatusComesBackUnchangedThroughTheTrap) {
    CStatus raised;
    raised.SetError(STATUS_BADHANDLE, "Function Open");
    raised.HelpFile("h");
    raised.HelpContext(3);
    CStatus caught;
    try {
        raised.RaiseError();
    } catch (...) {
        // Takes no argument and gets its values from the raised error, so it is called inside the
        // handler, while the exception is still current.
        caught.OperatorEqualsErr();
    }
    // Written as a literal, so that a change to the value of STATUS_BADHANDLE is noticed.
    EXPECT_EQ(caught.Number(), 2003);
    EXPECT_EQ(caught.Description(), "Invalid file handle.");
    EXPECT_EQ(caught.Source(), "Function Open");
    EXPECT_EQ(caught.HelpFile(), "h");
    EXPECT_EQ(caught.HelpContext(), 3);
}

TEST(CStatusTest, RaisingZeroRaisesInvalidProcedureCall) {
    CStatus status;
    try {
        // A new status holds number 0, which is no error to raise; error 5 is thrown in its place,
        // and the call does not return.
        status.RaiseError();
        FAIL() << "RaiseError returned";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.Number(), 5);
        EXPECT_EQ(e.Description(), "Invalid procedure call or argument");
    }
}

TEST(CStatusTest, OperatorEqualsCopiesAllFiveFieldsEvenEmptyOnes) {
    CStatus from, to;
    // Only the number is set in the source object, while the target holds the other four. A copy
    // that skipped empty fields would leave "d" or 4 behind.
    from.Number(9);
    to.Description("d");
    to.Source("s");
    to.HelpFile("f");
    to.HelpContext(4);
    to.OperatorEquals(from);
    EXPECT_EQ(to.Number(), 9);
    EXPECT_EQ(to.Description(), "");
    EXPECT_EQ(to.Source(), "");
    EXPECT_EQ(to.HelpFile(), "");
    EXPECT_EQ(to.HelpContext(), 0);
}

TEST(FactoryTest, CreatesEveryClassByItsAutomationNameButNotTheInterface) {
    for (const char* name : {"CClients", "CClient", "CClientAid", "CTestDefinition", "CExamination", "CCurve",
                             "CCurveDatum", "CDistortionDatum", "CSpeechMapDatum", "CStatus"}) {
        const auto object = CreateObject(std::string("VostLedgerly.") + name);
        ASSERT_TRUE(object) << name;
        // The object names itself without the library prefix used to create it.
        EXPECT_EQ(object->ClassName(), name);
    }
    // In turn: the interface, an unknown class, a missing prefix and a foreign prefix. Each must
    // raise 429, the error for an object that cannot be created.
    for (const char* name : {"VostLedgerly.CNode", "VostLedgerly.CNothing", "CClient", "Other.CClient"}) {
        try {
            CreateObject(name);
            // Unlike FAIL, this does not leave the test, so the remaining names are still tried.
            ADD_FAILURE() << name;
        } catch (const AutomationError& e) {
            EXPECT_EQ(e.Number(), 429) << name;
        }
    }
}

} // namespace
} // namespace ledgerly::test
