// Feeds arbitrary text to the self-update's reading of the server's file
// description, and the modification stamp read from it to the download
// library's comparison with a local file (an existing one and a missing one).
// A field read from a tagged description never holds its closing tag.
#include "support/VXDownLoadNewFileU.h"
#include "suite/libs/VXDownLoad/VXDownLoad.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fs = std::filesystem;

namespace {

// A local file that exists for the whole run, and a name beside it that does not.
class TLocalFiles {
public:
    TLocalFiles() {
        std::string pattern = (fs::temp_directory_path() / "vxfuzz_description_XXXXXX").string();
        const int handle = ::mkstemp(pattern.data());
        if (handle < 0) __builtin_trap();
        ::close(handle);
        existing_ = pattern;
        missing_ = pattern + ".missing";
    }
    ~TLocalFiles() { ::unlink(existing_.c_str()); }

    const std::string& Existing() const { return existing_; }
    const std::string& Missing() const { return missing_; }

private:
    std::string existing_;
    std::string missing_;
};

const TLocalFiles& LocalFiles() {
    static const TLocalFiles files;
    return files;
}

void CheckField(std::string_view description, const std::string& field, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    if (description.find(open) != std::string_view::npos && field.find(close) != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view description(reinterpret_cast<const char*>(data), size);
    const vx::TFileDescription fields = vx::ParseFileDescription(description);
    CheckField(description, fields.Modify, "Modify");
    CheckField(description, fields.Path, "Path");

    const std::string stamp(fields.Modify.c_str());  // the library takes zero-terminated text
    CompareFileToDown(stamp.c_str(), LocalFiles().Existing().c_str());
    if (CompareFileToDown(stamp.c_str(), LocalFiles().Missing().c_str()) == 0) __builtin_trap();  // missing: replace
    return 0;
}
