/*
 * Tests the wire protocol's encoders and decoders for requests, replies and frame headers. Round
 * trips run values through EncodeRequest/DecodeRequest and EncodeReply/DecodeReply. BodyOf checks
 * that each frame header announces its body's length. Malformed bodies are built byte by byte with
 * Body and must raise EProtocolError with a "Malformed frame: " message. Other tests cover the
 * WireLimits bounds on frame size, value count and nesting depth, the memory-charge callback that
 * can refuse a decode, and the ESendError refusals raised before anything is sent.
 */
#include "platform/midas/WireProtocol.h"

#include "platform/rtl/AutoObject.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace midas;
using rtl::Variant;

// A frame body written byte by byte, little-endian, as the protocol lays it out.
class Body {
public:
    // All the integers are written low byte first. For example, U16(0x2003) appends 0x03 and then
    // 0x20.
    Body& U8(unsigned value) { return Little(value, 1); }
    Body& U16(unsigned value) { return Little(value, 2); }
    Body& U32(std::uint32_t value) { return Little(value, 4); }
    Body& Text(const std::string& text) {
        U32(static_cast<std::uint32_t>(text.size()));
        bytes_ += text;
        return *this;
    }
    Body& Array(unsigned elementType, std::vector<std::pair<int, int>> bounds) {
        // An array's type code is 0x2000 ORed with its element type. It is followed by a one-byte
        // dimension count and then a 32-bit low and a 32-bit high bound per dimension. Array(0x0C,
        // {{0, 0}}) therefore writes 0C 20 01 followed by eight zero bytes.
        U16(0x2000 | elementType).U8(static_cast<unsigned>(bounds.size()));
        for (auto [low, high] : bounds) U32(static_cast<std::uint32_t>(low)).U32(static_cast<std::uint32_t>(high));
        return *this;
    }
    // An Invoke of method "M" with the given argument count; the arguments follow.
    Body& Invoke(std::uint32_t argCount) { return U8(0x02).Text("M").U32(argCount); }
    // This conversion lets a Body stand wherever a std::string is expected, as in the BadFrame and
    // header tables.
    operator std::string() const { return bytes_; }

private:
    Body& Little(std::uint64_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_ += static_cast<char>((value >> (8 * i)) & 0xFF);
        return *this;
    }
    std::string bytes_;
};

// The body of an encoded frame, after checking that the header announces it.
std::string BodyOf(const std::string& frame) {
    // The header, decoded with the default limits, must equal the number of bytes that follow it.
    EXPECT_EQ(DecodeFrameHeader(frame.substr(0, kFrameHeaderSize)), frame.size() - kFrameHeaderSize);
    return frame.substr(kFrameHeaderSize);
}

// A value sent as an argument, then sent back as a result.
Variant RoundTrip(const Variant& value) {
    // The value crosses both directions, first as a request argument and then as a reply result,
    // so it must survive both encoders.
    const Request request = DecodeRequest(BodyOf(EncodeRequest(Request::Invoke("Echo", {value}))));
    return DecodeReply(BodyOf(EncodeReply(Reply::Answer(request.args.at(0))))).result;
}

// `levels` arrays, one inside the other, around the integer 1.
Variant Nested(int levels) {
    // Nested(2) gives ArrayOf({ArrayOf({1})}). Nested(WireLimits{}.maxDepth) sits exactly at the
    // depth limit.
    Variant value = 1;
    for (int i = 0; i < levels; ++i) value = Variant::ArrayOf({value});
    return value;
}

Variant Filled(const std::vector<rtl::ArrayBound>& bounds, rtl::VarType elementType = rtl::varVariant) {
    Variant array = Variant::CreateArray(bounds, elementType);
    int next = 0;
    // Elements are numbered 0, 1, 2 in Elements() order. Filled({{1, 3}}) holds 0, 1 and 2 at
    // indices 1 to 3.
    for (Variant& element : array.Elements()) element = next++;
    return array;
}

