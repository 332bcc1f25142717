/*
 * Sets up and clears the process-wide state that the report drivers read, so that each test starts
 * from the same settings. The drivers take no window as an argument; they find the data through
 * the report context, which points into the fixture's own members. A test therefore fills those
 * members, calls a driver and then looks at the messages and PDFs of the test printer. Tests that
 * need a client call withClient before printing, since the Noah session starts out empty.
 */
#pragma once
#include "fixture.h"

#include "audiogram/data_grids.h"
#include "host/noah_refs.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "noahdata/window_binding.h"
#include "reports/curves_and_tables.h"
#include "reports/report_context.h"

#include <gtest/gtest.h>

// A report's world: the test printer, the window's data handed through the report context,
// the module's settings at their defaults, a Noah store with one selected client.
namespace zam::reports::test {

class ReportTest : public ::testing::Test {
protected:
    // The settings and the context outlive a test, so values left by an earlier one are
    // overwritten here.
    explicit ReportTest(QPageSize paper = QPageSize(QPageSize::Letter)) : printerFixture(paper) {
        host::generalDateFormat = "yyyy/mm/dd";
        host::generalTimeFormat = "hh:mm";
        host::printPaperSize = 1;
        host::reportHeaderSettings = {};
        host::audiometerSettings.showGraphLines = true;
        host::audiometerSettings.speechDefaultSRTOrigin = 30;
        host::noahSession = {};
        ReportContext& c = reportContext();
        c.texts = {};
        c.geometry = {};
        c.window = &window;
        c.graphs = nullptr;
        c.openedActionDate = &openedDate;
        for (auto& slot : realEar.RECDValues) slot.fill(999);
        for (auto& slot : realEar.REDDValues) slot.fill(999);
        blockCallLog() = {true, {}};
    }
    // Clears the context's pointers before the members they point to are destroyed.
    ~ReportTest() override {
        reportContext().window = nullptr;
        reportContext().openedActionDate = nullptr;
        host::noahSession = {};
        blockCallLog() = {};
    }

    // A store with client 1234 selected (and a current user).
    void withClient(const std::string& first, const std::string& last, std::optional<noah::Date> birth = std::nullopt) {
        // The database lies in the printer fixture's folder. The user is created first because the
        // selection needs its id.
        server = std::make_shared<noah::ModuleServer>(noah::Config{printerFixture.dir / "noah.sqlite", 2301});
        server->store().createClient({1234, first, last, birth});
        const auto user = server->store().createUser("Dr. Jane Roe", "JR");
        server->store().select({1234, std::nullopt, std::nullopt, user});
        host::noahSession.noahModuleServer = server;
    }
    std::vector<std::string> messages() const { return printerFixture.messages(); }
    std::string pdf(int n = 1) const { return printerFixture.printer->pathOf(n); }
    bool nothingWritten() const { return printerFixture.printer->written().empty(); }

    PrinterFixture printerFixture;
    audiogram::AudiogramDataGrids grids;
    audiogram::SpeechEntries speech;
    audiogram::PureToneAverages averages;
    audiogram::NoteEntries notes;
    audiogram::TaxPanelEntries taxPanel;
    audiogram::RecdReddBoxes recdBoxes;
    audiogram::RealEarValues realEar;
    audiogram::CurrentEar ear;
    // Must stay below the members it is built from, as members are initialised in the order of
    // declaration.
    noahdata::SessionWindowData window{grids, speech, averages, notes, taxPanel, recdBoxes, realEar, ear};
    // The context holds this member's address, so a date set here by a test is seen by the
    // drivers.
    runtime::DateTime openedDate{};
    std::shared_ptr<noah::ModuleServer> server;
};

} // namespace zam::reports::test
