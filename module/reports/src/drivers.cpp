/*
 * Runs the four printed reports from start to finish, each as a function that returns whether
 * printing succeeded. They follow one pattern inside runDriver: check that a window is attached,
 * fill the client texts, open a page named after the client, set paper and scale, then call the
 * drawing blocks in order and end the document. Texts and geometry travel to those blocks through
 * the shared report context, which outlives a single report, so each driver must overwrite or
 * clear what it uses. An exception that leaves a driver's steps ends in a message and a false
 * result.
 */
#include "reports/drivers.h"

#include "reports/blocks.h"
#include "reports/curves_and_tables.h"
#include "reports/page_helpers.h"
#include "reports/report_page.h"

#include "host/error_report.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "noahdata/dates.h"
#include "noahdata/window_binding.h"
#include "print/printers.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace zam::reports {
namespace {

constexpr const char* kPrinterProblem =
    "There is a problem with your windows system printer settings. Please check your printer settings.";
constexpr const char* kTitle = " --- Hearing  Evaluation  Report ---";

bool isDate(runtime::DateTime d) {
    // Tested first so that an infinite or undefined serial never reaches splitDate.
    if (!std::isfinite(d.serial)) return false;
    const runtime::DateParts p = runtime::splitDate(d);
    return p.year >= 100 && p.year <= 9999;
}

// The format follows the default locale, so the same date can read differently on another machine.
// The caller checks the value with isDate first.
std::string shortDate(runtime::DateTime d) {
    const runtime::DateParts p = runtime::splitDate(d);
    return QLocale().toString(QDate(p.year, p.month, p.day), QLocale::ShortFormat).toStdString();
}

noahdata::SessionWindowData& windowData(ReportContext& c) {
    // Each driver calls this before openPage, so a missing window ends the run before there is a
    // page.
    if (!c.window) runtime::raise(runtime::err::ObjectNotSet, "Object variable or With block variable not set");
    return *c.window;
}

// The page of one report on the current printer, named for the file it may become.
ReportPage openPage(const std::string& report, const ReportContext& c) {
    auto printer = print::currentPrinter();
    if (!printer) runtime::raise(runtime::err::PrinterError, "Printer error");
    std::string number = c.texts.reportClientNumber;
    // Removes leading blanks only. A number of " 1024" gives "1024 Audiograms.pdf", while the
    // single blank that fillClientTexts stores for no client becomes empty and gives
    // "Audiograms.pdf". The client texts must therefore be filled before the page is opened.
    number.erase(0, number.find_first_not_of(' '));
    return ReportPage(printer, number.empty() ? report + ".pdf" : number + " " + report + ".pdf");
}

void keepRecord(ReportPage& page, ReportContext& c) {
    // Drops the previous report's record before the new page starts writing to the same place. The
    // page keeps a pointer into the context, so the context has to outlive it.
    c.lastPage.clear();
    page.keepRecordIn(&c.lastPage);
    if (c.onNewPage) c.onNewPage(page);
}

// Wraps a driver's steps with the busy pointer and the error message. The pointer is popped on
// both ways out, and a failure always gives false.
template <class Steps>
bool runDriver(const char* trapText, Steps&& steps) {
    host::PushBusyPointer();
    bool printed = false;
    try {
        printed = steps();
    } catch (...) {
        // Read first, while the exception is still being handled. The pointer is then restored
        // before a message box opens, so the user does not answer it under a busy pointer.
        const runtime::ErrorInfo error = runtime::currentError();
        host::PopPointer();
        // Printer errors get a plain hint about the printer settings, and any other error is shown
        // under the driver's own text.
        if (error.number == runtime::err::PrinterError) {
            ui::msgBox(kPrinterProblem, ui::mb::OKOnly, host::kApplicationTitle);
        } else {
            host::showErrorMessage(trapText, false, 0, error);
        }
        return false;
    }
    host::PopPointer();
    return printed;
}

void portraitPage(ReportPage& page) {
    // Two separate attempts, so a printer that refuses the paper size can still be given the
    // orientation. A refused setting is left as it was and the report goes on.
    try {
        page.setPaperSize(host::printPaperSize);
    } catch (...) {
    }
    try {
        page.setOrientation(1);
    } catch (...) {
    }
}

// Sets the page's own units with the origin at the top left. The drivers call it once paper and
// orientation are settled.
void scale(ReportPage& page, double width, double height) {
    page.setScaleWidth(width);
    page.setScaleHeight(height);
    page.setScaleTop(0);
    page.setScaleLeft(0);
}

} // namespace

