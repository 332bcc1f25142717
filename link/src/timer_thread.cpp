// TimeThrd: the timer thread, which turns ticks into the protocol's timeouts.
#include "bits.h"
#include "pellar_io.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {

// Runs one tick; TimerThreadProc calls it with io.lock held. A countdown expires on the tick that
// finds it already at zero, so a respCountdown of 3 falls to 0 over three ticks and times out on
// the fourth.
void TimerTick(TPellarIO& io) {
    if (io.handle == 0 && !io.link) return;
    if (io.rawRecvCountdown > 0) io.rawRecvCountdown = io.rawRecvCountdown - 1;
    if (io.rawSendCountdown > 0) io.rawSendCountdown = io.rawSendCountdown - 1;

    const int mode = io.portMode;
    const bool noPollRuns = kEarlyBuild || mode == 1;
    if (io.noPollTimeout != 0 && !anyBits(io.control, ctSending) && noPollRuns) {
        if (io.noPollCountdown > 0) io.noPollCountdown = io.noPollCountdown - 1;
        else setBits(io.status, stNoPoll);
    }
    // Mode 2 never reports a missing poll; keeping the countdown full gives a later switch to mode
    // 1 the whole timeout again.
    if (!kEarlyBuild && mode == 2) {
        clearBits(io.status, stNoPoll);
        io.noPollCountdown = io.noPollTimeout.load();
    }

    if (io.curRespTimeout != 0) {
        if (io.respCountdown > 0) {
            io.respCountdown = io.respCountdown - 1;
        } else {
            // The reload comes before the control test, so an idle port keeps cycling this
            // countdown without counting a failure.
            io.respCountdown = io.curRespTimeout.load();
            const uint16_t c = io.control;
            if (c & (ctAwaitFirst | ctTxQueue | ctReceiving)) {
                setBits(io.status, (c & ctAwaitFirst) ? (stNoResponse | stError) : (stCharTimeout | stError));
                io.failCount = static_cast<uint16_t>(io.failCount + 1);
                // The count is raised first, so the tenth failure still leaves the command alive
                // and the eleventh abandons it.
                if (io.failCount > 10) {
                    setBits(io.status, stAbandoned | stReady);
                    clearBits(io.status, stResponseReady);
                }
                clearBits(io.control, ctExchangeBits);
                io.packetState = 0;  // the port thread hunts again from here
            }
        }
    }
    io.tickCounter = io.tickCounter == kCounterMax ? 0 : io.tickCounter + 1;
}

void TimerThreadProc(TPellarIO* io) {
    {
        std::lock_guard g(io->lock);
        io->noPollCountdown = io->noPollTimeout.load();
        io->respCountdown = io->curRespTimeout.load();
        io->timerThread.state = 2;
    }
    while (!io->timerThread.stop) {
        {
            std::lock_guard g(io->lock);
            const int state = io->packetState;
            if (io->handle != 0) TimerTick(*io);
            // A timeout restarts the hunt: the port thread may be waiting for the line.
            if (io->packetState != state && io->link) io->link->wake();
        }
        // The sleep runs outside the lock so that other threads can take it. The final minimum of
        // 1 ms keeps a zero tick length from making the loop spin, and a stop request is noticed
        // only after the current sleep.
        int len = io->portMode == 0 ? io->rawTickMs : io->tickMs;
        if (len < io->timerPeriod) len = io->timerPeriod;
        if (len < 1) len = 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(len));
    }
    io->timerThread.state = 3;
    io->timerThread.exited = true;
}

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
