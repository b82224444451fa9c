/*
 * Turns requests and replies into length-prefixed frames and back, enforcing the WireLimits on
 * both sides. Writer builds a frame after a zeroed header, checks each append against maxFrameSize
 * and fills in the little-endian body length at Finish. DecodeFrameHeader checks that length
 * before a body is read. Reader then walks the body: it checks every announced count against the
 * bytes left, counts values against maxValues, and charges an estimate of the decoded memory
 * against an allowance scaled from the body's size. ChangedArguments and ApplyChangedArguments
 * carry by-reference arguments back from a call.
 */
#include "platform/midas/WireProtocol.h"

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <utility>

namespace midas {
namespace {

using rtl::Variant;
using rtl::VarType;

// Dimensions an array may have on the wire (as many as the automation runtime allows).
constexpr int kMaxDimensions = 64;
// Bytes the smallest encoded value takes (its type code): what an announced
// count of values must at least find in the frame.
constexpr std::size_t kMinValueSize = 2;
// A changed argument is a 4-byte index followed by a value, so it takes at least 6 bytes.
constexpr std::size_t kMinChangedArgSize = 4 + kMinValueSize;
// What the allocator keeps beside every block it hands out, counted with each
// block the decoded values need.
constexpr std::size_t kBlockOverhead = 16;
// The memory of an array beyond its elements: the array's own record (type,
// bounds and elements) in a block of its own.
constexpr std::size_t kArrayRecordSize = sizeof(void*) + 2 * sizeof(std::vector<Variant>) + kBlockOverhead;
// Memory counted is passed on to the charge in parts of at least this size,
// and before any larger block is allocated.
constexpr std::size_t kChargeBatch = 64u << 10;

// Produces hexadecimal text with a 0x prefix for error messages.
std::string Hex(unsigned value, int digits) { return "0x" + rtl::IntToHex(value, digits); }

// These are the element types an array may announce: the scalars Scalar knows, plus varVariant,
// whose elements each carry their own type code because Array decodes every element with Value.
// varDispatch passes here, but any element of that type is refused when decoded.
bool IsKnownScalarType(unsigned type) {
    switch (type) {
        case rtl::varEmpty:
        case rtl::varNull:
        case rtl::varSmallint:
        case rtl::varInteger:
        case rtl::varDouble:
        case rtl::varDate:
        case rtl::varOleStr:
        case rtl::varDispatch:
        case rtl::varBoolean:
        case rtl::varVariant:
        case rtl::varByte:
        case rtl::varString: return true;
        default: return false;
    }
}

// Builds one frame: the header is filled in when the body is complete. Every
// append first checks the body against the frame size limit.
class Writer {
public:
    // The body starts after kFrameHeaderSize zero bytes, which Finish overwrites with the length.
    explicit Writer(const WireLimits& limits) : limits_(limits), frame_(kFrameHeaderSize, '\0') {}

    void U8(std::uint8_t value) {
        Reserve(1);
        frame_.push_back(static_cast<char>(value));
    }
    // Multi-byte numbers are written least significant byte first, the order Reader::Number reads
    // them in.
    void U16(std::uint16_t value) { Bytes(value, 2); }
    void U32(std::uint32_t value) { Bytes(value, 4); }
    void U64(std::uint64_t value) { Bytes(value, 8); }

    // Writes a 4-byte length, then the bytes, with no terminator. The whole text is checked
    // against the limit before its length is written.
    void Text(std::string_view text) {
        if (text.size() > UINT32_MAX) TooLarge();
        Reserve(4 + text.size());
        U32(static_cast<std::uint32_t>(text.size()));
        frame_.append(text);
    }

