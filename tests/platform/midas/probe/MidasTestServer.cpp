// A server class library for the application server tests: loading it
// registers "MidasTest.Server", whose methods answer like the application
// server's (SQLType, GetPower) and exercise what a connection must carry:
// every kind of value, by-reference arguments, errors, large answers, an
// object that cannot cross, and calls that wait for another client. WhoAmI
// tells the principal the object was bound to.

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/ComObj.h"
#include "platform/rtl/Principal.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

using rtl::Variant;

// Calls of Block wait here until a Release from any client (or their time-out).
class Gate {
public:
    bool Wait(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        const int generation = generation_;
        ++waiting_;
        const bool released = opened_.wait_for(lock, timeout, [&] { return generation_ != generation; });
        --waiting_;
        return released;
    }
    void Release() {
        std::lock_guard lock(mutex_);
        ++generation_;
        opened_.notify_all();
    }
    int Waiting() {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    int generation_ = 0;
    int waiting_ = 0;
};

Gate gate;

class TMidasTestServer : public rtl::DispatchObject, public rtl::IPrincipalBound {
public:
    void BindPrincipal(const rtl::TPrincipal& principal) override { principal_ = principal; }

    TMidasTestServer() : DispatchObject("TMidasTestServer") {
        DefineMethod("WhoAmI", 0, [this](Args&) { return Variant(principal_.Describe()); });
        DefineMethod("SQLType", 0, [](Args&) { return Variant(1); });
        DefineMethod("GetPower", 1, [](Args& a) { return Power(a[0]); });
        DefineMethod("Echo", 1, [](Args& a) { return a[0]; });
        DefineMethod("Swap", 2, [](Args& a) {
            std::swap(a[0], a[1]);
            return Variant();
        });
        DefineMethod("Fill", 1, [](Args& a) {
            a[0] = Grid();
            return Variant(true);
        });
        DefineMethod("Fail", 1, [](Args& a) -> Variant { throw rtl::Exception(a[0].AsString()); });
        DefineMethod("NewObject", 0, [](Args&) { return Variant(std::make_shared<TMidasTestServer>()); });
        DefineMethod("Text", 1, [](Args& a) { return Variant(std::string(static_cast<std::size_t>(a[0].AsInteger()), 'x')); });
        DefineMethod("Block", 1, [](Args& a) {
            return Variant(gate.Wait(std::chrono::milliseconds(a[0].AsInteger())) ? "released" : "timed out");
        });
        DefineMethod("Release", 0, [](Args&) {
            gate.Release();
            return Variant();
        });
        DefineProperty("Waiting", [] { return Variant(gate.Waiting()); });
        DefineProperty("Value", [this] { return value_; }, [this](const Variant& v) { value_ = v; });
    }

private:
    // A rights record as the application server gives one: [1] a comma list
    // whose 4th item is a flag string, [4] a text, [5] a counted array.
    static Variant Power(const Variant& request) {
        return Variant::ArrayOf({request[0], "A,B,C,YYYYYYNY", "", "", "DEPT=" + request[1].AsString(),
                                 Variant::ArrayOf({2, "01", "02"})});
    }

    // A two-dimensional array with bounds [1..2, 0..2].
    static Variant Grid() {
        Variant grid = Variant::CreateArray({{1, 2}, {0, 2}});
        for (int row = 1; row <= 2; ++row)
            for (int column = 0; column <= 2; ++column) grid.At({row, column}) = row * 10 + column;
        return grid;
    }

    Variant value_;
    rtl::TPrincipal principal_;
};

const rtl::ClassRegistration registration("MidasTest.Server", [] { return std::make_shared<TMidasTestServer>(); });

}  // namespace