TEST(WireProtocol, EveryKindOfValueRoundTrips) {
    const struct {
        const char* name;
        Variant value;
    } cases[] = {
        {"empty", Variant()},
        {"null", Variant::Null()},
        {"byte", Variant(std::uint8_t{255})},
        {"smallint", Variant(std::int16_t{-32768})},
        {"integer min", Variant(INT_MIN)},
        {"integer max", Variant(INT_MAX)},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"double", Variant(-3.25)},
        {"largest double", Variant(1.7976931348623157e308)},
        {"smallest double", Variant(4.9e-324)},
        {"date", Variant(rtl::TDateTime(45292.75))},
        {"date before day zero", Variant(rtl::TDateTime(-700000.5))},
        {"wide text", Variant("中文 and ASCII")},
        {"ansi text", Variant::Ansi("GB text")},
        {"empty text", Variant("")},
        {"text with a NUL", Variant(std::string("a\0b", 3))},
        {"empty array", Variant::ArrayOf({})},
        {"array from 0", Variant::ArrayOf({1, "two", 3.5, Variant::Null()})},
        {"array from 1", Filled({{1, 3}})},
        {"negative bounds", Filled({{-2, 0}})},
        {"two dimensions", Filled({{0, 1}, {1, 3}})},
        {"three dimensions", Filled({{0, 1}, {5, 6}, {-1, 0}})},
        {"empty first dimension", Filled({{0, -1}, {1, 3}})},
        {"typed elements", Filled({{0, 2}}, rtl::varInteger)},
        {"typed empty elements", Variant::CreateArray({{0, 1}}, rtl::varOleStr)},
        {"nested", Variant::ArrayOf({Variant::ArrayOf({1, Variant::ArrayOf({"deep"})}), Variant::ArrayOf({}),
                                     Filled({{1, 2}, {1, 2}})})},
        {"nested to the depth limit", Nested(WireLimits{}.maxDepth)},
    };
    for (const auto& [name, value] : cases) EXPECT_EQ(RoundTrip(value), value) << name;
}

TEST(WireProtocol, DoublesKeepTheirBits) {
    // NaN never equals itself and -0.0 equals 0.0, so Variant equality would hide changes. The
    // test compares the raw 64-bit patterns instead.
    for (double value : {std::nan(""), -0.0, std::numeric_limits<double>::infinity()}) {
        const Variant back = RoundTrip(value);
        EXPECT_EQ(back.Type(), rtl::varDouble);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back.AsDouble()), std::bit_cast<std::uint64_t>(value));
    }
}

TEST(WireProtocol, EveryMessageKindRoundTrips) {
    const Request open = DecodeRequest(BodyOf(EncodeRequest(Request::Open("ReportCounterS.dmReportCounter"))));
    EXPECT_EQ(open.kind, MessageKind::Open);
    EXPECT_EQ(open.version, kProtocolVersion);
    EXPECT_EQ(open.name, "ReportCounterS.dmReportCounter");

    const std::vector<Variant> args = {"DB01", 7, Variant::ArrayOf({"a", 2})};
    const Request invoke = DecodeRequest(BodyOf(EncodeRequest(Request::Invoke("GetPower", args))));
    EXPECT_EQ(invoke.kind, MessageKind::Invoke);
    EXPECT_EQ(invoke.name, "GetPower");
    EXPECT_EQ(invoke.args, args);

    const Request signIn =
        DecodeRequest(BodyOf(EncodeRequest(Request::Authenticate("SCRAM-SHA-256", {"C1", "D1", "n,,n=u,r=x"}))));
    EXPECT_EQ(signIn.kind, MessageKind::Authenticate);
    EXPECT_EQ(signIn.name, "SCRAM-SHA-256");
    EXPECT_EQ(signIn.args, (std::vector<Variant>{"C1", "D1", "n,,n=u,r=x"}));

    const Request noArgs = DecodeRequest(BodyOf(EncodeRequest(Request::Invoke("SQLType", {}))));
    EXPECT_TRUE(noArgs.args.empty());

    const Request get = DecodeRequest(BodyOf(EncodeRequest(Request::GetProperty("ProductID"))));
    EXPECT_EQ(get.kind, MessageKind::GetProperty);
    EXPECT_EQ(get.name, "ProductID");
    EXPECT_TRUE(get.args.empty());

    const Request set = DecodeRequest(BodyOf(EncodeRequest(Request::SetProperty("BaseLimited", "x"))));
    EXPECT_EQ(set.kind, MessageKind::SetProperty);
    EXPECT_EQ(set.args, std::vector<Variant>{"x"});

    const Reply answer =
        DecodeReply(BodyOf(EncodeReply(Reply::Answer("123", {{1, "out"}, {4, Variant::ArrayOf({1})}}))));
    EXPECT_FALSE(answer.IsFault());
    EXPECT_EQ(answer.result, Variant("123"));
    EXPECT_EQ(answer.changedArgs, (std::vector<ChangedArg>{{1, "out"}, {4, Variant::ArrayOf({1})}}));

    const Reply fault = DecodeReply(BodyOf(EncodeReply(Reply::Fault("Table ADMMB is missing"))));
    EXPECT_TRUE(fault.IsFault());
    EXPECT_EQ(fault.error, "Table ADMMB is missing");
}