    // Each value is a 2-byte type code followed by its payload. Entering an array raises depth by
    // one, so a flat array sits at depth 1 and an array inside it at depth 2, as in Reader.
    void Value(const Variant& value, int depth) {
        if (value.IsArray()) return Array(value, depth + 1);
        const VarType type = value.Type();
        switch (type) {
            case rtl::varEmpty:
            case rtl::varNull: return U16(type);
            case rtl::varByte:
                U16(type);
                return U8(static_cast<std::uint8_t>(value.AsInteger()));
            case rtl::varSmallint:
                U16(type);
                // Negative smallints travel as their two's complement bits, e.g. -1 as 0xFFFF;
                // Reader casts them back to a signed type.
                return U16(static_cast<std::uint16_t>(value.AsInteger()));
            case rtl::varInteger:
                U16(type);
                return U32(static_cast<std::uint32_t>(value.AsInteger()));
            case rtl::varBoolean:
                U16(type);
                return U8(value.AsBoolean() ? 1 : 0);
            case rtl::varDouble:
            case rtl::varDate:
                U16(type);
                // Doubles and dates are sent as their 64-bit pattern, so the value comes back bit
                // for bit.
                return U64(std::bit_cast<std::uint64_t>(value.AsDouble()));
            case rtl::varOleStr:
            case rtl::varString:
                U16(type);
                return Text(value.AsString());
            case rtl::varDispatch:
                // Object references are never sent; the error names the object's class.
                throw ESendError("An automation object (" + value.AsObject()->ClassName() +
                                 ") cannot cross the connection to the application server");
            default: throw ESendError("A variant of type " + Hex(type, 4) + " cannot be sent");
        }
    }

    // The frame with its header.
    std::string Finish() && {
        // The body size cannot exceed maxFrameSize here, because Reserve checked every append.
        const auto length = static_cast<std::uint32_t>(frame_.size() - kFrameHeaderSize);
        for (std::size_t i = 0; i < kFrameHeaderSize; ++i) frame_[i] = static_cast<char>((length >> (8 * i)) & 0xFF);
        return std::move(frame_);
    }

private:
    void Array(const Variant& array, int depth) {
        if (depth > limits_.maxDepth)
            throw ESendError("Arrays nested deeper than " + std::to_string(limits_.maxDepth) +
                             " levels cannot be sent");
        const int dims = array.DimCount();
        if (dims > kMaxDimensions)
            throw ESendError("An array of " + std::to_string(dims) + " dimensions cannot be sent");
        // The type code is varArray combined with the element type. Then come one byte of
        // dimension count, a 4-byte low and high bound per dimension, and the elements in the
        // order Elements gives them, each as a full value.
        U16(static_cast<std::uint16_t>(rtl::varArray | array.ElementType()));
        U8(static_cast<std::uint8_t>(dims));
        for (const rtl::ArrayBound& bound : array.Bounds()) {
            U32(static_cast<std::uint32_t>(bound.low));
            U32(static_cast<std::uint32_t>(bound.high));
        }
        for (const Variant& element : array.Elements()) Value(element, depth);
    }

    void Bytes(std::uint64_t value, int count) {
        Reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) frame_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }

    void Reserve(std::size_t bytes) {
        // Written as a subtraction so the check cannot overflow. E.g. with maxFrameSize 10 and 8
        // body bytes written, 2 bytes remain, so a 4-byte append throws.
        if (bytes > limits_.maxFrameSize - (frame_.size() - kFrameHeaderSize)) TooLarge();
    }

    [[noreturn]] void TooLarge() const {
        throw ESendError("The message exceeds the frame size limit of " + std::to_string(limits_.maxFrameSize) +
                         " bytes");
    }

    const WireLimits& limits_;
    std::string frame_;
};

// Reads one frame body. Every count is checked against the bytes left before
// anything is allocated; every value decoded counts against the frame's
// budget of values, and the memory of the decoded values against the frame's
// allowance before it is allocated.
class Reader {
public:
    // The allowance is fixed from the body's size when the Reader is built.
    Reader(std::string_view body, const WireLimits& limits, const MemoryCharge& charge)
        : body_(body), limits_(limits), charge_(charge), allowance_(DecodedMemoryAllowance(body.size(), limits)) {}

    // Counts memory about to be allocated.
    void Spend(std::size_t bytes) {
        // spent_ never exceeds allowance_, so the subtraction cannot wrap. The check runs before
        // the memory is counted or allocated.
        if (bytes > allowance_ - spent_)
            throw EFrameRefused("A frame of " + std::to_string(body_.size()) + " bytes would take more than " +
                                std::to_string(allowance_) + " bytes of memory once decoded");
        spent_ += bytes;
        unpaid_ += bytes;
        // Memory is reported to the charge in batches of at least kChargeBatch rather than per
        // value.
        if (unpaid_ >= kChargeBatch) Pay();
    }

