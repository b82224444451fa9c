// The translator library: simplified <-> traditional conversion through its
// two exports, called as the module calls them.
#include "suite/libs/Vxlanguage/Vxlanguage.h"

#include "platform/os/DynLib.h"
#include "tests/platform/os/OsTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

class VxlanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Loaded()) << os::LastLibraryError();
        toBig5_ = library_.Proc<TVxConvertText>("GBtoBIG5");
        toGB_ = library_.Proc<TVxConvertText>("BIG5toGB");
        ASSERT_NE(toBig5_, nullptr);
        ASSERT_NE(toGB_, nullptr);
    }

    // The converted text, or "failed: <reason>".
    static std::string Call(TVxConvertText convert, const std::string& text) {
        std::string answer;
        const bool converted = convert(text.data(), text.size(), &VxKeepText, &answer);
        return converted ? answer : "failed: " + answer;
    }
    std::string ToBig5(const std::string& text) const { return Call(toBig5_, text); }
    std::string ToGB(const std::string& text) const { return Call(toGB_, text); }

    os::TDynamicLibrary library_{"Vxlanguage.dll"};
    TVxConvertText toBig5_ = nullptr;
    TVxConvertText toGB_ = nullptr;
};

TEST_F(VxlanguageTest, ConvertsFormTextsBetweenTheScripts) {
    const struct {
        const char* gb;
        const char* big5;
    } cases[] = {
        {"银行存款月结", "銀行存款月結"},
        {"直接处理", "直接處理"},
        {"确实要删除此方案吗？", "確實要刪除此方案嗎？"},
        {"后台执行时间", "後臺執行時間"},
        // One simplified character stands for several traditional ones; the phrase decides.
        {"头发", "頭髮"},
        {"发送通知", "發送通知"},
        {"第1行\r\n第2行", "第1行\r\n第2行"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gb);
        EXPECT_EQ(ToBig5(c.gb), c.big5);
        EXPECT_EQ(ToGB(c.big5), c.gb);
    }
}

TEST_F(VxlanguageTest, CharactersWithoutCounterpartStayAsTheyAre) {
    for (const char* text : {"ABC 123 ,.;", "中文", "かな", "😀", ""}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ToBig5(text), text);
        EXPECT_EQ(ToGB(text), text);
    }
    // The length is the text's: a zero byte inside is kept.
    EXPECT_EQ(ToBig5(std::string("前\0后", 7)), std::string("前\0後", 7));
}

TEST_F(VxlanguageTest, TextThatIsNotUtf8IsRefusedWithTheReason) {
    EXPECT_EQ(ToBig5("银\xff行"), "failed: The text to convert is not valid UTF-8");
    EXPECT_EQ(ToGB(std::string("銀行").substr(0, 4)), "failed: The text to convert is not valid UTF-8");
    // The library goes on converting.
    EXPECT_EQ(ToBig5("银行"), "銀行");
}

TEST_F(VxlanguageTest, ThreadsConvertAtTheSameTime) {
    std::vector<std::string> failures(2);
    std::vector<std::thread> threads;
    const std::string inputs[] = {"银行", "存款"};
    const std::string expected[] = {"銀行", "存款"};
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::string converted = ToBig5(inputs[t]);
                if (converted != expected[t]) failures[t] = converted;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures, std::vector<std::string>(2));
}

// OpenCC looks for a configuration and its dictionaries in the current
// directory first: files of those names where the shell was started must not
// take the place of the installed tables.
class VxlanguageStrayTablesTest : public ostest::TempFolderTest {
protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        for (const char* name : {"s2tw.json", "tw2s.json", "STPhrases.ocd2", "STCharacters.ocd2", "TWVariants.ocd2",
                                 "TWVariantsRev.ocd2", "TWVariantsRevPhrases.ocd2", "TSPhrases.ocd2",
                                 "TSCharacters.ocd2"})
            WriteFile(std::string("stray/") + name, "stray");
        original_ = std::filesystem::current_path();
        std::filesystem::current_path(Folder() + "stray");
    }
    void TearDown() override {
        std::filesystem::current_path(original_);
        TempFolderTest::TearDown();
    }

private:
    std::filesystem::path original_;
};

TEST_F(VxlanguageStrayTablesTest, TablesAreOpenedOnlyFromTheInstalledDataFolder) {
    // A copy of the library under another name is loaded afresh, so it opens its tables now.
    const os::TDynamicLibrary installed("Vxlanguage.dll");
    ASSERT_TRUE(installed.Loaded()) << os::LastLibraryError();
    const std::string copy = Folder() + "fresh/libVxlanguageFresh.so";
    std::filesystem::create_directories(Folder() + "fresh");
    std::filesystem::copy_file(installed.FileName(), copy);
    const os::TDynamicLibrary fresh(copy);
    ASSERT_TRUE(fresh.Loaded()) << os::LastLibraryError();
    const auto call = [&](const char* exportName, const std::string& text) {
        std::string answer;
        const bool converted = fresh.Proc<TVxConvertText>(exportName)(text.data(), text.size(), &VxKeepText, &answer);
        return converted ? answer : "failed: " + answer;
    };
    EXPECT_EQ(call("GBtoBIG5", "银行存款月结"), "銀行存款月結");
    EXPECT_EQ(call("BIG5toGB", "銀行存款月結"), "银行存款月结");
}

}  // namespace
