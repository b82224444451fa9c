// Feeds arbitrary bytes to the application server's frame and variant decoder,
// as a frame header, a request body and a reply body. Whatever decodes must
// encode back to exactly the same bytes: the encoding is canonical.
#include "platform/midas/WireProtocol.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

void CheckSameBytes(const std::string& frame, std::string_view body) {
    if (std::string_view(frame).substr(midas::kFrameHeaderSize) != body) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const midas::WireLimits limits;
    try {
        if (bytes.size() >= midas::kFrameHeaderSize)
            midas::DecodeFrameHeader(bytes.substr(0, midas::kFrameHeaderSize), limits);
    } catch (const midas::EProtocolError&) {
    }
    try {
        CheckSameBytes(midas::EncodeRequest(midas::DecodeRequest(bytes, limits), limits), bytes);
    } catch (const midas::EProtocolError&) {
    }
    try {
        CheckSameBytes(midas::EncodeReply(midas::DecodeReply(bytes, limits), limits), bytes);
    } catch (const midas::EProtocolError&) {
    }
    return 0;
}
