#include "app/run.h"

#include "app/document.h"
#include "reports/print_windows.h"
#include "app/app_seams.h"

#include "host/module_flags.h"
#include "host/noah_refs.h"
#include "host/paths.h"
#include "noah/noah.h"
#include "noahdata/session_records.h"
#include "window/frmvelaud.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace zam::app {

namespace {

// Noah's part: the store of the module's folder (or NOAH_DB) and the stand-in's server.
class StoreNoahHost : public NoahHost {
public:
    Registration createAndRegister() override {
        Registration r;
        r.server = std::make_shared<noah::ModuleServer>(noah::Config::fromEnvironment(host::programFolder()));
        r.server->registerModule(noahdata::moduleIdentifier, r.connection, r.action, r.other);
        return r;
    }
};

// SIGTERM and SIGINT reach the event loop through a pipe.
int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    [[maybe_unused]] auto n = ::write(signalPipe[1], &c, 1);
}

// Catches SIGTERM and SIGINT for the life of the run; a signal waits in the pipe until the
// event loop reads it.
class SignalCatcher {
public:
    SignalCatcher() {
        if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
        struct sigaction sa {};
        sa.sa_handler = onSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, &oldTerm_);
        sigaction(SIGINT, &sa, &oldInt_);
        active_ = true;
    }
    ~SignalCatcher() {
        if (!active_) return;
        notifier_.reset();
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
    SignalCatcher(const SignalCatcher&) = delete;
    SignalCatcher& operator=(const SignalCatcher&) = delete;

    void onSignals(QObject* context, const std::function<void()>& handler) {
        if (!active_) return;
        notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, context, [handler] {
            char buf[16];
            while (::read(signalPipe[0], buf, sizeof buf) > 0) {
            }
            handler();
        });
    }

private:
    bool active_ = false;
    struct sigaction oldTerm_ {}, oldInt_ {};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace

int runModule(const std::function<void(ZAMAudiometerUDMain&)>& started) {
    SignalCatcher catcher;
    // Every window of the module, and its menus and message boxes, in the window font.
    QApplication::setFont(window::moduleWindowFont());
    StoreNoahHost noahHost;
    AppSeams seams;
    // Saved report settings redraw the loaded window with its symbols.
    reports::setReportSettingsRefresh([&seams] { seams.noah.refreshDisplayedAudioSession(); });
    struct DropRefresh {
        ~DropRefresh() { reports::setReportSettingsRefresh(nullptr); }
    } dropRefresh;
    ZAMAudiometerUDMain document(seams.seams(), noahHost);
    document.UserDocument_Initialize();
    if (!document.registered()) return 1;

    bool finished = false;
    auto finish = [&] {
        if (finished) return;
        finished = true;
        document.UserDocument_Terminate();
        QCoreApplication::exit(0);
    };
    // The unload's request to be closed: ends the module once the unload has returned.
    document.ModSvr->onCloseRequest = [&] { QTimer::singleShot(0, &document, finish); };
    // Noah closing the module: only on a safe answer, never while the main window is loaded.
    // Asked for during a save, an unload or another close (a signal read inside one of their
    // boxes), it waits for their end and then runs as it would have.
    bool closeWaiting = false;
    std::function<void()> noahCloses = [&] {
        if (finished || !document.ModSvr) return;
        if (host::CloseWait::held()) {
            if (closeWaiting) return;
            closeWaiting = true;
            // A run that has ended meanwhile has no close left to run.
            host::CloseWait::whenReleased([&, alive = QPointer<ZAMAudiometerUDMain>(&document)] {
                if (!alive) return;
                QTimer::singleShot(0, alive.data(), [&] {
                    closeWaiting = false;
                    noahCloses();
                });
            });
            return;
        }
        host::CloseWait hold;
        if (document.ModSvr->askSafeToClose() && !document.mainWindow()) finish();
    };
    document.onHostClose = noahCloses;
    catcher.onSignals(&document, noahCloses);

    document.show();
    // The host window came up last: the main window goes in front of it, or it hides its menu.
    if (window::frmvelaud* w = document.mainWindow()) {
        w->raise();
        w->activateWindow();
    }
    if (started) QTimer::singleShot(0, &document, [&] { started(document); });
    const int status = QApplication::exec();
    if (!finished) document.UserDocument_Terminate();
    return status;
}

} // namespace zam::app
