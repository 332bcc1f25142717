/*
 * Carries out the session menu's commands and lets the user import one of the current client's
 * stored audiograms. Commands arrive as text keys and go on to the session object or to a supplied
 * callback. For the import, the stored sessions are filtered, copied into a tree of text nodes and
 * shown in a picker; the chosen node's tags then lead back to the stored action, which is handed
 * to the session object to open. The tree holds only numbers and text, so the action is searched
 * for afresh at import time.
 */
#include "window/session_commands.h"

#include "host/error_report.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "runtime/error.h"
#include "runtime/numbers.h"
#include "ui/message_box.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace zam::window {

// ---- Session commands

void SessionCommands::startNew(bool showLatest, const char* trapText) {
    // Yes saves and then opens the new session, No opens it without saving, and Cancel leaves
    // everything as it is. Errors from either step end here, shown under the caller's trapText.
    try {
        const char* question = host::noahSession.sessionMode == host::kNewTest
                                   ? "Do you want to save the current session? "
                                   : "Do you want to save the changes to the current session? ";
        const int answer = ui::msgBox(question, ui::mb::YesNoCancel, host::kApplicationTitle);
        if (answer == ui::mb::Cancel) return;
        // A test that was not stored stays in the window.
        if (answer == ui::mb::Yes && !noah_.saveAudioSession()) return;
        noah_.openNEWAudioSession(showLatest);
    } catch (...) {
        host::showErrorMessage(trapText, false, 0);
    }
}

void SessionCommands::createNEWSession() {
    startNew(host::audiometerSettings.showLatestAudiogram, "createNEWSession: ");
}
// Passes false whatever the user's setting says, which is the only difference from
// createNEWSession() apart from the error text.
void SessionCommands::createNEWEmptySession() { startNew(false, "createNEWEmptySession: "); }

void SessionCommands::Audio_Exit() {
    try {
        if (unload_) unload_();
    } catch (...) {
        host::showErrorMessage("Audio_Exit_Error: ", true, 0);
    }
}

// The keys are matched exactly, and an unknown one does nothing.
void SessionCommands::run(const std::string& key) {
    if (key == "new" || key == "newempty") {
        try {
            key == "new" ? createNEWSession() : createNEWEmptySession();
        } catch (...) {
            host::showErrorMessage("Audio_New_Error: ", true, 0);
        }
    } else if (key == "open") {
        if (open_) open_();
    } else if (key == "save") {
        noah_.saveAudioSession();
    } else if (key == "saveasnew") {
        noah_.saveAsNewAudioSession();
    } else if (key == "refresh") {
        noah_.refreshDisplayedAudioSession();
    } else if (key == "exit") {
        Audio_Exit();
    }
}

// ---- The picker's tree

void AudiogramTree::clear() {
    nodes_.clear();
    // selected is an index into nodes_, so it must not outlive them.
    selected = -1;
}

// Adds a node under a parent that must already be present; an empty parentKey makes a top node
// with parent -1. A duplicate key or an unknown parent raises an error before anything is stored.
// Callers should set tag and expanded through the returned reference before the next add.
AudiogramTreeNode& AudiogramTree::add(const std::string& parentKey, const std::string& key, const std::string& text,
                                      int picture) {
    int parent = -1;
    for (int i = 0; i < count(); ++i) {
        if (nodes_[static_cast<std::size_t>(i)].key == key) runtime::raise(35602, "Key is not unique in collection");
        if (!parentKey.empty() && nodes_[static_cast<std::size_t>(i)].key == parentKey) parent = i;
    }
    if (!parentKey.empty() && parent < 0) runtime::raise(35601, "Element not found");
    nodes_.push_back({key, text, std::nullopt, picture, parent, false});
    return nodes_.back();
}

namespace {

// The picker window only tests this for nonzero, and then draws its file icon.
constexpr int kAudiogramPicture = 11;

// The action's date as the user's locale writes a date and time, the date alone at midnight.
std::string actionDateText(noah::Date date) {
    // The count is read as seconds in UTC, so no local offset moves the clock time or upsets the
    // midnight test: 86400 shows as 2 January 1970 alone, 86460 with the time 00:01.
    const QDateTime t = QDateTime::fromSecsSinceEpoch(date.time_since_epoch().count(), QTimeZone::utc());
    const QLocale locale = QLocale::system();
    const QString text = t.time() == QTime(0, 0) ? locale.toString(t.date(), QLocale::ShortFormat)
                                                 : locale.toString(t, QLocale::ShortFormat);
    return text.toStdString();
}

// Null when there is no server or no current client; callers must test for it.
std::shared_ptr<noah::Sessions> clientSessions() {
    const auto& server = host::noahSession.noahModuleServer;
    const auto client = server ? server->currentClient() : nullptr;
    return client ? client->sessions() : nullptr;
}

// A missing action or type gives 0, which fails the callers' test for code 1.
std::int16_t codeOf(const std::shared_ptr<noah::Action>& a) {
    const auto type = a ? a->DataType() : nullptr;
    return type ? type->code() : 0;
}

} // namespace

