// Feeds arbitrary text to the T-SQL dialect layer and the connection-string
// parser: both read texts that reach them from configuration and from callers.
#include "platform/ado/ConnectionString.h"
#include "platform/ado/DatabaseError.h"
#include "platform/ado/SqlDialect.h"
#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        ado::TranslateSql(text, "DEMO");
    } catch (const rtl::Exception&) {
        // Untranslatable text is reported as an error, which is fine.
    }
    ado::IsSingleSelect(text);
    try {
        ado::ParseConnectionString(text);
    } catch (const rtl::Exception&) {
    }
    return 0;
}