TEST(WireProtocol, OnlyChangedArgumentsComeBack) {
    const std::vector<Variant> before = {"same", 1, Variant::ArrayOf({1, 2}), Variant()};
    std::vector<Variant> after = before;
    // An ANSI "1" in place of the integer 1 counts as a change, so a change of type is sent even
    // when the text matches. Index 0 is unchanged and is left out.
    after[1] = Variant::Ansi("1");  // the same text, another type
    after[2][1] = 3;
    after[3] = Filled({{1, 2}, {0, 1}});

    const std::vector<ChangedArg> changed = ChangedArguments(before, after);
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(changed[0].index, 1u);
    EXPECT_EQ(changed[1].index, 2u);
    EXPECT_EQ(changed[2].index, 3u);

    std::vector<Variant> callers = before;
    // The changed arguments pass through an encoded reply before being applied. This checks that
    // indices and values survive the wire.
    ApplyChangedArguments(DecodeReply(BodyOf(EncodeReply(Reply::Answer({}, changed)))).changedArgs, callers);
    EXPECT_EQ(callers, after);

    // Index 4 lies outside the four caller arguments, so applying it is a protocol error rather
    // than a silent resize.
    EXPECT_THROW(ApplyChangedArguments({{4, 1}}, callers), EProtocolError);
}

struct BadFrame {
    const char* name;
    std::string body;
    const char* error;
    bool isReply = false;
};

TEST(WireProtocol, MalformedFramesGiveProtocolErrors) {
    // The request holds one argument made of maxDepth + 1 single-element arrays, one inside the
    // next, with the integer 1 at the bottom. That is one level past the limit.
    std::string deep = Body().Invoke(1);
    for (int i = 0; i <= WireLimits{}.maxDepth; ++i) deep += std::string(Body().Array(0x0C, {{0, 0}}));
    deep += std::string(Body().U16(0x0003).U32(1));

    // Notes on some cases: 0xFFFF + 1 cubed is 2^48 elements; the empty third dimension makes the
    // element count 0, yet the spanned size is still refused; 0x6000 is 0x2000 | 0x4000, so 0x4000
    // is read as the element type; and the changed arguments repeat index 1, so indices must
    // strictly ascend.
    const BadFrame cases[] = {
        {"empty body", "", "ends inside the message kind"},
        {"unknown message kind", Body().U8(0x06), "not a request: message kind 0x06"},
        {"reply where a request belongs", Body().U8(0x81).U16(0), "not a request"},
        {"text longer than the frame", Body().U8(0x03).U32(1000).U8('a'), "ends inside the property name"},
        {"unknown value type", Body().Invoke(1).U16(0x00FF), "unknown value type 0x00FF"},
        {"automation object", Body().Invoke(1).U16(0x0009), "automation object"},
        {"boolean neither 0 nor 1", Body().Invoke(1).U16(0x000B).U8(2), "boolean value 2"},
        {"truncated double", Body().Invoke(1).U16(0x0005).U32(0), "ends inside a double"},
        {"argument count beyond the bytes", Body().Invoke(0xFFFFFFFF).U16(0), "cannot fit"},
        {"missing argument", Body().Invoke(2).U16(0).U16(0x0003), "ends inside an integer"},
        {"array of absurd size", Body().Invoke(1).Array(0x0C, {{0, 0x7FFFFFFE}}), "more elements"},
        {"array whose size overflows", Body().Invoke(1).Array(0x0C, {{0, 0xFFFF}, {0, 0xFFFF}, {0, 0xFFFF}}),
         "spanning more than"},
        {"empty array spanning too much",
         Body().Invoke(1).Array(0x0C, {{0, 0x7FFFFFFE}, {0, 0x7FFFFFFE}, {0, -1}}), "spanning more than"},
        {"array without dimensions", Body().Invoke(1).Array(0x0C, {}), "an array with 0 dimensions"},
        {"array of 65 dimensions", Body().Invoke(1).Array(0x0C, std::vector<std::pair<int, int>>(65, {0, 0})),
         "an array with 65 dimensions"},
        {"reversed bounds", Body().Invoke(1).Array(0x0C, {{5, 2}}), "array bounds [5..2]"},
        {"bounds of more than 2^31 elements", Body().Invoke(1).Array(0x0C, {{INT_MIN, INT_MAX}}), "array bounds"},
        {"unknown element type", Body().Invoke(1).Array(0x00FF, {{0, 0}}).U16(0), "unknown array element type 0x00FF"},
        {"by-reference flag", Body().Invoke(1).U16(0x6000).U8(1), "unknown array element type 0x4000"},
        {"arrays nested too deep", deep, "nested deeper than 32 levels"},
        {"bytes after the message", Body().U8(0x03).Text("X").U8(0), "1 bytes left over"},
        {"property set without a value", Body().U8(0x04).Text("X"), "ends inside a value's type"},
        {"unknown reply kind", Body().U8(0x02), "not a reply: message kind 0x02", true},
        {"changed arguments out of order", Body().U8(0x81).U16(0).U32(2).U32(1).U16(0).U32(1).U16(0), "out of order",
         true},
        {"changed argument count beyond the bytes", Body().U8(0x81).U16(0).U32(1000), "cannot fit", true},
        {"fault text cut short", Body().U8(0x82).U32(10).Text("x"), "ends inside the error text", true},
    };
    // A case fails if it decodes. It also fails if it throws anything other than EProtocolError,
    // because that exception escapes the catch.
    for (const BadFrame& bad : cases) {
        try {
            if (bad.isReply) DecodeReply(bad.body);
            else DecodeRequest(bad.body);
            ADD_FAILURE() << bad.name << ": decoded";
        } catch (const EProtocolError& e) {
            EXPECT_NE(e.Message().find(bad.error), std::string::npos) << bad.name << ": " << e.Message();
            EXPECT_EQ(e.Message().rfind("Malformed frame: ", 0), 0u) << bad.name;
        }
    }
}

