/*
 * Checks the client line that AudioPrepareStatusBar writes to the window's status bar, from no
 * server at all to a client whose age cannot be counted. The cases store and select a client on a
 * started server before the window is built, then compare the panel's text exactly. Birth dates
 * are mostly taken relative to today, so the expected ages hold whenever the tests run.
 */
#include "window/frmvelaud.h"

#include "window_fakes.h"

#include <QLabel>

#include <chrono>

using namespace zam;
using namespace zam::window;
using namespace std::chrono;

namespace {

// The first day of the month `months` before this one (negative: after), as a stored date.
noah::Date monthsAgo(int months) {
    const year_month_day today{floor<days>(system_clock::now())};
    // Subtracting from a year_month carries across years and can't land on a missing day such as
    // 30 February: 30 months before March 2024 gives September 2021.
    const year_month first = year_month{today.year(), today.month()} - std::chrono::months(months);
    return sys_days{first / 1};
}

class ClientLine : public fakes::ModuleFolder {
protected:
    std::string lineFor(const noah::ClientRecord& client) {
        auto server = startNoah();
        server->store().createClient(client);
        server->store().select({client.number, std::nullopt, std::nullopt, std::nullopt});
        frmvelaud w(f.seams());
        w.AudioPrepareStatusBar();
        // The tooltip must repeat the whole text; a mismatch is recorded but the line is still
        // returned for the caller's check.
        EXPECT_EQ(w.StatusBar1Panel1->toolTip(), w.StatusBar1Panel1->text());
        return w.StatusBar1Panel1->text().toStdString();
    }
    fakes::FakeSeams f;
};

} // namespace

TEST_F(ClientLine, WithoutServerOrClient) {
    {
        frmvelaud w(f.seams());
        w.AudioPrepareStatusBar();
        EXPECT_EQ(w.StatusBar1Panel1->text().toStdString(), "Client:");
    }
    // With a server started but no client selected, the line reads UNKNOWN instead of staying at
    // the bare caption.
    startNoah();
    frmvelaud w(f.seams());
    w.AudioPrepareStatusBar();
    EXPECT_EQ(w.StatusBar1Panel1->text().toStdString(), "Client: UNKNOWN");
    EXPECT_EQ(w.StatusBar1Panel1->toolTip().toStdString(), "Client: UNKNOWN");
}

TEST_F(ClientLine, AgeNumberAndNames) {
    struct Case {
        const char* name;
        noah::ClientRecord client;
        std::string line;
    };
    // Ages 1 to 60 months are shown as a count; 0, 61 and a missing date give Adult. A date five
    // months ahead shows 5, without its sign. Numbers are zero-padded to eight digits, and longer
    // ones stay whole.
    const Case cases[] = {
        {"0 months", {1234, "Ann", "Lee", monthsAgo(0)}, "PATIENT: Ann Lee , Adult. PATIENT ID: 00001234"},
        {"1 month", {1234, "Ann", "Lee", monthsAgo(1)}, "PATIENT: Ann Lee , Age(Months): 1. PATIENT ID: 00001234"},
        {"30 months", {1234, "Ann", "Lee", monthsAgo(30)}, "PATIENT: Ann Lee , Age(Months): 30. PATIENT ID: 00001234"},
        {"60 months", {1234, "Ann", "Lee", monthsAgo(60)}, "PATIENT: Ann Lee , Age(Months): 60. PATIENT ID: 00001234"},
        {"61 months", {1234, "Ann", "Lee", monthsAgo(61)}, "PATIENT: Ann Lee , Adult. PATIENT ID: 00001234"},
        {"zero date", {1234, "Ann", "Lee", sys_days{1899y / December / 30}}, "PATIENT: Ann Lee , Adult. PATIENT ID: 00001234"},
        {"no birth date", {1234, "Ann", "Lee", std::nullopt}, "PATIENT: Ann Lee , Adult. PATIENT ID: 00001234"},
        {"1 January 1970", {1234, "Ann", "Lee", sys_days{1970y / January / 1}}, "PATIENT: Ann Lee , Adult. PATIENT ID: 00001234"},
        {"future date", {1234, "Ann", "Lee", monthsAgo(-5)}, "PATIENT: Ann Lee , Age(Months): 5. PATIENT ID: 00001234"},
        {"long number", {123456789, "Bo", "Ek", monthsAgo(200)}, "PATIENT: Bo Ek , Adult. PATIENT ID: 123456789"},
        {"quotes and letters", {7, "Zoë \"Jo\"", "O'Brien-Şahin", monthsAgo(12)},
         "PATIENT: Zoë \"Jo\" O'Brien-Şahin , Age(Months): 12. PATIENT ID: 00000007"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lineFor(c.client), c.line);
        // Clears the global session so that one client's state doesn't carry into the next case.
        host::noahSession = {};
    }
}

TEST_F(ClientLine, ADayFirstDateFormatGivesTheSameAge) {
    host::generalDateFormat = "dd/mm/yyyy";
    // The third day of the month: read back month-first, it would be another month.
    const noah::Date birth = monthsAgo(30) + days(2);
    // Read month-first, 3 September would become 9 March, six months off the expected 30.
    EXPECT_EQ(lineFor({55, "Ann", "Lee", birth}), "PATIENT: Ann Lee , Age(Months): 30. PATIENT ID: 00000055");
}

TEST_F(ClientLine, AnAgeBeyondTheCountIsReportedWithItsNumber) {
    // Year 5000 lies some 35,000 months ahead, so the count overflows: one message is reported and
    // the caption stays bare.
    const noah::Date far = sys_days{year{5000} / January / 1};
    auto server = startNoah();
    server->store().createClient({1, "Ann", "Lee", far});
    server->store().select({1, std::nullopt, std::nullopt, std::nullopt});
    frmvelaud w(f.seams());
    w.AudioPrepareStatusBar();
    EXPECT_EQ(messages(), std::vector<std::string>{"AudioPrepareStatusBar_Error: 6. Overflow"});
    EXPECT_EQ(w.StatusBar1Panel1->text().toStdString(), "Client:");
}