// Rebuilds the tree as root, sessions and audiograms. Without a client it shows a message and
// leaves the tree untouched. The filter set here stays in force afterwards; openClientAudiogram()
// empties it once the picker has closed.
void FillAudiogramList(AudiogramTree& tree) {
    try {
        host::PushBusyPointer();
        // These carry the same code 1 and formats 100 and 200 that ImportSelectedAudiogram()
        // accepts.
        auto audiogram100 = std::make_shared<noah::DataType>(1, 100);
        auto audiogram200 = std::make_shared<noah::DataType>(1, 200);
        const auto sessions = clientSessions();
        if (!sessions) {
            ui::msgBox("There is no current client/patient selected, to import audiograms you have to select a client/patient.",
                       ui::mb::OKOnly, host::moduleTitle);
        } else {
            sessions->filter()->clear();
            sessions->filter()->dataTypes()->add(audiogram100);
            sessions->filter()->dataTypes()->add(audiogram200);
            tree.clear();
            tree.add("", "ROOT", "Sessions with Audiometric Tests").expanded = true;
            // The collections count from 1, so the last index is count() itself.
            for (std::int32_t i = 1; i <= sessions->count(); ++i) {
                const auto session = sessions->item(i);
                const auto actions = session->actions();
                if (actions->count() < 1) continue;
                const std::string s = runtime::toText(runtime::checkedInteger(session->number()));
                const std::string sessionKey = "SES" + s;
                auto& node = tree.add("ROOT", sessionKey, "Session No: " + s);
                node.tag = s;
                node.expanded = true;
                for (std::int32_t j = 1; j <= actions->count(); ++j) {
                    const auto action = actions->item(j);
                    // A session is added before its actions are checked, so one whose actions all
                    // fail this test still appears, without leaves.
                    if (codeOf(action) != 1) continue;
                    const std::string a = runtime::toText(runtime::checkedInteger(action->number()));
                    // The session key is part of the leaf's key because action numbers may repeat
                    // between sessions: action 2 of session 3 becomes "ACT_SES3_2" under "SES3".
                    // The import recognises leaves by the "ACT" prefix.
                    auto& leaf = tree.add(sessionKey, "ACT_" + sessionKey + "_" + a,
                                          "Audiogram: " + action->description() + ". Date: " +
                                              actionDateText(action->date()),
                                          kAudiogramPicture);
                    leaf.tag = a;
                }
            }
        }
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("FillAudiogramList_ERR: ", false, 0);
    }
}

