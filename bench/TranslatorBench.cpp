// The translator library converts every text of a form when a Big5 user
// interface shows it, and every value on its way to and from the server; each
// form loads the library (and with it the conversion tables) once.
#include "suite/libs/Vxlanguage/Vxlanguage.h"

#include "platform/os/DynLib.h"

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace {

std::string SampleText(std::size_t repeat) {
    std::string text;
    for (std::size_t i = 0; i < repeat; ++i) text += "银行存款月结 后台处理 币别 Bank 0123;";
    return text;
}

std::string Convert(const os::TDynamicLibrary& library, const std::string& text) {
    const auto convert = library.Proc<TVxConvertText>("GBtoBIG5");
    std::string answer;
    if (!convert || !convert(text.data(), text.size(), &VxKeepText, &answer))
        throw std::runtime_error("The translator library does not convert");
    return answer;
}

// Texts of captions (one repeat) up to whole memo contents.
void BM_GBtoBIG5(benchmark::State& state) {
    const os::TDynamicLibrary library("Vxlanguage.dll");
    const std::string text = SampleText(static_cast<std::size_t>(state.range(0)));
    Convert(library, text);
    for (auto _ : state) benchmark::DoNotOptimize(Convert(library, text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_GBtoBIG5)->Arg(1)->Arg(64)->Arg(4096);

// What a form pays once: loading the library, opening the tables, unloading.
void BM_LoadConvertUnload(benchmark::State& state) {
    const std::string text = SampleText(1);
    for (auto _ : state) {
        const os::TDynamicLibrary library("Vxlanguage.dll");
        benchmark::DoNotOptimize(Convert(library, text));
    }
}
BENCHMARK(BM_LoadConvertUnload)->Unit(benchmark::kMillisecond);

}  // namespace