    // Memory for a block of `count` items of `size` bytes.
    void SpendBlock(std::size_t count, std::size_t size) {
        // An empty block allocates nothing and counts nothing; any other block counts its bytes
        // plus the allocator's overhead.
        if (count != 0) Spend(count * size + kBlockOverhead);
    }

    // Passes the memory counted so far on to the charge.
    void Pay() {
        // With an empty charge, this only resets the unpaid count.
        if (charge_ && unpaid_ != 0) charge_(unpaid_);
        unpaid_ = 0;
    }

    std::uint8_t U8(const char* what) { return static_cast<std::uint8_t>(Take(1, what)[0]); }
    std::uint16_t U16(const char* what) { return static_cast<std::uint16_t>(Number(2, what)); }
    std::uint32_t U32(const char* what) { return static_cast<std::uint32_t>(Number(4, what)); }
    std::uint64_t U64(const char* what) { return Number(8, what); }

    std::string Text(const char* what) {
        const std::uint32_t length = U32(what);
        const std::string_view bytes = Take(length, what);
        // Short texts fit inside the string object and cost no block; longer ones count their
        // length plus one byte for the terminator. Take has already checked the length against the
        // bytes left.
        if (bytes.size() > kInlineText) SpendBlock(bytes.size() + 1, 1);
        return std::string(bytes);
    }

    Variant Value(int depth) {
        // The budget is checked before this value is counted, so values_ never exceeds maxValues.
        CheckValueBudget(1);
        ++values_;
        const std::uint16_t type = U16("a value's type");
        // The varArray bit marks an array; the rest of the code is its element type.
        if (type & rtl::varArray) return Array(static_cast<std::uint16_t>(type & ~rtl::varArray), depth + 1);
        return Scalar(type);
    }

    // A count of items that each take at least itemSize bytes.
    std::uint32_t Count(const char* what, std::size_t itemSize) {
        const std::uint32_t count = U32(what);
        // Division avoids overflow. E.g. with 10 bytes left and items of at least 2 bytes, any
        // count above 5 is malformed.
        if (count > Left() / itemSize)
            Malformed(std::string(what) + " of " + std::to_string(count) + " cannot fit in the " +
                      std::to_string(Left()) + " bytes left");
        return count;
    }

    void ExpectEnd() {
        // Trailing bytes make the whole frame malformed. Whatever is still unpaid is passed to the
        // charge at the end.
        if (Left() != 0) Malformed(std::to_string(Left()) + " bytes left over after the message");
        Pay();
    }

    [[noreturn]] static void Malformed(const std::string& detail) {
        throw EProtocolError("Malformed frame: " + detail);
    }

private:
    std::size_t Left() const { return body_.size() - position_; }

    std::string_view Take(std::size_t count, const char* what) {
        if (count > Left()) Malformed(std::string("it ends inside ") + what);
        const std::string_view bytes = body_.substr(position_, count);
        position_ += count;
        return bytes;
    }

    std::uint64_t Number(int size, const char* what) {
        const std::string_view bytes = Take(static_cast<std::size_t>(size), what);
        std::uint64_t value = 0;
        // Assembled from the last byte down, so the first byte read is the least significant.
        for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
        return value;
    }

    // Values are counted as they are decoded; an array's elements are checked
    // against the budget before they are allocated.
    void CheckValueBudget(std::uint64_t count) const {
        // values_ never exceeds maxValues, so the difference cannot wrap. An array's element count
        // is checked here as a whole, and each element is still counted once when it is decoded.
        if (count > limits_.maxValues - values_)
            Malformed("more than " + std::to_string(limits_.maxValues) + " values in one frame");
    }

    Variant Scalar(std::uint16_t type) {
        switch (type) {
            case rtl::varEmpty: return Variant();
            case rtl::varNull: return Variant::Null();
            case rtl::varByte: return Variant(U8("a byte"));
            case rtl::varSmallint: return Variant(static_cast<std::int16_t>(U16("a smallint")));
            // Both narrow types are read unsigned and cast to their signed types, which restores
            // negative values.
            case rtl::varInteger: return Variant(static_cast<int>(static_cast<std::int32_t>(U32("an integer"))));
            case rtl::varBoolean: return Boolean();
            case rtl::varDouble: return Variant(std::bit_cast<double>(U64("a double")));
            case rtl::varDate: return Variant(rtl::TDateTime(std::bit_cast<double>(U64("a date"))));
            case rtl::varOleStr: return Variant(Text("a text"));
            case rtl::varString: return Variant::Ansi(Text("a text"));
            case rtl::varDispatch: Malformed("an automation object cannot cross the connection");
            default: Malformed("unknown value type " + Hex(type, 4));
        }
    }

