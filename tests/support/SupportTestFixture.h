#pragma once
// A test with its own installation: an empty temporary folder that is the
// current folder (so that drive-letter paths such as "C:\App" resolve inside
// it), a registry file of its own (VX_REGISTRY), a temporary folder of its
// own (TMPDIR) and the system code page restored afterwards.

#include "platform/os/Path.h"
#include "platform/os/SysInfo.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/DateTime.h"

#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace supporttest {

using ostest::ScopedEnv;

// The bytes of a file ("" when it is missing).
inline std::string ReadFile(const std::string& path) {
    std::ifstream file(os::NativePath(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// The lines of a text cut at CR LF (a last line without one included).
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// Today as the alert logs stamp their files.
inline std::string TodayStamp() { return rtl::FormatDateTime("yyyymmdd", rtl::Now()); }

class SupportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = os::TempFolder() + "vxsupport_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern + "/";
        std::filesystem::create_directories(folder_ + "tmp");
        registry_.emplace("VX_REGISTRY", folder_ + "registry.reg");
        tmpdir_.emplace("TMPDIR", folder_ + "tmp");
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(folder_);
    }
    void TearDown() override {
        std::filesystem::current_path(previousFolder_);
        rtl::SetSystemCodePage(0);
        tmpdir_.reset();
        registry_.reset();
        std::filesystem::remove_all(folder_);
    }

    // The test's folder, with a trailing "/".
    const std::string& Folder() const { return folder_; }
    // The temporary folder the platform reports during the test, with a trailing "/".
    std::string TempDir() const { return os::TempFolder(); }

    // Writes the bytes to a file below the test's folder (a relative name) or
    // at an absolute name, making its folders; returns the native name.
    std::string WriteFile(const std::string& name, const std::string& bytes) const {
        std::string path = os::NativePath(name.starts_with('/') ? name : folder_ + name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Writes the installation key with the given values (name, text); a
    // backslash in a text is escaped as the registry file wants it.
    void WriteInstallationKey(const std::vector<std::pair<std::string, std::string>>& values) const {
        std::string text = "[HKEY_LOCAL_MACHINE\\Software\\VXR\\Coravel]\n";
        for (const auto& [name, value] : values) {
            std::string escaped;
            for (char c : value) escaped += c == '\\' ? std::string("\\\\") : std::string(1, c);
            text += "\"" + name + "\"=\"" + escaped + "\"\n";
        }
        WriteFile("registry.reg", text);
    }

private:
    std::string folder_;
    std::optional<ScopedEnv> registry_;
    std::optional<ScopedEnv> tmpdir_;
    std::filesystem::path previousFolder_;
};

}  // namespace supporttest
