// Code-page conversion is on the path of every server call (request arrays
// pass through code page 936) and of every form text conversion.
#include "platform/rtl/CodePage.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string SampleText(std::size_t repeat) {
    std::string text;
    for (std::size_t i = 0; i < repeat; ++i) text += "银行账号 Bank account 币别 0123456789;";
    return text;
}

void BM_ToGbk(benchmark::State& state) {
    const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rtl::ToCodePage(text, rtl::CP_GBK));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ToGbk)->Arg(1)->Arg(64)->Arg(4096);

void BM_AnsiRoundTripWestern(benchmark::State& state) {
    const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rtl::AnsiRoundTrip(text, rtl::CP_WESTERN));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_AnsiRoundTripWestern)->Arg(1)->Arg(64);

}  // namespace
