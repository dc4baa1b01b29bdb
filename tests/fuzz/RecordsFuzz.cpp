// Fuzzes the record coder on the answers the runner reads from the service. Property: a record
// read from any text writes out, and reading and writing that again gives the same bytes.
#include "tests/fuzz/FuzzSupport.h"

#include "contracts/Records.h"

#include <optional>

using namespace tessaront;

namespace {

template <WireDocument T>
void roundTrip(std::string_view text)
{
    std::optional<T> value;
    try {
        value = decode<T>(text);
    } catch (const RecordError&) {
        return;
    }
    std::string written = encode(*value);
    std::optional<T> again;
    try {
        again = decode<T>(written);
    } catch (const RecordError&) {
        fuzz::require(false, "the text written from a record read is read again");
    }
    fuzz::require(encode(*again) == written, "writing a record read, reading it and writing again gives the same bytes");
}

}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view text = fuzz::inputText(data, size);
    roundTrip<ClaimJobResponse>(text);
    roundTrip<PauseState>(text);
    roundTrip<PendingConnectorList>(text);
    roundTrip<PairRunnerResponse>(text);
    return 0;
}
