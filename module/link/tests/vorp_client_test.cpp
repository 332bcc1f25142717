// The VORP acknowledgements and the client identification against a simulated VORP on COM2,
// read from the command log.
#include "link_fixture.h"
#include "link/vorp_client.h"
#include "noah/noah.h"
#include "noah/store.h"
#include "host/noah_refs.h"

namespace linktest {
namespace {

namespace noah = zam::noah;
constexpr int32_t kModule = 7;

class VorpClient : public LinkTest {
protected:
    // Opens the port and sets the type to 135, the one under which the client texts are sent; the
    // TAX case further down shows that type 102 stops them.
    void SetUp() override {
        LinkTest::SetUp();
        sim_ = &instrument(2);
        vorp_ = model<sim::VorpAudiometer>(*sim_, sim::Model::Vorp);
        ASSERT_EQ(link::openAudiometerPort(1, false), 0);
        host::instrumentPorts.audiometerType = 135;
    }
    void TearDown() override {
        // The session is global and would otherwise carry this test's server into the next test.
        host::noahSession = {};
        LinkTest::TearDown();
    }

    // A module server whose current client and user are the given ones (none for an empty
    // name and no initials).
    void noahWith(std::optional<int32_t> client, std::optional<std::pair<std::string, std::string>> user) {
        server_.reset();
        // A new file name for each call gives each server an empty store, so the same client
        // number can be created again in the next case. The session may still hold the previous
        // server at this point, so its file cannot simply be reused.
        const std::string file = "noah" + std::to_string(++stores_) + ".sqlite";
        server_ = std::make_shared<noah::ModuleServer>(noah::Config{store_.path() / file, kModule});
        noah::Selection sel;
        if (client) {
            server_->store().createClient({*client, "Ann", "Lee", {}});
            sel.clientNumber = *client;
        }
        // The store hands out the user's id, so the user must be created before the selection is
        // made.
        if (user) sel.userId = server_->store().createUser(user->first, user->second);
        server_->store().select(sel);
        host::noahSession.noahModuleServer = server_;
    }

    // The bytes of a text command as they went on the wire: the low byte of each word first.
    std::string bytesOf(uint16_t code) {
        const auto sent = dataOf(*sim_, code);
        if (sent.empty()) return "<none>";
        std::string out;
        // A word 0x3130 gives the bytes 0x30 and 0x31, the text "01".
        for (uint16_t w : sent.back()) {
            out.push_back(char(w & 0xFF));
            out.push_back(char(w >> 8));
        }
        return out;
    }
    uint16_t reg(size_t i) const { return vorp_->registers().get(i); }

