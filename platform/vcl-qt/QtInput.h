#pragma once
// What the peers hand between Qt's input and the model: the characters a
// key types, the answers an input method asks an edit for, and the model's
// cursors as Qt cursor shapes.

#include "platform/vcl/StdCtrls.h"

#include <QtCore/QVariant>
#include <QtGui/QFont>
#include <QtGui/QKeyEvent>

#include <string>

namespace vcl::qt {

// The characters a key types, as the model types them: the keyboard layout's
// text for printable characters; for the control characters (Enter, Esc,
// Backspace, Tab) and with Ctrl or Alt held, what the model's key gives.
std::string KeyText(const QKeyEvent& event, WORD key, TShiftState shift);

// The control takes text from an input method: an edit, unless it hides
// what is typed (a password stays out of the input method's reach).
bool TakesInputMethod(const TWinControl& control);
// The answer to an input method's query about an edit, in the edit's client
// coordinates; an invalid QVariant for a query it does not answer.
QVariant EditInputQuery(const TCustomEdit& edit, Qt::InputMethodQuery query, const QFont& font);

// The Qt shape of a model cursor; Qt::ArrowCursor for crDefault.
Qt::CursorShape CursorShape(TCursor cursor);

}  // namespace vcl::qt
