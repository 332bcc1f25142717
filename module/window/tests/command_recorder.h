/*
 * Stands in for the window's commands so that a test can see what the dispatcher asked for.
 * Commands leave their name, and where it matters their argument, as one string in calls, in the
 * order they arrive. Questions such as shownTab or listeningToAudiometer are answered from plain
 * fields and leave no entry. A test sets the fields, hands the object to a CommandDispatcher, runs
 * a key or menu item and compares calls with an expected list.
 */
#pragma once
// A recording implementation of the dispatcher's commands.
#include "window/command_table.h"

#include "runtime/error.h"

#include <functional>
#include <string>
#include <vector>

namespace zam::window::fakes {

struct RecordingCommands : WindowCommands {
    std::vector<std::string> calls;
    bool listening = false;
    bool mq7Ready = false;
    bool deleteAnswer = true; // Yes to the deletion questions
    int16_t tab = 0;
    int32_t ear = 1;
    // Set by setModifiedFlag and not cleared here, so one wrong mark in a series of commands stays
    // visible at the end.
    bool modified = false;
    std::function<void()> onDoEvents;
    // Compared with the whole entry, argument included: "selectTab 6" fails for tab 6 and lets tab
    // 1 pass. Empty turns the failure off.
    std::string failAt;

    // The entry is stored before the error is raised, so a failing command still shows up in
    // calls.
    void add(std::string c) {
        calls.push_back(c);
        if (!failAt.empty() && c == failAt) runtime::raise(5, "injected failure of " + c);
    }
    void createNEWSession() override { add("createNEWSession"); }
    void createNEWEmptySession() override { add("createNEWEmptySession"); }
    void openClientAudiogram() override { add("openClientAudiogram"); }
    void saveAudioSession() override { add("saveAudioSession"); }
    void saveAsNewAudioSession() override { add("saveAsNewAudioSession"); }
    void Audio_Exit() override { add("Audio_Exit"); }
    void refreshDisplayedAudioSession() override { add("refreshDisplayedAudioSession"); }
    void copyRtoL() override { add("copyRtoL"); }
    void copyLtoR() override { add("copyLtoR"); }
    bool deleteCurrentRightEarCurve(const std::string& n) override {
        add("deleteCurrentRightEarCurve " + n);
        return deleteAnswer;
    }
    bool deleteCurrentLeftEarCurve(const std::string& n) override {
        add("deleteCurrentLeftEarCurve " + n);
        return deleteAnswer;
    }
    // The ear belongs in the entry because the dispatcher uses this one command for both sides:
    // DelREAll gives 0 and DelLEAll gives 1.
    bool deleteAllRightEarCurves(int32_t e) override {
        add("deleteAllRightEarCurves " + std::to_string(e));
        return deleteAnswer;
    }
    bool Audio_DelAll(bool silent) override {
        add(std::string("Audio_DelAll ") + (silent ? "true" : "false"));
        return deleteAnswer;
    }
    // The two ears get different captions, so the recorded deletion also shows which ear the
    // dispatcher asked about. The answer depends on e alone, not on the ear field.
    std::string selectedCurveCaption(int32_t e) override { return e == 0 ? "Air - HTL" : "Bone - HTL"; }
    // Writes to calls directly instead of through add, so failAt has no effect here.
    void setModifiedFlag() override {
        modified = true;
        calls.push_back("setModifiedFlag");
    }
    void displayAudioSessionCurves() override { add("displayAudioSessionCurves"); }
    void copyAudiogramAsText() override { add("copyAudiogramAsText"); }
    void copySelectionToClipboard() override { add("copySelectionToClipboard"); }
    bool listeningToAudiometer() override { return listening; }
    void setListeningState(bool s) override { add(std::string("setListeningState ") + (s ? "true" : "false")); }
    void checkAudiometerConnection() override { add("checkAudiometerConnection"); }
    void DSLCheckAnalyzer() override { add("DSLCheckAnalyzer"); }
    void levelAnalyzer() override { add("levelAnalyzer"); }
    void resetAnalyzer() override { add("resetAnalyzer"); }
    void releaseAudiometer() override { add("releaseAudiometer"); }
    void startTalkForward() override { add("startTalkForward"); }
    void stopTalkForward() override { add("stopTalkForward"); }
    bool isMQ7ReadyForAudiometry() override { return mq7Ready; }
    void prepareMQ7ForAudiometry(int32_t e) override { add("prepareMQ7ForAudiometry " + std::to_string(e)); }
    void showCommSetupWindow() override { add("showCommSetupWindow"); }
    void sendSelectedAudiogramToAnalyzer() override { add("sendSelectedAudiogramToAnalyzer"); }
    void sendAllAudiogramsToAnalyzer() override { add("sendAllAudiogramsToAnalyzer"); }
    void showTargetForm() override { add("showTargetForm"); }
    void printAudiometricReports() override { add("printAudiometricReports"); }
    void showPrintSetup() override { add("showPrintSetup"); }
    void Audio_RColors() override { add("Audio_RColors"); }
    void Audio_LColors() override { add("Audio_LColors"); }
    void changeSettings() override { add("changeSettings"); }
    void showContextHelp() override { add("showContextHelp"); }
    void showAbout() override { add("showAbout"); }
    int16_t shownTab() override { return tab; }
    void selectTab(int16_t t) override { add("selectTab " + std::to_string(t)); }
    // Both ear questions read the same field; a test cannot tell from the result which of the two
    // was asked.
    int32_t selectedEar() override { return ear; }
    int32_t currentTestEar() override { return ear; }
    void showTalkForwardButton(bool p) override { add(std::string("showTalkForwardButton ") + (p ? "33" : "32")); }
    // The entry comes before the hook runs, so whatever the hook causes is listed after
    // "doEvents". An empty std::function would throw when called, hence the check.
    void doEvents() override {
        calls.push_back("doEvents");
        if (onDoEvents) onDoEvents();
    }
};

} // namespace zam::window::fakes
