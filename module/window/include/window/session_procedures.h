#pragma once
#include "noahdata/window_binding.h"

#include "audiogram/session_entries.h"

// The main window's side of the Noah session lifecycle: the window procedures it calls and the
// data objects that the session record is read from and shown in.
namespace zam::window {

class frmvelaud;

class SessionProcedures : public noahdata::SessionWindow {
public:
    explicit SessionProcedures(frmvelaud& window);

    // The notes and the TAX panel's state; the other data objects are the entry's.
    audiogram::NoteEntries notes;
    audiogram::TaxPanelEntries taxPanel;

    noahdata::SessionWindowData data();

    // The grids and the entry's boxes through the graphics (which redraw the empty graphs),
    // then the notes.
    void ClearAudiogramScreen() override;
    void fillFrequencyLevelCombos() override;
    void displayAudioSessionCurves() override;
    void drawSpeechogram() override;
    void prepareaudiosymbols() override;
    void checkAllCurveTypeBoxes() override;
    void setSaveAsNewEnabled(bool enabled) override;

private:
    frmvelaud& window_;
};

} // namespace zam::window