// Halves round away from zero: 1.25 becomes 12.5, then 13, then 1.3.
double toOneDecimal(double v) { return std::round(v * 10) / 10; }

// Gives the same result for either orientation. An A4 page of 11906 by 16838 twips yields 1.414,
// rounded to 1.4. A side of zero or less raises an error instead of reaching the division.
double pageRatio(int32_t w, int32_t h) {
    const double longSide = std::max(w, h), shortSide = std::min(w, h);
    if (shortSide <= 0) runtime::raise(runtime::err::DivisionByZero);
    return toOneDecimal(longSide / shortSide);
}

void fillClientTexts(ReportTexts& t) {
    const auto& server = host::noahSession.noahModuleServer;
    const auto client = server ? server->currentClient() : nullptr;
    // Covers both a missing server and a server without a current client. All three texts are set,
    // so nothing of an earlier client remains.
    if (!client) {
        t.reportClientNumber = " ";
        t.reportClientDOB = " ";
        t.reportClientName = "No Client";
        return;
    }
    t.reportClientNumber = runtime::toText(client->number());
    t.reportClientName = client->firstName() + " " + client->lastName();
    const runtime::DateTime dob = noahdata::toRunTimeDate(client->birthDate());
    // A zero serial counts as no birth date and prints as empty text, as does a value outside the
    // accepted years.
    t.reportClientDOB = dob.serial != 0 && isDate(dob) ? shortDate(dob) : "";
}

// Without a current action the report carries today's date and the present time. With one, its own
// date is printed only if it is valid and an opened action date is set; otherwise both texts are
// cleared so that no earlier report's values show.
void fillEvaluationTexts(ReportTexts& t, const ReportContext& c) {
    const auto& action = host::noahSession.currentAudiogramAction;
    if (!action) {
        t.reportEvaluationDate = runtime::formatDate(runtime::today(), host::generalDateFormat);
        t.reportEvaluationTime = runtime::formatDate(runtime::now(), host::generalTimeFormat);
        return;
    }
    const runtime::DateTime when = noahdata::actionDateAndTime(*action);
    const bool opened = c.openedActionDate && c.openedActionDate->serial != 0;
    if (!isDate(when) || !opened) {
        t.reportEvaluationDate.clear();
        t.reportEvaluationTime.clear();
        return;
    }
    t.reportEvaluationDate = runtime::formatDate(when, host::generalDateFormat);
    t.reportEvaluationTime = runtime::formatDate(when, host::generalTimeFormat);
}

bool PrnNumericDataReport() {
    return runDriver("PrnAudio1_Error: ", [] {
        ReportContext& c = reportContext();
        noahdata::SessionWindowData& window = windowData(c);
        // The page prints no client: its file name is what ties it to one.
        fillClientTexts(c.texts);
        ReportPage page = openPage("Numeric Data", c);
        keepRecord(page, c);
        portraitPage(page);
        scale(page, 1000, 1000);
        // The context is shared between reports, so an operator left by the one-page report would
        // otherwise be printed here.
        c.texts.reportAudiometer.clear();
        c.texts.reportOperator.clear();
        fillEvaluationTexts(c.texts, c);
        SetGenericGraphHeader1(page, kTitle, "       (Audiometric Curve Data)     ");
        PrnAudCrvData_New(page, window.grids.CrvGrid2, window.grids.CrvGrid1);
        PrnAudSF_New(page, window.grids.Grid3, c.texts, window.realEar);
        return page.endDoc();
    });
}

