// PService: the driver table and the operations that open, close, reset and
// release a port's driver object.
#include <climits>
#include <cstdint>
#include <fcntl.h>
#include <new>

#include "bits.h"
#include "pellar_io.h"

namespace pellar {
inline namespace PELLAR_BUILD_NS {
namespace {

struct DriverTable {
    std::array<A<TPellarIO*>, kPortCount> slots{};
    std::array<A<uint8_t>, kPortCount> release{};
    std::array<std::mutex, kPortCount> slotMutex;
};

// Made on first use and kept past every static destructor; the library's
// unload frees it once every port is released.
std::atomic<DriverTable*> gTable{nullptr};
std::mutex gTableMutex;

DriverTable& table() {
    if (DriverTable* t = gTable.load()) return *t;
    std::lock_guard g(gTableMutex);
    if (!gTable.load()) gTable = new DriverTable;
    return *gTable.load();
}

bool allocate(std::vector<uint16_t>& buf, int words) {
    buf.clear();
    buf.shrink_to_fit();
    for (int n : {words, kDefaultBufferWords}) {
        try {
            buf.assign(static_cast<std::size_t>(n), 0);
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    return false;
}

}  // namespace

TPellarIO::TPellarIO(int port) : portIndex(port), releaseIndex(port) {
    SetCommandBufferSize(kDefaultBufferWords);
    SetResponseBufferSize(kDefaultBufferWords);
}

TPellarIO::~TPellarIO() {
    std::unique_lock lk(lock);
    CloseComm(lk);
}

bool NextBaudIndex(int32_t& index, int32_t& value) {
    if (index < 0 || index > 5) index = 0;
    // The most negative value has no positive twin: it is a rate above the table.
    if (value == INT32_MIN) return false;
    if (value < 0) value = -value;
    if (value <= 10) {
        value = 0;
        index = (index + 1) % static_cast<int>(kBaudTable.size());
        return true;
    }
    for (int i = 0; i < static_cast<int>(kBaudTable.size()); ++i) {
        if (kBaudTable[i] >= value) {
            index = i;
            return true;
        }
    }
    return false;
}

bool TPellarIO::OpenComm(std::unique_lock<std::mutex>& lk, int portNumber) {
    openStage = 0;
    if (handle == 0) {
        openStage = 1;
        openPortNumber = portNumber;
        int fd = comm::open(portNumber);
        if (fd == 0) {  // 0 means closed here; keep the port on another descriptor
            int other = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
            comm::close(fd);
            fd = other;
        }
        if (fd < 0) return false;
        openStage = 2;
        if (!comm::saveSettings(fd, savedSettings)) {
            comm::close(fd);
            return false;
        }
        // The system's timer gives 1 ms steps.
        timerMinPeriod = 1;
        timerMaxPeriod = 1000000;
        timerPeriod = 1;
        portSleep = 1;
        if (tickMs < timerPeriod) tickMs = static_cast<uint8_t>(timerPeriod.load());
        if (rawTickMs < timerPeriod) rawTickMs = static_cast<uint8_t>(timerPeriod.load());
        handle = fd;
        // A thread that did not stop may still be using the old pipe: it keeps it.
        if (portThread.state == -1 || timerThread.state == -1) (void)link.release();
        auto commLink = std::make_unique<CommLinkIo>(fd);
        commLink->setCancelFlag(&portThread.stop);
        link = std::move(commLink);
        openStage = 3;  // queue sizes: the system's own are large enough
        openStage = 4;
        if (!SetPortTimeouts()) {
            ReleaseFlag(portIndex) = 1;
            return false;
        }
        openStage = 5;
        if (!ApplyCommSettings()) {
            ReleaseFlag(portIndex) = 1;
            return false;
        }
    }
    packetState = 0;
    openStage = 6;
    timerStartResult = StartTimerThread(*this, lk);
    openStage = 7;
    portStartResult = StartPortThread(*this, lk);
    if (timerStartResult != 2 || portStartResult != 2 || portThread.stop || timerThread.stop) {
        openStage = 8;
        ReleaseFlag(portIndex) = 1;
        return false;
    }
    openStage = 9;
    return true;
}

bool TPellarIO::CloseComm(std::unique_lock<std::mutex>& lk) {
    if (!anyBits(status, stReady)) setBits(control, ctDropped);
    portStopResult = StopPortThread(*this, lk);
    timerStopResult = StopTimerThread(*this, lk);
    packetState = 0;
    clearBits(control, ctExchangeBits);
    setBits(control, ctBaudStep | ctNoPollSinceReset);
    status = stClosed;
    if (!kEarlyBuild) portMode = 0;
    pauseAck = 1;
    pauseRequest = 0;
    const bool stopped = portStopResult == 0 && timerStopResult == 0;
    if (handle != 0) {
        const int fd = handle;
        comm::purge(fd, true, true);
        comm::restoreSettings(fd, savedSettings);
        comm::close(fd);
        handle = 0;
        // A thread that did not stop may still hold the pipe.
        if (stopped) link.reset();
    } else if (stopped && portThread.state == 0) {
        link.reset();
    }
    return stopped;
}

bool TPellarIO::ApplyCommSettings() {
    int32_t index = baudIndex, value = baud;
    NextBaudIndex(index, value);
    if (handle == 0) return false;
    if (!comm::setLine(handle, baud)) return false;
    badRun = 0;
    return true;
}

bool TPellarIO::SetPortTimeouts() {
    // Reads never wait; writes are bounded: in raw mode by the raw send timeout
    // in raw ticks plus one tick, in the packet modes by a generous limit so
    // that a stuck line cannot hold the port thread.
    const int ms = portMode == 0 ? rawSendTimeout * rawTickMs + rawTickMs : 2000;
    writeTimeoutMs = ms;
    if (auto* c = dynamic_cast<CommLinkIo*>(link.get())) c->setWriteTimeout(ms);
    return true;
}

bool TPellarIO::PausePortThread(std::unique_lock<std::mutex>& lk) {
    if (pauseRequest) return false;
    pauseRequest = 1;
    if (link) link->wake();
    if (portThread.state == 2) {
        const int interval = sleepMs();
        lk.unlock();
        for (int i = 0; i <= 2000 / interval && !pauseAck; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        lk.lock();
    }
    pauseAck = 1;
    return true;
}

void TPellarIO::ResumePortThread() { pauseRequest = 0; }

void TPellarIO::ResetPort(std::unique_lock<std::mutex>& lk) {
    if (portThread.state != 2) return;
    const bool paused = PausePortThread(lk);
    ringWrite = ringRead = ringCount = 0;
    lineStatus = lsTxReady;
    readPos = 0;
    bytesWaiting = 0;
    if (link) link->purge(true, true);
    if (paused) ResumePortThread();
}

bool TPellarIO::IsPortRunning() const {
    return handle != 0 && portThread.state == 2 && timerThread.state == 2 && !portThread.stop && !timerThread.stop;
}

void TPellarIO::SetCommandBufferSize(int words) {
    cmdSize = allocate(cmdBuf, words) ? static_cast<int32_t>(cmdBuf.size()) : 0;
    wordsLoaded = 0;
}

void TPellarIO::SetResponseBufferSize(int words) {
    rspSize = allocate(rspBuf, words) ? static_cast<int32_t>(rspBuf.size()) : 0;
    wordsReceived = 0;
    ringWrite = ringRead = ringCount = 0;
}

TPellarIO* DriverObject(int port) { return table().slots[port & 0xFF].load(); }

TPellarIO* CreateDriverObject(int port) {
    auto& slot = table().slots[port & 0xFF];
    if (auto* io = slot.load()) return io;
    TPellarIO* io = new (std::nothrow) TPellarIO(port & 0xFF);
    slot = io;
    return io;
}

void ReleasePort(int port) {
    auto& t = table();
    TPellarIO* io = t.slots[port & 0xFF].load();
    if (!io) {
        t.release[port & 0xFF] = 0;
        return;
    }
    bool closed;
    {
        std::unique_lock lk(io->lock);
        closed = io->CloseComm(lk);
        io->timerPeriod = 0;
    }
    if (closed) {
        t.slots[port & 0xFF] = nullptr;
        delete io;
        t.release[port & 0xFF] = 0;
    }
}

void ReleaseAllPorts() {
    DriverTable* t = gTable.load();
    if (!t) return;
    bool allReleased = true;
    for (int p = 0; p < kPortCount; ++p) {
        std::lock_guard g(SlotMutex(p));
        ReleasePort(p);
        allReleased = allReleased && !t->slots[p].load();
    }
    // A port whose thread did not stop keeps its object, and the table with it.
    if (allReleased) {
        gTable = nullptr;
        delete t;
    }
}

std::mutex& SlotMutex(int port) { return table().slotMutex[port & 0xFF]; }
A<uint8_t>& ReleaseFlag(int port) { return table().release[port & 0xFF]; }

}  // namespace PELLAR_BUILD_NS
}  // namespace pellar