    sim::Simulator* sim_ = nullptr;
    std::shared_ptr<sim::VorpAudiometer> vorp_;
    zam::testing::TempDir store_;
    std::shared_ptr<noah::ModuleServer> server_;
    int stores_ = 0;
};

// An acknowledgement reads the registers again, clears its bits and writes that fresh block, so a
// setting changed on the instrument in the meantime survives.
TEST_F(VorpClient, AcknowledgementsClearOnlyTheirBitsInAFreshCopy) {
    struct Case {
        const char* name;
        link::LinkResultCode (*ack)(link::VORPRegisterBlock&);
        size_t index;
        uint16_t set, cleared;
    };
    // Each start value has a bit beside the cleared ones that must stay: 0x2020 leaves 0x0020,
    // 0x0090 leaves 0x0080 and 0x0390 leaves 0x0090.
    const Case cases[] = {
        {"send bit", link::clearVORPSendBit, 0, 0x2020, 0x2000},
        {"session complete", link::clearVORPSendBitR23, 23, 0x0090, 0x0010},
        {"new test", link::clearVORPSendBitsR23, 23, 0x0390, 0x0300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        vorp_->registers().setWords(std::vector<uint16_t>(26, 0));
        vorp_->registers().set(c.index, c.set);
        vorp_->registers().set(2, 1000);
        link::VORPRegisterBlock block;
        ASSERT_EQ(link::readVORPRegisters(block), 0);
        vorp_->registers().set(2, 2000); // turned on the instrument after the pass read it
        EXPECT_EQ(c.ack(block), 0);
        settle(1);
        EXPECT_EQ(reg(c.index), c.set & ~c.cleared);
        EXPECT_EQ(reg(2), 2000);
        EXPECT_EQ(uint16_t(block[c.index]), c.set & ~c.cleared); // the caller's copy too
        // The caller's copy gets the cleared bits but not the fresh values: r2 stays 1000 here
        // while the instrument has 2000.
        EXPECT_EQ(block[2], 1000);
    }
}

TEST_F(VorpClient, AcknowledgementAfterAFailedReReadWritesNothing) {
    vorp_->registers().set(0, 0x2000);
    link::VORPRegisterBlock block;
    ASSERT_EQ(link::readVORPRegisters(block), 0);
    // Counted beforehand, so that the check compares against the writes already made and not
    // against zero.
    const size_t writes = dataOf(*sim_, 0x1002).size();
    sim_->aimFault(0x1001, sim::AimedFault::Refused);
    EXPECT_EQ(link::clearVORPSendBit(block), -9024);
    settle(1);
    EXPECT_EQ(dataOf(*sim_, 0x1002).size(), writes);
    EXPECT_EQ(reg(0), 0x2000);
    // The bit stays set in the caller's copy as well, so the copy and the instrument still agree
    // that the request is open.
    EXPECT_EQ(uint16_t(block[0]), 0x2000);
}

TEST_F(VorpClient, IdentificationSendsNumberAndNameAndMarksThemOnTheFreshBlock) {
    noahWith(1234, std::pair{std::string("Tester"), std::string("T1")});
    // A bit that the identification does not own; it must outlast both the marking and the
    // clearing.
    vorp_->registers().set(24, 0x0100);
    link::sendClientInfoToVORP();
    settle(1);
    // The number is filled with zeros to eight digits, and the data with zero bytes to 256: 8 +
    // 248.
    EXPECT_EQ(bytesOf(0xD1), "00001234" + std::string(248, '\0'));
    // One zero word comes first, then the text: 2 + 12 + 242 bytes are 256 again. The 11
    // characters of the name are followed by a space, which completes the last word.
    EXPECT_EQ(bytesOf(0xA6), std::string(2, '\0') + "Tester (T1) " + std::string(242, '\0'));
    // 0x0100 was there before; 0x000D is added when both number and name have gone.
    EXPECT_EQ(reg(24), 0x010D);
    const auto c = codes(*sim_);
    // These five must follow each other directly. The second 0x1001 matters: r24 is marked on a
    // block read after both texts, not on the older one.
    const std::vector<uint16_t> order{0x1001, 0xD1, 0xA6, 0x1001, 0x1002};
    EXPECT_TRUE(std::search(c.begin(), c.end(), order.begin(), order.end()) != c.end());

    // Takes back 0x000D and leaves the foreign 0x0100.
    link::clearVORPClientInfo();
    settle(1);
    EXPECT_EQ(reg(24), 0x0100);
}

TEST_F(VorpClient, TextsAsTheyGoOnTheWire) {
    struct Case {
        int32_t client;
        std::string name, initials;
        std::string number, user; // bytes after the leading word of 0xA6; "<none>" when not sent
    };
    // The UTF-8 form of U+0141, a character that the one-byte text of the command cannot hold.
    const std::string lambda = "\xC5\x81";
    const std::string longName(300, 'a');
    // A nine-digit number is not cut, and a minus sign comes on top of the eight digits. The two
    // bytes C3 BC go out as the single byte FC, and empty initials still give the brackets. A name
    // that cannot be converted is not sent at all, and one of 300 letters is cut to 254, which
    // with the leading word makes 256 bytes.
    const Case cases[] = {
        {123456789, "Pr\xC3\xBC" "fer", "", "123456789 ", std::string("Pr\xFC") + "fer ()"},
        {5, "J" + lambda, "JL", "00000005", "<none>"},
        {-5, longName, "x", "-00000005 ", longName.substr(0, 254)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 10));
        // Without this, bytesOf could return the name of the case before where none was sent.
        sim_->clearCommands();
        vorp_->registers().set(24, 0);
        noahWith(c.client, std::pair{c.name, c.initials});
        link::sendClientInfoToVORP();
        settle(1);
        const std::string number = bytesOf(0xD1);
        EXPECT_EQ(number.substr(0, c.number.size()), c.number);
        EXPECT_EQ(number.substr(c.number.size()), std::string(256 - c.number.size(), '\0'));
        const std::string user = bytesOf(0xA6);
        if (c.user == "<none>") {
            EXPECT_EQ(user, "<none>");
            // The number alone marks 0x0005; the 0x0008 that goes with the name is missing.
            EXPECT_EQ(reg(24), 0x0005);
        } else {
            EXPECT_EQ(user.substr(0, 2 + c.user.size()), std::string(2, '\0') + c.user);
            EXPECT_EQ(user.size(), 256u);
            EXPECT_EQ(reg(24), 0x000D);
        }
    }
}

TEST_F(VorpClient, NothingOfWhatIsMissingGoes) {
    struct Case {
        const char* name;
        int16_t type;
        std::optional<int32_t> client;
        std::optional<std::pair<std::string, std::string>> user;
        // Whether each text is expected to go, which is also what its send function must return.
        bool number, userName;
    };
    // A user whose name and initials are both empty counts as no user. In the last row client and
    // user are there, and the type alone stops both texts.
    const Case cases[] = {
        {"no user", 135, 1234, std::nullopt, true, false},
        {"both texts empty", 135, 1234, std::pair{std::string(), std::string()}, true, false},
        {"no client", 135, std::nullopt, std::pair{std::string("Tester"), std::string("T1")}, false, true},
        {"a TAX", 102, 1234, std::pair{std::string("Tester"), std::string("T1")}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim_->clearCommands();
        vorp_->registers().set(24, 0x0008);
        noahWith(c.client, c.user);
        host::instrumentPorts.audiometerType = c.type;
        EXPECT_EQ(link::sendClientNumberToVORP(), c.number);
        EXPECT_EQ(link::sendUserNameToVORP(), c.userName);
        settle(1);
        EXPECT_EQ(dataOf(*sim_, 0xD1).size(), c.number ? 1u : 0u);
        EXPECT_EQ(dataOf(*sim_, 0xA6).size(), c.userName ? 1u : 0u);
    }
    // Without a module server neither goes, and r24 keeps what it had.
    host::noahSession = {};
    host::instrumentPorts.audiometerType = 135;
    sim_->clearCommands();
    link::sendClientInfoToVORP();
    settle(1);
    EXPECT_TRUE(dataOf(*sim_, 0xD1).empty());
    EXPECT_TRUE(dataOf(*sim_, 0xA6).empty());
    // The 0x0008 set in the last case is still there, and 0x0001 is added even though no text
    // went. The 0x0004 that comes with a sent number is absent.
    EXPECT_EQ(reg(24), 0x0009);
}

} // namespace
} // namespace linktest
