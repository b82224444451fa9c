#pragma once
// A program module opened for the signed-in user, the one way the shell opens
// one (from a script's session action and from its program list): a session
// object over the installation, the module's controller with the shell's
// notification handler, Initialize with the session array, later the form
// shown and, at the end, freed with the controller's results.
//
//   TProgramSession program(getController, context, events);
//   program.Initialize({user, company, database, hostWindow, extra});
//   program.Show();
//   TProgramResult result = program.Finish();

#include "module/DLLBaseCtrller.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "suite/shell/ShellSession.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

// The module gave no controller.
class EProgramError : public rtl::Exception {
public:
    using Exception::Exception;
};

// What the shell is told while a program runs; each may be unset.
struct TProgramEvents {
    std::function<void(const std::string& type, const std::string& number)> MessageRequested;
    std::function<void(const THelpRequest& request)> HelpRequested;
    std::function<void(int code)> Notified;
};

// The controller's results once its form is freed.
struct TProgramResult {
    int Flag = 0;
    std::string Value;
};

class TProgramSession {
public:
    // Gets the module's controller and hands it the session object and the
    // notification handler; EProgramError when the module gives none.
    TProgramSession(TGetControllerProc getController, TShellContextPtr context, TProgramEvents events);
    // Frees a controller that was not finished.
    ~TProgramSession();
    TProgramSession(const TProgramSession&) = delete;
    TProgramSession& operator=(const TProgramSession&) = delete;

    // Initialize with exactly the elements given; the controller's answer.
    int Initialize(std::vector<rtl::Variant> params);
    // Shows the program's form.
    void Show() { Controller().SetVisible(-1); }
    TDLLBaseController& Controller() { return *controller_; }
    // The program's form; nullptr once it is gone.
    vcl::TCustomForm* Form();

    // Frees the form, reads the controller's results and frees the controller.
    TProgramResult Finish();

private:
    std::shared_ptr<TShellSession> session_;
    std::unique_ptr<TDLLBaseController> controller_;
};

}  // namespace shell
