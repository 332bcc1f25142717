#include "readers.h"

#include "noahdata/session_records.h"

#include "bytes/bytes.h"
#include "host/error_report.h"
#include "host/paths.h"
#include "runtime/error.h"
#include "ui/message_box.h"

#include <bit>
#include <cstring>

namespace zam::noahdata {

TAudioSession200 noahAudioSession200;
TAudioSession100 noahAudioSession100;
bool privateDataFound = false;
std::int32_t moduleIdentifier = noah::Config::kDefaultModuleIdentifier;

std::filesystem::path traceLogPath() { return detail::traceLogFile(); }

namespace detail {
// The folder's text, a separator unless it ends in one, then the name: the path that
// traceLogPath joins, made without taking it apart into its components.
std::string traceLogFile() {
    std::string file = host::programFolder();
    if (!file.empty() && file.back() != '/') file += '/';
    return file += "KorvaNoah.Log";
}
} // namespace detail

namespace detail {

const noah::ByteArray& validateAction(const std::shared_ptr<noah::Action>& act, std::int16_t format, TraceLog& log) {
    if (!act) runtime::raise(1, "Action not specified.");
    log.line("Validated Act");
    const auto type = act->DataType();
    if (!type) runtime::raise(1, "Data Type of Action not specified.");
    log.line("Validated Act.DataType");
    if (type->code() != 1) runtime::raise(1, "Data Type of Action not Audiogram.");
    log.line("Validated Act.DataType.code");
    // Both readers give the same text for a wrong format.
    if (type->Format() != format) runtime::raise(1, "Format of Data Type of Action not AUD200.");
    log.line("Validated Act.DataType.Format");
    const std::optional<noah::ByteArray>& data = act->publicDataView();
    if (!data) runtime::raise(1, "Public Data of Action not a byte array.");
    log.line("Validated Act.PublicData");
    return *data;
}

namespace {
thread_local std::vector<std::int16_t> spareWords;
constexpr std::size_t kKeptWords = 64 * 1024;
} // namespace

WordArray::WordArray() : words_(std::move(spareWords)) {}

WordArray::~WordArray() {
    if (words_.capacity() <= kKeptWords && words_.capacity() > spareWords.capacity()) spareWords = std::move(words_);
}

void publicWords(const noah::ByteArray& pArray, std::size_t words, std::vector<std::int16_t>& data, TraceLog& log) {
    log.line("checked Act.DataType.code = 1");
    log.line("checked Act.DataType.Format = 200");
    log.line("Redimentioned pArray");
    log.line("assigned Act.PublicData to pArray");
    log.line("entering loop step 2 on i");
    // The array must reach the last byte of the layout; what lies beyond is ignored.
    if (pArray.size() < words * 2) runtime::raise(runtime::err::SubscriptOutOfRange);
    data.resize(words);  // every word is written below
    if constexpr (std::endian::native == std::endian::little) {
        // The words are stored as this machine holds them (byteToInt's join): one copy.
        std::memcpy(data.data(), pArray.data(), words * 2);
    } else {
        for (std::size_t w = 0; w < words; ++w) bytes::byteToInt(data[w], pArray[2 * w], pArray[2 * w + 1]);
    }
    log.line("end: loop step 2 on i");
}

void reportReadError(const char* procedure, TraceLog& log) {
    const runtime::ErrorInfo error = runtime::currentError();
    log.line(std::string("Redirected to ") + procedure + "_ERROR", 1);
    log.write();
    host::ResetPointer();
    ui::msgBox(std::string(procedure) + "_ERROR: " + error.description + ". " + std::to_string(error.number) + "\n" +
                   "See " + log.path() + " for additional details.",
               ui::mb::OKOnly, host::moduleTitle);
}

} // namespace detail
} // namespace zam::noahdata