    Variant Boolean() {
        const std::uint8_t flag = U8("a boolean");
        // Only 0 and 1 are accepted.
        if (flag > 1) Malformed("boolean value " + std::to_string(flag));
        return Variant(flag == 1);
    }

    Variant Array(std::uint16_t elementType, int depth) {
        // Uses the same depth rule as Writer: nested arrays are counted from 1.
        if (depth > limits_.maxDepth)
            Malformed("arrays nested deeper than " + std::to_string(limits_.maxDepth) + " levels");
        if (!IsKnownScalarType(elementType)) Malformed("unknown array element type " + Hex(elementType, 4));
        const std::vector<rtl::ArrayBound> bounds = Bounds();
        const std::uint64_t elements = ElementCount(bounds);
        // The checks run in this order so that nothing is allocated for an array that the value
        // budget, the bytes left or the allowance would refuse. Pay runs before CreateArray so the
        // charge learns of the memory before it is taken.
        CheckValueBudget(elements);
        Spend(kArrayRecordSize);
        SpendBlock(bounds.size(), sizeof(rtl::ArrayBound));
        SpendBlock(elements, sizeof(Variant));
        Pay();
        Variant array = Variant::CreateArray(bounds, static_cast<VarType>(elementType));
        // Elements are decoded in place at the enclosing depth, and each one counts against the
        // value budget.
        for (Variant& element : array.Elements()) element = Value(depth);
        return array;
    }

    std::vector<rtl::ArrayBound> Bounds() {
        const int dims = U8("an array's dimension count");
        // A dimension count of 0 or above kMaxDimensions is malformed.
        if (dims == 0 || dims > kMaxDimensions) Malformed("an array with " + std::to_string(dims) + " dimensions");
        SpendBlock(static_cast<std::size_t>(dims), sizeof(rtl::ArrayBound));
        std::vector<rtl::ArrayBound> bounds;
        bounds.reserve(static_cast<std::size_t>(dims));
        for (int dim = 0; dim < dims; ++dim) {
            const auto low = static_cast<std::int32_t>(U32("an array bound"));
            const auto high = static_cast<std::int32_t>(U32("an array bound"));
            // Computed in 64 bits. Bounds [5..3] give -1 and are refused; [0..-1] give 0, an empty
            // dimension; [INT_MIN..INT_MAX] give 2^32, more than INT_MAX.
            const long long count = static_cast<long long>(high) - low + 1;
            if (count < 0 || count > INT_MAX)
                Malformed("array bounds [" + std::to_string(low) + ".." + std::to_string(high) + "]");
            bounds.push_back({low, high});
        }
        return bounds;
    }

    // The number of elements, which must fit in the bytes left. The non-empty
    // dimensions together span at most INT_MAX elements even when another
    // dimension is empty, as an array in memory allows.
    std::uint64_t ElementCount(const std::vector<rtl::ArrayBound>& bounds) const {
        std::uint64_t span = 1;
        bool empty = false;
        for (const rtl::ArrayBound& bound : bounds) {
            // Empty dimensions are left out of the product, so an empty dimension cannot hide an
            // oversized span in the others.
            if (bound.Count() == 0) {
                empty = true;
                continue;
            }
            span *= static_cast<std::uint64_t>(bound.Count());
            if (span > INT_MAX) Malformed("an array spanning more than " + std::to_string(INT_MAX) + " elements");
        }
        if (empty) return 0;
        // Every element takes at least 2 bytes. E.g. bounds [1..3] and [1..4] give 12 elements and
        // need at least 24 bytes left.
        if (span > Left() / kMinValueSize)
            Malformed("an array of more elements than the " + std::to_string(Left()) + " bytes left can hold");
        return span;
    }

    // Texts up to this length live inside the string object itself.
    static inline const std::size_t kInlineText = std::string().capacity();

    std::string_view body_;
    std::size_t position_ = 0;
    const WireLimits& limits_;
    std::uint64_t values_ = 0;
    const MemoryCharge& charge_;
    const std::size_t allowance_;
    std::size_t spent_ = 0;
    std::size_t unpaid_ = 0;
};

}  // namespace