TEST(WireProtocol, EveryCutOfAFrameIsMalformed) {
    const Variant rich = Variant::ArrayOf({"text", Variant::Ansi("ansi"), 2.5, Filled({{1, 2}, {0, 1}}),
                                           Variant(rtl::TDateTime(1.5)), true, Variant::Null()});
    const std::string request = BodyOf(EncodeRequest(Request::Invoke("Request1", {rich, "PC01"})));
    const std::string reply = BodyOf(EncodeReply(Reply::Answer("42", {{0, rich}})));
    // Every strict prefix of a valid body, from zero bytes up to one byte short, must be rejected.
    // A decoder that stops early on a short read would let one of these through.
    for (std::size_t length = 0; length < request.size(); ++length)
        EXPECT_THROW(DecodeRequest(request.substr(0, length)), EProtocolError) << length;
    for (std::size_t length = 0; length < reply.size(); ++length)
        EXPECT_THROW(DecodeReply(reply.substr(0, length)), EProtocolError) << length;
}

TEST(WireProtocol, FrameHeadersAreCheckedAgainstTheLimit) {
    WireLimits limits;
    limits.maxFrameSize = 1000;
    // The limit is inclusive: a frame of exactly 1000 bytes passes and 1001 fails. Zero-length
    // frames and 3-byte headers fail as well.
    EXPECT_EQ(DecodeFrameHeader(std::string(Body().U32(1000)), limits), 1000u);
    const struct {
        std::string header;
        const char* error;
    } cases[] = {
        {Body().U32(0), "an empty frame"},
        {Body().U32(1001), "A frame of 1001 bytes exceeds the limit of 1000 bytes"},
        {Body().U32(0xFFFFFFFF), "exceeds the limit"},
        {std::string(3, '\x10'), "A frame header has 4 bytes, not 3"},
    };
    for (const auto& [header, error] : cases) {
        try {
            DecodeFrameHeader(header, limits);
            ADD_FAILURE() << error;
        } catch (const EProtocolError& e) {
            EXPECT_NE(e.Message().find(error), std::string::npos) << e.Message();
        }
    }
}

TEST(WireProtocol, AFrameHoldsABoundedNumberOfValues) {
    WireLimits limits;
    limits.maxValues = 10;
    // The array counts as one value besides its elements. With ten elements that comes to 11
    // values, one over maxValues.
    const std::string nine = BodyOf(EncodeRequest(Request::Invoke("M", {Filled({{1, 9}})})));  // the array and 9
    EXPECT_EQ(DecodeRequest(nine, limits).args[0].Length(), 9);
    const std::string ten = BodyOf(EncodeRequest(Request::Invoke("M", {Filled({{1, 10}})})));
    EXPECT_THROW(DecodeRequest(ten, limits), EProtocolError);
}

