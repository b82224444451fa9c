// Feeds arbitrary text to the receivers of the completion notice: as the
// receivers XML a request carries into the receivers dialog, and as the
// portal's answer listing its users. Receivers written back from the dialog
// must read back to the same text, so that saving them again loses nothing.
#include "notify/VxNotify.h"

#include "platform/vcl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/UIDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        vcl::TOwnedPtr<TfrmNotify> dialog(vcl::CreateForm<TfrmNotify>(nullptr, "", ""));
        dialog->LoadReceivers(text);
        const std::string written = dialog->ReceiversToXml();
        dialog->LoadReceivers(written);
        if (dialog->ReceiversToXml() != written) __builtin_trap();
    }
    PortalUsersOf(text);
    vcl::Application->ProcessMessages();
    vcl::HeadlessDriver().Reset();
    return 0;
}
