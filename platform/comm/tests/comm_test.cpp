/*
 * Runs the port functions against a pseudo-terminal, with the test holding the master end as the
 * device and the code under test opening the slave end through a COM3 link. It covers naming,
 * exclusive opening, line settings, data transfer and hang-up. The device folder is passed through
 * the environment, so it is set before each fixture test and removed after it.
 */
#include "platform/comm.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include "testing/temp_dir.h"

namespace {

// A pseudo-terminal linked as COM<n> into a temporary device folder.
class PtyPort : public ::testing::Test {
protected:
    void SetUp() override {
        int slave = -1;
        ASSERT_EQ(::openpty(&master_, &slave, nullptr, nullptr, nullptr), 0);
        slavePath_ = ::ttyname(slave);
        ::close(slave);
        std::filesystem::create_symlink(slavePath_, dir_ / "COM3");
        ::setenv("VOSTCOM_DEVICE_DIR", dir_.path().c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("VOSTCOM_DEVICE_DIR");
        // Skipped when openpty failed or closeMaster has run, so the descriptor is not closed
        // twice.
        if (master_ >= 0) ::close(master_);
    }
    void closeMaster() {
        ::close(master_);
        master_ = -1;
    }
    zam::testing::TempDir dir_;
    int master_ = -1;
    std::string slavePath_;
};

TEST(CommDeviceName, FallsBackToTtySWithoutDeviceFolder) {
    ::unsetenv("VOSTCOM_DEVICE_DIR");
    EXPECT_EQ(comm::deviceName(0), "/dev/ttyS0");
    EXPECT_EQ(comm::deviceName(9), "/dev/ttyS9");
}

TEST_F(PtyPort, DeviceFolderNamesPortIndexPlusOne) {
    EXPECT_EQ(comm::deviceName(2), (dir_ / "COM3").string());
    EXPECT_EQ(comm::open(3), comm::kNoHandle);  // COM4 does not exist
}

TEST_F(PtyPort, SecondOpenOfAPortInUseFails) {
    comm::Handle h = comm::open(2);
    ASSERT_NE(h, comm::kNoHandle);
    EXPECT_EQ(comm::open(2), comm::kNoHandle);
    // The lock belongs to the device itself, so the real path is refused just like the link.
    EXPECT_EQ(comm::openPath(slavePath_), comm::kNoHandle);  // the same device by another name
    comm::close(h);
    h = comm::open(2);
    EXPECT_NE(h, comm::kNoHandle);
    comm::close(h);
}

class PtyLine : public PtyPort, public ::testing::WithParamInterface<int> {};

TEST_P(PtyLine, LineSettingsAreRaw8N1AtTheBaudAndVisibleToThePeer) {
    comm::Handle h = comm::open(2);
    ASSERT_NE(h, comm::kNoHandle);
    ASSERT_TRUE(comm::setLine(h, GetParam()));
    EXPECT_EQ(comm::currentBaud(h), GetParam());
    // Both ends of a pseudo-terminal share one set of line settings, so the master shows what was
    // set on the slave.
    EXPECT_EQ(comm::currentBaud(master_), GetParam());
    struct termios t {};
    ASSERT_EQ(::tcgetattr(master_, &t), 0);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    comm::close(h);
}
// 28800 has no termios constant and goes through the custom speed path; the others take the
// standard one.
INSTANTIATE_TEST_SUITE_P(Bauds, PtyLine, ::testing::Values(9600, 28800, 115200, 230400));

TEST_F(PtyPort, SettingsFoundAtOpenComeBack) {
    comm::Handle h = comm::open(2);
    ASSERT_NE(h, comm::kNoHandle);
    comm::SavedSettings saved;
    ASSERT_TRUE(comm::saveSettings(h, saved));
    const int before = comm::currentBaud(h);
    // Picks a speed that differs from the one found, so the restore has something to undo.
    ASSERT_TRUE(comm::setLine(h, before == 19200 ? 57600 : 19200));
    ASSERT_TRUE(comm::restoreSettings(h, saved));
    EXPECT_EQ(comm::currentBaud(h), before);
    comm::close(h);
}

TEST_F(PtyPort, ReadsWritesQueueStatusAndPurge) {
    comm::Handle h = comm::open(2);
    ASSERT_NE(h, comm::kNoHandle);
    ASSERT_TRUE(comm::setLine(h, 9600));
    uint8_t buf[16];
    EXPECT_EQ(comm::read(h, buf, sizeof buf, 0), 0);
    // Nothing has been sent, so the full 20 ms pass and the result is 0, not a failure.
    EXPECT_EQ(comm::read(h, buf, sizeof buf, 20), 0);

    const uint8_t out[] = {0xFF, 0xFF, 0, 0, 0, 0};
    ASSERT_EQ(::write(master_, out, sizeof out), 6);
    // The bytes cross the pseudo-terminal when the machine gets to it: wait for them, generously.
    comm::Status st;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
        ASSERT_TRUE(comm::queryStatus(h, st));
        if (st.inQueue < 6) ::usleep(1000);
    } while (st.inQueue < 6 && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(st.inQueue, 6);
    EXPECT_EQ(st.errors, 0u);
    EXPECT_EQ(comm::read(h, buf, 4, 100), 4);
    // Four of the six bytes have been read, so two are left for the purge to drop; the next read
    // must find none.
    ASSERT_TRUE(comm::purge(h, true, true));
    EXPECT_EQ(comm::read(h, buf, sizeof buf, 0), 0);

    // The bytes include 0x00, 0x80 and 0xFF, which must arrive unchanged, as expected of a raw
    // line.
    const uint8_t frame[] = {0xFF, 0x7F, 0, 0, 0, 0x80};
    EXPECT_EQ(comm::write(h, frame, sizeof frame, 1000), 6);
    uint8_t got[6];
    ASSERT_EQ(::read(master_, got, sizeof got), 6);
    EXPECT_EQ(0, std::memcmp(got, frame, 6));
    comm::close(h);
}

TEST_F(PtyPort, HangUpIsAReadFailure) {
    comm::Handle h = comm::open(2);
    ASSERT_NE(h, comm::kNoHandle);
    // Closing the only master descriptor hangs up the slave side while the port is still open.
    closeMaster();
    uint8_t buf[4];
    EXPECT_EQ(comm::read(h, buf, sizeof buf, 50), -1);
    // The status still answers after a hang-up and names the I/O error: the driver takes a
    // failing query for a line it cannot use at all.
    comm::Status st;
    ASSERT_TRUE(comm::queryStatus(h, st));
    EXPECT_NE(st.errors & comm::kErrIo, 0u);
    comm::close(h);
}

}  // namespace
