#pragma once
// Painting the model on a QPainter.

#include "platform/vcl-qt/QtFonts.h"
#include "platform/vcl/Controls.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

namespace vcl::qt {

QImage ToImage(const TBitmap& bitmap);
QColor ToQColor(TColor color);

// Paints the control with its children (without windowedChildren: only its
// graphic ones) into a width x height area at the painter's origin: the model
// draws on a bitmap, then its text runs are drawn in real fonts, each clipped
// where the model clipped it.
void PaintControl(TControl& control, QPainter& painter, TQtFonts& fonts, int width, int height,
                  bool windowedChildren = true);

}  // namespace vcl::qt
