/*
 * Turns the model's font descriptions (name, height, style) into Qt fonts and their metrics, built
 * once for each distinct triple and kept in a map for the object's lifetime. The constructor
 * registers face substitutions with Qt, so fonts built afterwards resolve those faces to the two
 * installed ones. Font, Metrics and TextExtent all go through Get, which builds an entry on a
 * cache miss. The references they return stay valid while the TQtFonts lives, because std::map
 * does not move its elements on insert.
 */
#include "platform/vcl-qt/QtFonts.h"

#include <QtCore/QStringList>

#include <algorithm>

namespace vcl::qt {

namespace {

const QString LatinFace = QStringLiteral("DejaVu Sans");
const QString ChineseFace = QStringLiteral("WenQuanYi Zen Hei");

QFont MakeFont(const std::string& name, int height, TFontStyles style) {
    QFont font(QString::fromStdString(name));
    font.setBold(style.Contains(fsBold));
    font.setItalic(style.Contains(fsItalic));
    font.setUnderline(style.Contains(fsUnderline));
    font.setStrikeOut(style.Contains(fsStrikeOut));
    font.setHintingPreference(QFont::PreferFullHinting);
    // A negative height is negated and zero becomes 1, so height -12 gives 12 pixels and height 0
    // gives 1.
    const int pixels = std::max(1, height < 0 ? -height : height);
    font.setPixelSize(pixels);
    if (height > 0) {
        // A cell height: the largest character size whose line fits it.
        for (int size = pixels; size > 1 && QFontMetrics(font).height() > height; --size) font.setPixelSize(size - 1);
    }
    return font;
}

}  // namespace

TQtFonts::TQtFonts() {
    for (const char* face : {"Tahoma", "MS Sans Serif", "Arial", "Microsoft Sans Serif", "Segoe UI"})
        QFont::insertSubstitutions(QString::fromUtf8(face), {LatinFace, ChineseFace});
    for (const char* face : {"宋体", "新宋体", "SimSun", "NSimSun", "新細明體", "細明體", "MingLiU", "PMingLiU", "黑体"})
        QFont::insertSubstitutions(QString::fromUtf8(face), {ChineseFace, LatinFace});
}

const TQtFonts::Entry& TQtFonts::Get(const std::string& name, int height, TFontStyles style) {
    const Key key{name, height, static_cast<int>(style.ToInt())};
    auto it = cache_.find(key);
    if (it == cache_.end()) {
        QFont font = MakeFont(name, height, style);
        // The metrics are computed once, stored beside the font, and reached through emplace's
        // iterator without a second lookup.
        it = cache_.emplace(key, Entry{font, QFontMetrics(font)}).first;
    }
    return it->second;
}

const QFont& TQtFonts::Font(const std::string& name, int height, TFontStyles style) {
    return Get(name, height, style).font;
}

const QFontMetrics& TQtFonts::Metrics(const std::string& name, int height, TFontStyles style) {
    return Get(name, height, style).metrics;
}

TSize TQtFonts::TextExtent(const TFont& font, std::string_view text) {
    const QFontMetrics& metrics = Metrics(font.Name(), font.Height(), font.Style());
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return {metrics.horizontalAdvance(shown), metrics.height()};
}

}  // namespace vcl::qt