// Each factory fills only the fields its kind encodes.
Request Request::Open(std::string serverName) {
    Request request;
    request.kind = MessageKind::Open;
    request.name = std::move(serverName);
    return request;
}

Request Request::Invoke(std::string method, std::vector<Variant> args) {
    Request request;
    request.kind = MessageKind::Invoke;
    request.name = std::move(method);
    request.args = std::move(args);
    return request;
}

// Laid out like an invocation, with the mechanism in place of the method name; only the kind
// differs.
Request Request::Authenticate(std::string mechanism, std::vector<Variant> args) {
    Request request = Invoke(std::move(mechanism), std::move(args));
    request.kind = MessageKind::Authenticate;
    return request;
}

Request Request::GetProperty(std::string name) {
    Request request;
    request.kind = MessageKind::GetProperty;
    request.name = std::move(name);
    return request;
}

// The value travels as the single argument, which EncodeRequest requires.
Request Request::SetProperty(std::string name, Variant value) {
    Request request;
    request.kind = MessageKind::SetProperty;
    request.name = std::move(name);
    request.args.push_back(std::move(value));
    return request;
}

Reply Reply::Answer(Variant result, std::vector<ChangedArg> changedArgs) {
    Reply reply;
    reply.result = std::move(result);
    reply.changedArgs = std::move(changedArgs);
    return reply;
}

Reply Reply::Fault(std::string error) {
    Reply reply;
    reply.kind = MessageKind::Fault;
    reply.error = std::move(error);
    return reply;
}

// After the kind byte, Open has a 2-byte version and the server name. Invoke and Authenticate have
// the name, a 4-byte argument count and the values. GetProperty has the name, and SetProperty the
// name and one value.
std::string EncodeRequest(const Request& request, const WireLimits& limits) {
    Writer writer(limits);
    writer.U8(static_cast<std::uint8_t>(request.kind));
    switch (request.kind) {
        case MessageKind::Open:
            writer.U16(request.version);
            writer.Text(request.name);
            break;
        case MessageKind::Invoke:
        case MessageKind::Authenticate:
            writer.Text(request.name);
            if (request.args.size() > UINT32_MAX) throw ESendError("Too many arguments");
            writer.U32(static_cast<std::uint32_t>(request.args.size()));
            for (const Variant& arg : request.args) writer.Value(arg, 0);
            break;
        case MessageKind::GetProperty: writer.Text(request.name); break;
        case MessageKind::SetProperty:
            if (request.args.size() != 1) throw ESendError("A property is set to exactly one value");
            writer.Text(request.name);
            writer.Value(request.args[0], 0);
            break;
        default: throw ESendError("Not a request kind: " + Hex(static_cast<unsigned>(request.kind), 2));
    }
    return std::move(writer).Finish();
}

// An Answer is the result, a 4-byte count and index-value pairs; a Fault is its text.
std::string EncodeReply(const Reply& reply, const WireLimits& limits) {
    Writer writer(limits);
    writer.U8(static_cast<std::uint8_t>(reply.kind));
    switch (reply.kind) {
        case MessageKind::Answer:
            writer.Value(reply.result, 0);
            writer.U32(static_cast<std::uint32_t>(reply.changedArgs.size()));
            for (const ChangedArg& arg : reply.changedArgs) {
                writer.U32(arg.index);
                writer.Value(arg.value, 0);
            }
            break;
        case MessageKind::Fault: writer.Text(reply.error); break;
        default: throw ESendError("Not a reply kind: " + Hex(static_cast<unsigned>(reply.kind), 2));
    }
    return std::move(writer).Finish();
}

std::size_t DecodedMemoryAllowance(std::size_t bodySize, const WireLimits& limits) {
    const std::size_t perByte = limits.decodedBytesPerFrameByte;
    // Saturates instead of overflowing. E.g. a 1000-byte body at 64 per byte allows 64000 bytes. A
    // ratio of 0 gives 0, which minDecodedMemory then raises.
    const std::size_t scaled = perByte != 0 && bodySize > SIZE_MAX / perByte ? SIZE_MAX : bodySize * perByte;
    return std::max(scaled, limits.minDecodedMemory);
}