// The body of a call whose one argument is an array of `count` copies of the value.
std::string ArrayCall(int count, const Variant& element) {
    Variant array = Variant::CreateArray({{0, count - 1}});
    for (Variant& cell : array.Elements()) cell = element;
    return BodyOf(EncodeRequest(Request::Invoke("M", {array})));
}

// The decoder reports memory through the callback. The sum must exceed the body size, because
// elements take more memory than their encoding, and must stay within DecodedMemoryAllowance.
TEST(WireProtocol, DecodedValuesTakeAtMostAMultipleOfTheFramesSize) {
    const WireLimits limits;
    const struct {
        const char* name;
        std::string body;
        bool decodes;
    } cases[] = {
        {"10,000 short texts", ArrayCall(10000, "DEMO"), true},
        {"10,000 texts past the inline length", ArrayCall(10000, std::string(40, 'x')), true},
        {"10,000 empty values, under the minimum", ArrayCall(10000, Variant()), true},
        {"200,000 integers", ArrayCall(200000, 7), true},
        {"200,000 empty values", ArrayCall(200000, Variant()), false},
        {"200,000 nulls", ArrayCall(200000, Variant::Null()), false},
    };
    for (const auto& [name, body, decodes] : cases) {
        std::size_t charged = 0;
        const auto decode = [&] { DecodeRequest(body, limits, [&](std::size_t bytes) { charged += bytes; }); };
        // Empty values and nulls encode in very few bytes each, so 200,000 of them cost more
        // memory than the frame's size allows. Decoding them must throw EFrameRefused.
        if (!decodes) {
            EXPECT_THROW(decode(), EFrameRefused) << name;
            continue;
        }
        EXPECT_NO_THROW(decode()) << name;
        EXPECT_GT(charged, body.size()) << name << ": the elements' memory is charged";
        EXPECT_LE(charged, DecodedMemoryAllowance(body.size(), limits)) << name;
    }
}

TEST(WireProtocol, TheChargeCanRefuseADecode) {
    const std::string body = ArrayCall(10000, "DEMO");
    // A callback that throws aborts the decode, and its exception reaches the caller unchanged.
    // This holds for both requests and replies.
    const auto refuse = [](std::size_t) { throw EFrameRefused("no memory to spare"); };
    try {
        DecodeRequest(body, {}, refuse);
        ADD_FAILURE() << "decoded";
    } catch (const EFrameRefused& e) {
        EXPECT_EQ(e.Message(), "no memory to spare");
    }
    const std::string reply = BodyOf(EncodeReply(Reply::Answer(Variant::CreateArray({{1, 10000}}))));
    EXPECT_THROW(DecodeReply(reply, {}, refuse), EFrameRefused);
}

TEST(WireProtocol, WhatCannotBeSentIsRefusedBeforeSending) {
    class Service : public rtl::DispatchObject {
    public:
        Service() : DispatchObject("TService") {}
    };
    // A 100-character argument alone fills the 100-byte limit, so the whole frame exceeds it.
    WireLimits small;
    small.maxFrameSize = 100;
    const Variant object(std::make_shared<Service>());

    const struct {
        const char* name;
        std::function<void()> send;
        const char* error;
    } cases[] = {
        {"object argument", [&] { EncodeRequest(Request::Invoke("M", {object})); }, "(TService) cannot cross"},
        {"object inside an array", [&] { EncodeReply(Reply::Answer(Variant::ArrayOf({1, object}))); }, "cannot cross"},
        {"request over the limit", [&] { EncodeRequest(Request::Invoke("M", {std::string(100, 'x')}), small); },
         "exceeds the frame size limit of 100 bytes"},
        {"answer over the limit", [&] { EncodeReply(Reply::Answer(Filled({{1, 50}})), small); }, "exceeds"},
        {"arrays nested too deep", [&] { EncodeRequest(Request::Invoke("M", {Nested(33)})); }, "deeper than 32"},
    };
    // Each case must throw ESendError from the encoder itself, so nothing reaches a socket.
    for (const auto& [name, send, error] : cases) {
        try {
            send();
            ADD_FAILURE() << name << ": sent";
        } catch (const ESendError& e) {
            EXPECT_NE(e.Message().find(error), std::string::npos) << name << ": " << e.Message();
        }
    }
}

}  // namespace
