/*
 * Converts Qt key codes to the model's virtual keys and back, and Qt modifier and button flags to
 * the model's shift state and back. Letters, digits and space keep their codes, and F1–F12 shift
 * by a fixed offset. Control and Alt are handled separately, and the remaining keys come from the
 * KeyPairs table, searched linearly.
 */
#include "platform/vcl-qt/QtKeys.h"

#include <array>
#include <utility>

namespace vcl::qt {

namespace {

// Keys whose codes differ between Qt and the model; letters, digits and
// space share theirs, function keys run in parallel.
constexpr std::array<std::pair<int, WORD>, 17> KeyPairs{{
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},       {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},  {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT}, {Qt::Key_End, VK_END},
    {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},     {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},     {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},   {Qt::Key_Shift, VK_SHIFT},
}};

}  // namespace

WORD VirtualKey(int qtKey) {
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
        qtKey == Qt::Key_Space)
        return static_cast<WORD>(qtKey);
    // Function keys map by offset: Qt::Key_F5 is 4 past Key_F1, so it becomes VK_F1 + 4. Keys past
    // F12 are not mapped here.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<WORD>(VK_F1 + (qtKey - Qt::Key_F1));
    if (qtKey == Qt::Key_Control) return VK_CONTROL;
    if (qtKey == Qt::Key_Alt) return VK_MENU;
    for (const auto& [qt, vk] : KeyPairs)
        if (qt == qtKey) return vk;
    return 0;
}

int QtKey(WORD key) {
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9') || key == VK_SPACE) return key;
    if (key >= VK_F1 && key <= VK_F12) return Qt::Key_F1 + (key - VK_F1);
    if (key == VK_CONTROL) return Qt::Key_Control;
    if (key == VK_MENU) return Qt::Key_Alt;
    // The reverse lookup takes the first match, so VK_TAB gives Qt::Key_Tab rather than
    // Key_Backtab, and VK_RETURN gives Key_Return rather than Key_Enter.
    for (const auto& [qt, vk] : KeyPairs)
        if (vk == key) return qt;
    return 0;
}

TShiftState ShiftState(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier) shift.Include(ssShift);
    if (modifiers & Qt::ControlModifier) shift.Include(ssCtrl);
    if (modifiers & Qt::AltModifier) shift.Include(ssAlt);
    if (buttons & Qt::LeftButton) shift.Include(ssLeft);
    if (buttons & Qt::RightButton) shift.Include(ssRight);
    if (buttons & Qt::MiddleButton) shift.Include(ssMiddle);
    return shift;
}

// Only the keyboard modifiers go back; mouse buttons in the shift state are dropped.
Qt::KeyboardModifiers Modifiers(TShiftState shift) {
    Qt::KeyboardModifiers modifiers;
    if (shift.Contains(ssShift)) modifiers |= Qt::ShiftModifier;
    if (shift.Contains(ssCtrl)) modifiers |= Qt::ControlModifier;
    if (shift.Contains(ssAlt)) modifiers |= Qt::AltModifier;
    return modifiers;
}

}  // namespace vcl::qt