std::size_t DecodeFrameHeader(std::string_view header, const WireLimits& limits) {
    if (header.size() != kFrameHeaderSize)
        throw EProtocolError("A frame header has " + std::to_string(kFrameHeaderSize) + " bytes, not " +
                             std::to_string(header.size()));
    std::size_t length = 0;
    // The length is little-endian, like every number in the body.
    for (std::size_t i = kFrameHeaderSize; i > 0; --i) length = (length << 8) | static_cast<std::uint8_t>(header[i - 1]);
    // Both the empty check and the size limit need only the header, so a frame is refused before
    // its body is read.
    if (length == 0) Reader::Malformed("an empty frame");
    if (length > limits.maxFrameSize)
        throw EProtocolError("A frame of " + std::to_string(length) + " bytes exceeds the limit of " +
                             std::to_string(limits.maxFrameSize) + " bytes");
    return length;
}

Request DecodeRequest(std::string_view body, const WireLimits& limits, const MemoryCharge& charge) {
    Reader reader(body, limits, charge);
    Request request;
    request.kind = static_cast<MessageKind>(reader.U8("the message kind"));
    switch (request.kind) {
        case MessageKind::Open:
            request.version = reader.U16("the protocol version");
            request.name = reader.Text("the server name");
            break;
        case MessageKind::Invoke:
        case MessageKind::Authenticate: {
            request.name = reader.Text(request.kind == MessageKind::Invoke ? "the method name" : "the mechanism");
            const std::uint32_t count = reader.Count("an argument list", kMinValueSize);
            // The argument vector is charged before it is reserved. Count has already ensured at
            // least 2 bytes per argument.
            reader.SpendBlock(count, sizeof(Variant));
            request.args.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) request.args.push_back(reader.Value(0));
            break;
        }
        case MessageKind::GetProperty: request.name = reader.Text("the property name"); break;
        case MessageKind::SetProperty:
            request.name = reader.Text("the property name");
            reader.SpendBlock(1, sizeof(Variant));
            request.args.push_back(reader.Value(0));
            break;
        default:
            Reader::Malformed("not a request: message kind " + Hex(static_cast<unsigned>(request.kind), 2));
    }
    // Every kind must use the whole body.
    reader.ExpectEnd();
    return request;
}

Reply DecodeReply(std::string_view body, const WireLimits& limits, const MemoryCharge& charge) {
    Reader reader(body, limits, charge);
    Reply reply;
    reply.kind = static_cast<MessageKind>(reader.U8("the message kind"));
    switch (reply.kind) {
        case MessageKind::Answer: {
            reply.result = reader.Value(0);
            const std::uint32_t count = reader.Count("a list of changed arguments", kMinChangedArgSize);
            reader.SpendBlock(count, sizeof(ChangedArg));
            reply.changedArgs.reserve(count);
            for (std::uint32_t i = 0; i < count; ++i) {
                const std::uint32_t index = reader.U32("an argument index");
                // Indexes must strictly increase, so none repeats. E.g. 0, 2, 5 is accepted, but
                // 2, 2 is not.
                if (i > 0 && index <= reply.changedArgs.back().index)
                    Reader::Malformed("changed argument indexes out of order");
                reply.changedArgs.push_back({index, reader.Value(0)});
            }
            break;
        }
        case MessageKind::Fault: reply.error = reader.Text("the error text"); break;
        default: Reader::Malformed("not a reply: message kind " + Hex(static_cast<unsigned>(reply.kind), 2));
    }
    reader.ExpectEnd();
    return reply;
}

std::vector<ChangedArg> ChangedArguments(const std::vector<Variant>& before, const std::vector<Variant>& after) {
    std::vector<ChangedArg> changed;
    // Only positions present in both vectors are compared; a change in length is not reported.
    const std::size_t count = std::min(before.size(), after.size());
    for (std::size_t i = 0; i < count; ++i)
        if (!(before[i] == after[i])) changed.push_back({static_cast<std::uint32_t>(i), after[i]});
    return changed;
}

void ApplyChangedArguments(const std::vector<ChangedArg>& changed, std::vector<Variant>& args) {
    for (const ChangedArg& arg : changed) {
        // An index past the caller's arguments is a protocol error; entries before it have already
        // been written.
        if (arg.index >= args.size())
            throw EProtocolError("Malformed answer: argument " + std::to_string(arg.index) + " was not passed");
        args[arg.index] = arg.value;
    }
}

}  // namespace midas
