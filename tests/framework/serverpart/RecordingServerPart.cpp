// A server part for the tests of the in-process run. Each run appends one
// line to the file named by VX_TEST_SERVERPART_RECORD: the library's own file
// name, a tab, and the argument array written as [a|b|...] (nested arrays
// alike, "-" for an empty value). With VX_TEST_SERVERPART_FAIL set the run
// fails with that text; the controller's message tells how the run ended.

#include "module/SvrController.h"
#include "platform/os/DynLib.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string Describe(const rtl::Variant& value) {
    if (value.IsEmpty()) return "-";
    if (!value.IsArray()) return rtl::VarToStr(value);
    std::string text = "[";
    for (int i = value.LowBound(); i <= value.HighBound(); ++i) {
        if (i > value.LowBound()) text += "|";
        text += Describe(value[i]);
    }
    return text + "]";
}

std::string OwnFileName() {
    return os::GetModuleFileName(os::ModuleOfAddress(reinterpret_cast<const void*>(&Describe)));
}

class TRecordingServerPart : public TSvrController {
public:
    std::string ProgramId() const override { return "TRQB58"; }
    std::string Message() const override { return message_; }
    void Execute(const rtl::Variant& arguments) override {
        if (const char* record = std::getenv("VX_TEST_SERVERPART_RECORD"))
            std::ofstream(record, std::ios::app) << OwnFileName() << '\t' << Describe(arguments) << '\n';
        if (const char* failure = std::getenv("VX_TEST_SERVERPART_FAIL")) {
            message_ = "run stopped";
            throw rtl::Exception(failure);
        }
        message_ = "run " + rtl::VarToStr(arguments[0]) + " done";
    }

private:
    std::string message_;
};

}  // namespace

extern "C" TSvrController* GetSvrController() {
    return new TRecordingServerPart;
}
