/*
 * Turns a session record into the public and private byte arrays of a Noah action and stores them
 * there with kind and description, plus dates, format and version where needed. Each array is
 * built as 16-bit words first and then packed into bytes. Both are complete before the action is
 * touched, so a value that does not fit a word stops the write early. Faults end in a message and
 * a false result.
 */
#include "noahdata/action_writer.h"

#include "noahdata/layout.h"
#include "noahdata/private_map.h"
#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/error_report.h"
#include "host/settings.h"
#include "noah/noah.h"
#include "runtime/datetime.h"
#include "runtime/error.h"

#include <cmath>

namespace zam::noahdata {

namespace {

// Raises Overflow instead of wrapping: 32768 would otherwise be stored as -32768.
std::int16_t checkedWord(std::int64_t value) {
    if (value < -32768 || value > 32767) runtime::raise(runtime::err::Overflow);
    return static_cast<std::int16_t>(value);
}

std::vector<std::uint8_t> pack(const std::vector<std::int16_t>& words) {
    std::vector<std::uint8_t> b(words.size() * 2);
    for (std::size_t w = 0; w < words.size(); ++w) bytes::intToByte(words[w], b[2 * w], b[2 * w + 1]);
    return b;
}

} // namespace

std::vector<std::uint8_t> publicBytes200(const TAudioSession200& session) {
    std::vector<std::int16_t> words;
    words.reserve(kPublicBytes200 / 2);
    // The layout visits fields by reference; the visitor only reads them.
    auto take = [&](auto& field) { words.push_back(checkedWord(static_cast<std::int64_t>(field))); };
    forEachWord(const_cast<TAudioSession200&>(session), take);
    // A layout that yields another number of words would shift later fields, so the count is
    // checked before words are cleared by position.
    if (words.size() * 2 != kPublicBytes200) runtime::raise(runtime::err::SubscriptOutOfRange);
    // Both ends are included; these words go out as 0 whatever the record holds.
    for (std::size_t w = kFirstUnusedWord; w <= kLastUnusedWord; ++w) words[w] = 0;
    return pack(words);
}

// Words the private map does not visit stay 0; a position past the end throws from at() rather
// than writing outside the array.
std::vector<std::uint8_t> privateBytes200(const TKorvaAUD200Private& record) {
    std::vector<std::int16_t> words(kPrivateWords, 0);
    forEachPrivateWord(record, [&](std::size_t word, const Integer& field) { words.at(word) = field; });
    return pack(words);
}

noah::Date todayAsActionDate() {
    const runtime::DateTime today = runtime::today();
    const auto read = runtime::parseDate(runtime::formatDate(today, host::generalDateFormat));
    // A text that does not parse back falls to today itself. Only whole days count below: serial
    // 25570.6 is cut to 25570 and gives 86400 seconds.
    const runtime::DateTime day = read ? *read : today;
    // The platform keeps the wall-clock date as seconds from 1 January 1970 (day 25569).
    const double seconds = std::round((std::trunc(day.serial) - 25569.0) * 86400.0);
    return noah::Date(std::chrono::seconds(static_cast<std::int64_t>(seconds)));
}

bool WRITEAud200_ToNOAH(const TAudioSession200& session, const std::shared_ptr<noah::Action>& action,
                        bool updateExisting, noah::Date actionTime) {
    try {
        auto publicData = publicBytes200(session);
        auto privateData = privateBytes200(session.KORVAPrivateDATA);
        if (!action) runtime::raise(runtime::err::ObjectNotSet, "Object variable or With block variable not set");
        action->writeTogether([&] {
            // An update keeps its date, time, format and parent; both paths then replace kind,
            // data and description.
            if (!updateExisting) {
                const noah::Date today = todayAsActionDate();
                const auto type = action->DataType();
                if (!type) runtime::raise(runtime::err::ObjectNotSet, "The action has no data type");
                type->setCode(1);
                action->setTime(actionTime);
                type->setFormat(200);
                type->setPrivateVersion(3);
                action->setDate(today);
                action->setParentNumber(0);
                action->setSecondDate(today);
            } else if (const auto type = action->DataType(); type && type->privateVersion() < 3) {
                // The private array written is version 3. A copy made from an older record
                // (a format-100 action's format-200 copy carries 0) would otherwise keep its
                // old version, and the notes, speechograms and RECD values just stored would
                // not be read back.
                type->setPrivateVersion(3);
            }
            action->setActionKind(kAudiogramActionKind);
            // The arrays are moved out, so the block can store them only once.
            action->setPublicData(std::move(publicData));
            action->setPrivateData(std::move(privateData));
            action->setDescription(kActionDescription);
        });
        return true;
    } catch (...) {
        host::showErrorMessage("WRITEAud200_ToNOAH_ERROR: ", true, 0);
        return false;
    }
}

} // namespace zam::noahdata
