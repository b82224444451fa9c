// Feeds arbitrary bytes to the application server's frame and variant decoder,
// as a frame header, a request body and a reply body. Whatever decodes must
// encode back to exactly the same bytes: the encoding is canonical. And what
// a decoded message keeps allocated must stay within the memory allowance for
// the frame's size (no minimum here, so that small inputs show amplification):
// a decoder that counts less than it allocates fails.
#include "platform/midas/WireProtocol.h"

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckSameBytes(const std::string& frame, std::string_view body) {
    if (std::string_view(frame).substr(midas::kFrameHeaderSize) != body) __builtin_trap();
}

// Decodes, traps when the message keeps more memory than the allowance, and
// checks that it encodes back to the same bytes.
template <class Decode, class Encode>
void CheckDecode(std::string_view bytes, const midas::WireLimits& limits, Decode&& decode, Encode&& encode) {
    try {
        const std::size_t before = __sanitizer_get_current_allocated_bytes();
        const auto message = decode(bytes, limits, midas::MemoryCharge());
        const std::size_t after = __sanitizer_get_current_allocated_bytes();
        if (after > before && after - before > midas::DecodedMemoryAllowance(bytes.size(), limits)) __builtin_trap();
        CheckSameBytes(encode(message, limits), bytes);
    } catch (const midas::EProtocolError&) {
    } catch (const midas::EFrameRefused&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    midas::WireLimits limits;
    limits.minDecodedMemory = 0;
    try {
        if (bytes.size() >= midas::kFrameHeaderSize)
            midas::DecodeFrameHeader(bytes.substr(0, midas::kFrameHeaderSize), limits);
    } catch (const midas::EProtocolError&) {
    }
    CheckDecode(bytes, limits, midas::DecodeRequest, midas::EncodeRequest);
    CheckDecode(bytes, limits, midas::DecodeReply, midas::EncodeReply);
    return 0;
}
