#pragma once
// The model's fonts as Qt fonts, and text measured with them.

#include "platform/vcl/Graphics.h"

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

namespace vcl::qt {

class TQtFonts {
public:
    // Maps the Windows faces the forms name onto installed ones (DejaVu Sans
    // for Latin text, WenQuanYi Zen Hei for Chinese), so that layouts do not
    // depend on what else a machine has.
    TQtFonts();

    // A negative height is the character height in pixels, a positive one
    // the cell height (matched against the line height).
    const QFont& Font(const std::string& name, int height, TFontStyles style);
    const QFont& Font(const TFont& font) { return Font(font.Name(), font.Height(), font.Style()); }
    const QFontMetrics& Metrics(const std::string& name, int height, TFontStyles style);
    TSize TextExtent(const TFont& font, std::string_view text);

private:
    struct Entry {
        QFont font;
        QFontMetrics metrics;
    };
    using Key = std::tuple<std::string, int, int>;
    const Entry& Get(const std::string& name, int height, TFontStyles style);

    std::map<Key, Entry> cache_;
};

}  // namespace vcl::qt
