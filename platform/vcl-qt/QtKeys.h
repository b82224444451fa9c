#pragma once
// Qt's keys and modifiers as the model's virtual keys and shift state.

#include "platform/vcl/Controls.h"

#include <QtCore/Qt>

namespace vcl::qt {

// The virtual key of a Qt key; 0 for a key the model has no code for.
WORD VirtualKey(int qtKey);
// The Qt key of a virtual key (the reverse of VirtualKey); 0 when none.
int QtKey(WORD key);
TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton);
Qt::KeyboardModifiers Modifiers(TShiftState shift);

}  // namespace vcl::qt
