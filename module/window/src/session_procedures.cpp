/*
 * Gives session code one object through which to read and reset the window's entries. data()
 * bundles the entry views with the notes and tax panel kept here, while the other methods pass
 * work on to the graphs panel, the seams or the window's own controls. The constructor links both
 * kept parts to the window.
 */
#include "window/session_procedures.h"

#include "window/frmvelaud.h"
#include "window/entry_views.h"
#include "window/graphs_panel.h"

#include <QAction>
#include <QCheckBox>

namespace zam::window {

SessionProcedures::SessionProcedures(frmvelaud& window) : window_(window) {
    window_.entry().bindNotes(notes);
    // Mirrors the panel's flag into the window's check box; the null test skips this while the box
    // does not exist.
    taxPanel.changed.connect([this] {
        if (window_.PRCheckBox) window_.PRCheckBox->setChecked(taxPanel.PRCheckBox);
    });
}

noahdata::SessionWindowData SessionProcedures::data() {
    EntryViews& e = window_.entry();
    return {window_.grids(), e.speech, e.averages, notes, taxPanel, e.recdBoxes, e.realEar, e.ear};
}

void SessionProcedures::ClearAudiogramScreen() {
    window_.graphsPanel().graphics().ClearAudiogramScreen();
    for (auto* texts : {&notes.notesText, &notes.reliabilityText, &notes.STtext}) texts->fill("");
    // One notice after all three arrays are blank, so listeners do not see a half-cleared set.
    notes.changed.notify();
}

void SessionProcedures::fillFrequencyLevelCombos() { window_.seams().listening.fillFrequencyLevelCombos(); }
void SessionProcedures::displayAudioSessionCurves() { window_.graphsPanel().graphics().displayAudioSessionCurves(); }
void SessionProcedures::drawSpeechogram() { window_.graphsPanel().graphics().refreshSpeechogramCurves(); }
void SessionProcedures::prepareaudiosymbols() { window_.prepareaudiosymbols(); }

void SessionProcedures::checkAllCurveTypeBoxes() {
    for (auto* boxes : {&window_.CrvLblL, &window_.CrvLblR})
        for (QCheckBox* b : *boxes)
            if (b) b->setChecked(true);
    for (auto* boxes : {&window_.CrvLblMQ7L, &window_.CrvLblMQ7R})
        for (QCheckBox* b : *boxes)
            if (b) b->setChecked(true);
}

void SessionProcedures::setSaveAsNewEnabled(bool enabled) {
    if (window_.mnuSaveAsNew) window_.mnuSaveAsNew->setEnabled(enabled);
}

} // namespace zam::window
