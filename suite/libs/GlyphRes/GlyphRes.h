#pragma once
// The glyph library: the numbered button pictures the module's forms ask
// for. A picture holds one or more square frames side by side; numbers run
// from 1 to GetMaxBmpID(), and a number without a picture loads nothing.

#include "platform/vcl/Graphics.h"

#define GLYPHRES_API __attribute__((visibility("default")))

// The highest picture number the library holds.
GLYPHRES_API int GetMaxBmpID();
// Puts picture number `index` into the bitmap (its transparent colour is
// the bottom-left pixel); false, with the bitmap untouched, when the library
// has no picture of that number or no bitmap is given.
GLYPHRES_API bool LoadBmp(vcl::TBitmap* bitmap, int index);
