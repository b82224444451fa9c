/*
 * Draws model controls onto a QPainter in two passes. The control first paints itself into a
 * TBitmap, which is copied pixel by pixel into a QImage and drawn. Each text run the canvas
 * recorded is then drawn on top in a Qt font taken from TQtFonts.
 */
#include "platform/vcl-qt/QtPaint.h"

namespace vcl::qt {

QColor ToQColor(TColor color) {
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

QImage ToImage(const TBitmap& bitmap) {
    QImage image(bitmap.Width(), bitmap.Height(), QImage::Format_RGB32);
    for (int y = 0; y < bitmap.Height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.Width(); ++x) {
            const TColor pixel = bitmap.Pixel(x, y);
            // qRgb gives an opaque value, matching Format_RGB32, which has no alpha.
            line[x] = qRgb(GetRValue(pixel), GetGValue(pixel), GetBValue(pixel));
        }
    }
    return image;
}

void PaintControl(TControl& control, QPainter& painter, TQtFonts& fonts, int width, int height,
                  bool windowedChildren) {
    TBitmap bitmap(width, height);
    TCanvas& canvas = bitmap.Canvas();
    control.PaintTo(canvas, 0, 0, windowedChildren);
    painter.drawImage(0, 0, ToImage(bitmap));
    for (const TTextRun& run : canvas.TextRuns()) {
        if (run.Clip.IsEmpty()) continue;
        painter.save();
        painter.setClipRect(QRect(run.Clip.Left, run.Clip.Top, run.Clip.Width(), run.Clip.Height()));
        painter.setFont(fonts.Font(run.FontName, run.FontHeight, run.Style));
        painter.setPen(ToQColor(run.Color));
        // Runs are placed by their top edge, while drawText takes a baseline, so the font's ascent
        // is added.
        const int baseline = run.Y + fonts.Metrics(run.FontName, run.FontHeight, run.Style).ascent();
        painter.drawText(run.X, baseline, QString::fromStdString(run.Text));
        painter.restore();
    }
}

}  // namespace vcl::qt
