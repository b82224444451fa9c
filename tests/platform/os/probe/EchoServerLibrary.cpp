// An in-process server library: loading it registers the class "VxTest.Echo",
// whose method Echo answers its argument.

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/ComObj.h"

#include <memory>

namespace {

class TVxTestEcho : public rtl::DispatchObject {
public:
    TVxTestEcho() : DispatchObject("TVxTestEcho") {
        DefineMethod("Echo", 1, [](Args& args) { return args[0]; });
    }
};

const rtl::ClassRegistration registration("VxTest.Echo", [] { return std::make_shared<TVxTestEcho>(); });

}  // namespace
