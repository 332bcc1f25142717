// The report drivers and the print options window behind the main window's print commands.
#include "app/other_windows.h"
#include "app/noah_session.h"

#include "noahdata/test_session.h"
#include "reports/drivers.h"
#include "reports/print_windows.h"
#include "window/frmvelaud.h"
#include "window/graphs_panel.h"
#include "window/session_procedures.h"

#include <QLabel>

#include <optional>

namespace zam::app {
namespace {

// The loaded window's data objects, kept while a report reads them.
std::optional<noahdata::SessionWindowData> windowData;

// Hands the reports what they read: the loaded window's data, its graphs and the open test's
// opened date; no window leaves them nothing to read (the driver then reports it).
void prepare(window::frmvelaud* window, NoahSessionAdapter* noah) {
    reports::ReportContext& c = reports::reportContext();
    windowData.reset();
    c.window = nullptr;
    c.graphs = nullptr;
    if (window) {
        windowData.emplace(window->sessionProcedures().data());
        c.window = &*windowData;
        c.graphs = &window->graphsPanel();
    }
    noahdata::TestSession* session = noah ? noah->session() : nullptr;
    c.openedActionDate = session ? &session->openedActionDate : nullptr;
    c.pictures.clear();
}

} // namespace

void OtherWindowsAdapter::PrnOnePageReport() {
    prepare(window_, noahSession);
    reports::printAUDIOOnePage();
}

void OtherWindowsAdapter::PrnAudiogramReport() {
    prepare(window_, noahSession);
    reports::PrnAudGraph_1();
}

void OtherWindowsAdapter::PrnNumericDataReport() {
    prepare(window_, noahSession);
    reports::PrnNumericDataReport();
}

void OtherWindowsAdapter::PrnSpeechAudReport() {
    prepare(window_, noahSession);
    reports::PrintSpeechAudiograms();
}

void OtherWindowsAdapter::showPrintOptionsWindow(const std::string& statusText, const std::string& statusToolTip) {
    if (!window_) return;
    auto* form = window_->findChild<reports::PrnOptFrm*>(QString(), Qt::FindDirectChildrenOnly);
    if (!form) {
        // A child of the main window: it closes with it, storing its choices.
        form = new reports::PrnOptFrm(window_, [this](reports::Report r) {
            switch (r) {
            case reports::Report::OnePage: PrnOnePageReport(); break;
            case reports::Report::Audiogram: PrnAudiogramReport(); break;
            case reports::Report::NumericData: PrnNumericDataReport(); break;
            case reports::Report::SpeechAudiogram: PrnSpeechAudReport(); break;
            }
        });
    }
    form->StatusBar1Panel1->setText(QString::fromStdString(statusText));
    form->StatusBar1Panel1->setToolTip(QString::fromStdString(statusToolTip));
    form->show();
    form->raise();
    form->activateWindow();
}

} // namespace zam::app