// Returns true only when the session object reports that it opened the audiogram; a refusal, a
// wrong selection or an error gives false.
bool ImportSelectedAudiogram(AudiogramTree& tree, NoahSessionSeam& noah, const std::string& caption) {
    bool imported = false;
    try {
        host::PushBusyPointer();
        // The checks sit in a lambda so that their early returns still reach PopPointer() below.
        [&] {
            if (tree.count() == 0 || tree.selected < 0 || tree.selected >= tree.count()) {
                ui::msgBox("There is no audiogram to select.", ui::mb::OKOnly, caption);
                return;
            }
            const AudiogramTreeNode& node = tree.node(tree.selected);
            // Double clicks on the root or a session also arrive here and are ignored without a
            // message.
            if (node.key.substr(0, 3) != "ACT") return;
            if (ui::msgBox("This will import NOAH Audiogram to the current test session and it will erase the current "
                           "audiometric data from the test screen. Continue? ",
                           ui::mb::YesNo, caption) != ui::mb::Yes)
                return;
            if (!node.tag || !runtime::isNumeric(*node.tag)) {
                ui::msgBox("Can not open the selected Audiogram. Please try again.", ui::mb::OKOnly, caption);
                return;
            }
            const std::int16_t a = runtime::toInteger(*node.tag);
            // A leaf is added under its session, so the parent index is valid and the parent's tag
            // holds the session number. For "ACT_SES3_2", a is 2 and s is 3.
            const auto& parent = tree.node(node.parent);
            const std::int16_t s = runtime::toInteger(parent.tag.value_or(""));
            // The numbers in the tags name the session and the action; positions may differ.
            const auto sessions = clientSessions();
            if (!sessions) runtime::raise(runtime::err::ObjectNotSet, "There is no current client");
            std::shared_ptr<noah::Action> action;
            for (std::int32_t i = 1; i <= sessions->count() && !action; ++i) {
                const auto session = sessions->item(i);
                if (session->number() != s) continue;
                const auto actions = session->actions();
                for (std::int32_t j = 1; j <= actions->count(); ++j)
                    if (actions->item(j)->number() == a) {
                        action = actions->item(j);
                        break;
                    }
            }
            // The list may be older than the stored data, so the search can come back empty; the
            // error raised is shown by the catch below.
            if (!action) runtime::raise(runtime::err::SubscriptOutOfRange, "The selected audiogram is no longer stored");
            const auto type = action->DataType();
            const std::int16_t code = type ? type->code() : 0;
            if (code != 1) {
                ui::msgBox("Selected action is not an audiogram type. Action Type No: " + runtime::toText(code),
                           ui::mb::OKOnly, caption);
                return;
            }
            // type cannot be null here, since a null type gave code 0 and returned above.
            const std::int16_t format = type->Format();
            if (format != 200 && format != 100) {
                ui::msgBox("Aud Format No: " + runtime::toText(format) +
                               ". Unknown audiogram format. Audiogram cannot be read. ",
                           ui::mb::OKOnly, caption);
                return;
            }
            // The flag tells the session object which of the two accepted formats it gets: true
            // for 100, false for 200.
            imported = noah.openExistingAudioSession(action, format == 100);
            if (!imported) ui::msgBox("Audiogram cannot be read correctly from NOAH.", ui::mb::OKOnly, caption);
        }();
        host::PopPointer();
    } catch (...) {
        host::showErrorMessage("ImportSelectedAudiogram_ERR: ", true, 0);
    }
    return imported;
}

// Runs the whole dialogue: builds the picker, connects its events, fills it, and blocks in
// showModal() until it closes. The handlers therefore run only while this function is still
// active, which keeps the captured reference to noah valid.
void openClientAudiogram(NoahSessionSeam& noah, const std::function<std::unique_ptr<AudiogramPicker>()>& makePicker,
                         const std::function<void()>& setModifiedFlag) {
    if (!clientSessions()) {
        ui::msgBox("There is no current client selected, to open an audiogram you have to select a client.",
                   ui::mb::OKOnly, host::moduleTitle);
        return;
    }
    // A step that fails is skipped; the filter is emptied in every case.
    std::unique_ptr<AudiogramPicker> picker;
    // Swallows any exception, so a failed caption or first fill does not keep the picker from
    // being shown.
    auto step = [](const std::function<void()>& fn) {
        try {
            fn();
        } catch (...) {
        }
    };
    step([&] { picker = makePicker(); });
    if (picker) {
        const std::string caption = "Open Client's Audiogram";
        step([&] {
            picker->setCaptions(caption, "Client's Audiometric Sessions", "Refresh Session List",
                                "Import Selected Audiogram");
            picker->setHelpNumber(45);
        });
        // A plain pointer, because the handlers are stored in the picker itself and must not own
        // it.
        AudiogramPicker* p = picker.get();
        auto import = [&noah, p, caption, setModifiedFlag] {
            if (setModifiedFlag) setModifiedFlag();
            // The picker stays open after a failed or refused import, so the user can choose
            // another entry.
            if (ImportSelectedAudiogram(p->tree(), noah, caption)) p->hide();
        };
        p->Button1Click = [p, setModifiedFlag] {
            if (setModifiedFlag) setModifiedFlag();
            FillAudiogramList(p->tree());
            p->treeChanged();
        };
        p->Button2Click = import;
        p->ListDblClick = import;
        step([&] {
            FillAudiogramList(p->tree());
            p->treeChanged();
        });
        step([&] { p->showModal(); });
        picker.reset();
    }
    step([&] {
        // Fetched again because the current client may be gone by the time the picker closes.
        if (auto sessions = clientSessions()) sessions->filter()->clear();
    });
}

} // namespace zam::window
