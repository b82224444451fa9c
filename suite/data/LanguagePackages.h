#pragma once
// The language packages of MultiLanguage/, built into the library (the build
// generates their table): one package per form class and language.

#include <span>
#include <string_view>

namespace suite {

struct TLanguagePackage {
    std::string_view language;   // "CHS", "CHT" or "ENG": the folder below MultiLanguage
    std::string_view className;  // the form class; the file is <className>.Lng
    std::string_view text;       // the package file's content
};

std::span<const TLanguagePackage> LanguagePackages();

}  // namespace suite
