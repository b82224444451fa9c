#pragma once
// The contract between a program form and its program's server part: the
// library "<program id>S.DLL" exports GetSvrController, which makes one server
// controller. The form runs the server part in its own process through it
// when the application server is the local machine; the job queue of the
// application server runs it the same way.
//
// The slot order is part of the contract: the form calls the fourth slot
// (Execute) and then reads the third (Message), and frees the controller.

#include "platform/rtl/Variant.h"

#include <string>

class TSvrController {
public:
    // 1: freeing the controller (through the library's own code).
    virtual ~TSvrController() = default;
    // 2: the program id the server part serves ("TRQB58").
    virtual std::string ProgramId() const = 0;
    // 3: what the last run has to say, for the form's message log ("" when
    //    nothing); a wide text, kept in UTF-8 like every text in memory.
    virtual std::string Message() const = 0;
    // 4: runs the program with its argument array; a failure raises an
    //    exception whose text says why.
    virtual void Execute(const rtl::Variant& arguments) = 0;
};

// The export of a server-part library: a new controller that the caller frees.
extern "C" {
using GetSvrControllerFunction = TSvrController* (*)();
}
inline constexpr const char* kGetSvrControllerName = "GetSvrController";
