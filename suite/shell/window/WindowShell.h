#pragma once
// The shell on real windows (Qt 6): the process's Qt application, the
// script's input through the window system, and the shell's own window run
// in Qt's event loop. Built only where Qt 6 Widgets is installed.

#include "suite/shell/ScriptInput.h"

#include <functional>
#include <memory>

namespace shell::window {

// The process's Qt application; made before any form, gone after the last.
class TWindowSystem {
public:
    TWindowSystem(int& argc, char** argv);
    ~TWindowSystem();
    TWindowSystem(const TWindowSystem&) = delete;
    TWindowSystem& operator=(const TWindowSystem&) = delete;

private:
    struct TState;
    std::unique_ptr<TState> state_;
};

// A script's input through real windows: a click is a mouse click through the
// form's window at the middle of the control, a key a key click through the
// window, ASCII text typed key by key and any other text committed through
// the input method; focus goes through a posted event. Modal forms run in
// Qt's nested loop and take the queued answers; one that finds none is
// closed with its default answer, as headless, so a script never waits.
// Posted messages wait for the script's wait, as headless.
std::unique_ptr<TScriptInput> MakeWindowInput();

// Installs the real-window driver, makes the form with `make`, shows it and
// runs Qt's event loop until the form is hidden; the form is freed after.
void RunUntilClosed(const std::function<std::unique_ptr<vcl::TCustomForm>()>& make);

}  // namespace shell::window
