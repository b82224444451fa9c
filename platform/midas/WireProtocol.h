#pragma once
// The application server's wire protocol: pure encoding and decoding, no sockets.
//
// A frame is a 32-bit little-endian body length followed by the body. The body
// starts with a message kind byte:
//   Authenticate text mechanism, u32 argument count, the arguments: one step
//                of a password exchange, answered by the server's next step
//   Open         u16 protocol version, text server name (ProgID)
//   Invoke       text method, u32 argument count, the arguments
//   GetProperty  text name
//   SetProperty  text name, the value
//   Answer       the result, u32 count, then (u32 argument index, value) for
//                every by-reference argument the call changed, indexes ascending
//   Fault        text error message
// A text is a u32 byte count and its UTF-8 bytes. A value is a u16 variant type
// code (rtl::VarType) and its data: nothing for empty and null; u8 for byte
// and boolean (0 or 1); i16, i32; IEEE double for double and date (days); a
// text for wide and ansi strings. An array is varArray or-ed with its element
// type, a u8 dimension count, i32 low and high bound per dimension, and every
// element as a value of its own, in storage order (first index fastest).
// Automation objects cannot be sent.
//
// The decoder trusts nothing: sizes are checked against the frame limit and
// against the bytes actually present before anything is allocated, and array
// nesting is limited, so a malformed frame is an EProtocolError, never a crash.
// The memory the decoded values take is counted before it is allocated and
// bounded by a multiple of the frame's size, so a small frame cannot make the
// decoder allocate many times its size (an array of empty values takes 2 bytes
// a value on the wire, many more in memory).

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace midas {

// A frame that breaks the protocol. The connection it came from is closed.
class EProtocolError : public rtl::Exception {
public:
    using Exception::Exception;
};

// A frame received whole but not decoded: its values would take more memory
// than the frame's size allows, or than the receiver can spare now. The
// connection stays in step; the sender is answered with the reason.
class EFrameRefused : public rtl::Exception {
public:
    using Exception::Exception;
};

// A message that cannot be sent: it holds an automation object, nests arrays
// too deeply or exceeds the frame size limit. Nothing was sent.
class ESendError : public rtl::Exception {
public:
    using Exception::Exception;
};

constexpr std::uint16_t kProtocolVersion = 1;
constexpr std::size_t kFrameHeaderSize = 4;

struct WireLimits {
    std::size_t maxFrameSize = 64u << 20;  // bytes of a frame's body
    int maxDepth = 32;                     // levels of arrays within arrays
    // Values (array elements included) one frame may hold: a value in memory
    // is many times larger than its two bytes on the wire.
    std::uint64_t maxValues = 1u << 22;
    // Memory the values decoded from one frame may take: this many bytes per
    // byte of the frame, and at least minDecodedMemory whatever its size.
    std::size_t decodedBytesPerFrameByte = 16;
    std::size_t minDecodedMemory = 1u << 20;
};

// The most memory the values decoded from a frame body of this size may take.
std::size_t DecodedMemoryAllowance(std::size_t bodySize, const WireLimits& limits);

// Told about memory the decoder is about to allocate, before it allocates it;
// may refuse by throwing EFrameRefused.
using MemoryCharge = std::function<void(std::size_t bytes)>;

enum class MessageKind : std::uint8_t {
    Open = 0x01,
    Invoke = 0x02,
    GetProperty = 0x03,
    SetProperty = 0x04,
    Authenticate = 0x05,
    Answer = 0x81,
    Fault = 0x82,
};

// A message from the client: authenticate, open a server object, call a
// method, read or write a property.
struct Request {
    MessageKind kind = MessageKind::Invoke;
    std::uint16_t version = kProtocolVersion;  // Open only
    std::string name;                          // server name, method or property
    std::vector<rtl::Variant> args;            // Invoke: arguments; SetProperty: the one value

    static Request Open(std::string serverName);
    static Request Invoke(std::string method, std::vector<rtl::Variant> args);
    static Request Authenticate(std::string mechanism, std::vector<rtl::Variant> args);
    static Request GetProperty(std::string name);
    static Request SetProperty(std::string name, rtl::Variant value);
};

// A by-reference argument that came back changed.
struct ChangedArg {
    std::uint32_t index = 0;
    rtl::Variant value;
    bool operator==(const ChangedArg&) const = default;
};

// The server's answer to a request: a result with the changed arguments, or a fault.
struct Reply {
    MessageKind kind = MessageKind::Answer;
    rtl::Variant result;
    std::vector<ChangedArg> changedArgs;
    std::string error;  // Fault only

    static Reply Answer(rtl::Variant result, std::vector<ChangedArg> changedArgs = {});
    static Reply Fault(std::string error);
    bool IsFault() const { return kind == MessageKind::Fault; }
};

// Whole frames, header included. ESendError when the message cannot be sent.
std::string EncodeRequest(const Request& request, const WireLimits& limits = {});
std::string EncodeReply(const Reply& reply, const WireLimits& limits = {});

// The body length a frame header announces; an EProtocolError for an empty
// body or one above the limit.
std::size_t DecodeFrameHeader(std::string_view header, const WireLimits& limits = {});

// Frame bodies (without the header). EProtocolError when malformed;
// EFrameRefused when the values would take more memory than the allowance
// for the body's size, or the charge refuses it.
Request DecodeRequest(std::string_view body, const WireLimits& limits = {}, const MemoryCharge& charge = {});
Reply DecodeReply(std::string_view body, const WireLimits& limits = {}, const MemoryCharge& charge = {});

// The arguments a call changed, comparing them with their values before it.
std::vector<ChangedArg> ChangedArguments(const std::vector<rtl::Variant>& before,
                                         const std::vector<rtl::Variant>& after);
// Writes the changed arguments back into the caller's arguments; an
// EProtocolError when an index lies outside them.
void ApplyChangedArguments(const std::vector<ChangedArg>& changed, std::vector<rtl::Variant>& args);

}  // namespace midas