bool printAUDIOOnePage() {
    return runDriver("printAUDIOOnePage_ERR: ", [] {
        ReportContext& c = reportContext();
        windowData(c);
        fillClientTexts(c.texts);
        ReportPage page = openPage("General Audiometric Test", c);
        keepRecord(page, c);
        portraitPage(page);
        const double r = pageRatio(page.pageWidthTwips(), page.pageHeightTwips());
        ReportGeometry& g = c.geometry;
        g.squareScaleHeight = toOneDecimal(1000 / r);
        scale(page, 1000, 1000);
        const auto& server = host::noahSession.noahModuleServer;
        const auto user = server ? server->currentUser() : nullptr;
        // Only this driver names an operator, the session's current user. The text is empty when
        // there is no server or user.
        c.texts.reportOperator = user ? user->name() : "";
        c.texts.reportAudiometer.clear();
        fillEvaluationTexts(c.texts, c);
        g.audGraph1Top = 100;
        g.audGraph1Bottom = 500;
        g.audGraph1Left = 50;
        // The page measures 1000 units both ways although it is taller than wide, so a width is
        // multiplied by the ratio to look as long as a height. With r = 1.4 the right edge is 50 +
        // 400 * 1.4 = 610, which makes the frame about square on paper.
        g.audGraph1Right = 50 + (500 - 100) * r;
        g.audGraph2Top = 720;
        g.audGraph2Bottom = 920;
        g.audGraph2Left = 50;
        // The lower frame is 2.4 times as wide as it is high on paper. With r = 1.4 that is 50 +
        // 2.4 * 200 * 1.4 = 722.
        g.audGraph2Right = toOneDecimal(50 + (24.0 / 10) * (920 - 720) * r);
        // The same rectangle is stored under both names: PrnOnePageAudCurves places the speech
        // legend from audGraph2, so the two must stay equal for legend and graph to line up.
        g.speechGraphTop = g.audGraph2Top;
        g.speechGraphBottom = g.audGraph2Bottom;
        g.speechGraphLeft = g.audGraph2Left;
        g.speechGraphRight = g.audGraph2Right;
        SetGenericGraphHeader1(page, kTitle, "");
        PrnOnePageAudGraphlines(page, c);
        PrnOnePageAudCurves(page);
        PrnSpeechAudiogramGraphLines(page, c);
        PrnAudCurve1(page);
        return page.endDoc();
    });
}

bool PrintSpeechAudiograms() {
    return runDriver("PrintSpeechAudiograms_ERR: ", [] {
        ReportContext& c = reportContext();
        noahdata::SessionWindowData& window = windowData(c);
        fillClientTexts(c.texts);
        ReportPage page = openPage("Speech Audiograms", c);
        keepRecord(page, c);
        portraitPage(page);
        scale(page, 1000, 1000);
        c.texts.reportAudiometer.clear();
        c.texts.reportOperator.clear();
        fillEvaluationTexts(c.texts, c);
        ReportGeometry& g = c.geometry;
        g.speechGraphTop = 150;
        g.speechGraphBottom = 400;
        // On the page width of 1000 this is 2 * 40 = 80, so the right edge lies at 860.
        g.speechGraphLeft = 2 * (page.scaleWidth() / 25);
        g.speechGraphRight = g.speechGraphLeft + 780;
        SetGenericGraphHeader1(page, kTitle, "       (Speech Audiograms)     ");
        PrnSpeechAudiogramGraphLines(page, c);
        PrnAudCurve1(page);
        PrnSpeechAudiogramDATA(page, &window);
        return page.endDoc();
    });
}

bool PrnAudGraph_1() {
    return runDriver("PrnAudGraph_1_Error: ", [] {
        ReportContext& c = reportContext();
        windowData(c);
        fillClientTexts(c.texts);
        c.texts.reportAudiometer.clear();
        c.texts.reportOperator.clear();
        fillEvaluationTexts(c.texts, c);
        ReportPage page = openPage("Audiograms", c);
        keepRecord(page, c);
        try {
            page.setPaperSize(host::printPaperSize);
        } catch (...) {
        }
        // Long side over short side: the orientation a previous report left does not matter.
        const double r = pageRatio(page.pageWidthTwips(), page.pageHeightTwips());
        // The scale height is derived so that a unit is about equally long in both directions once
        // the page is turned: 2100 / 1.4 = 1500.
        c.geometry.squareScaleHeight = toOneDecimal(2100 / r);
        // Not guarded as in portraitPage, since the scale below assumes the long side lies across.
        // A refusal ends the report through runDriver.
        page.setOrientation(2);
        scale(page, 2100, c.geometry.squareScaleHeight);
        SetAudGraphHeader1(page, c);
        PrnAudGraphlines_1_New(page, c);
        PrnAudCurves(page);
        return page.endDoc();
    });
}

} // namespace zam::reports
