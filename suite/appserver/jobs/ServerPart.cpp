/*
 * Runs a program's server part: finds the library named after the program id in the configured
 * work folders, loads it, asks its exported factory for a controller and calls Execute with an
 * array built by ServerPartArguments. Each failure comes back as a TServerPartRun with an error
 * text instead of an exception, keeping whatever message the controller had written.
 */
#include "suite/appserver/jobs/ServerPart.h"

#include "module/SvrController.h"
#include "platform/os/DynLib.h"
#include "suite/appserver/jobs/RequestArray.h"
#include "support/CoravelINI.h"

#include <exception>
#include <memory>

namespace jobs {
namespace {

// The controller, freed through its own library's code.
using TControllerPtr = std::unique_ptr<TSvrController>;

TServerPartRun Failed(std::string error, std::string message = {}) {
    return {false, std::move(error), std::move(message)};
}

// Catches everything so the controller's message is kept even when Execute throws.
TServerPartRun Execute(TSvrController& controller, const rtl::Variant& arguments) {
    try {
        controller.Execute(arguments);
        return {true, "", controller.Message()};
    } catch (const std::exception& e) {
        return Failed(e.what(), controller.Message());
    } catch (...) {
        return Failed("the server part failed without saying why", controller.Message());
    }
}

}  // namespace

std::string TServerPartRun::MessageLog() const {
    // A success shows its message; a failure shows its error, followed on the next line by the
    // controller's message when there is one.
    if (succeeded || message.empty()) return succeeded ? message : error;
    return error + "\n" + message;
}

rtl::Variant ServerPartArguments(const TServerPartCall& call) {
    // Kind B takes a seven-element array; every other kind takes twelve, with fixed values at
    // positions 1, 6, 10 and 11.
    if (call.kind == "B") {
        return rtl::Variant::ArrayOf({call.requestNumber, call.company, call.user, call.values, call.database,
                                      call.subRequest, call.productCode});
    }
    return rtl::Variant::ArrayOf({call.requestNumber, "", call.company, call.user, call.database, call.values, 1,
                                  call.kind, call.subRequest, call.productCode, 1, "936"});
}

std::string FindServerPart(std::string_view programId) {
    // An id that fails the check is never joined into a path. Folders are tried in configured
    // order and the first hit wins.
    if (!IsValidProgramId(programId)) return "";
    for (const std::string& folder : vx::TCoravelIniS().WorkDLLPaths) {
        const std::string file = os::FindLibraryFile(folder + std::string(programId) + "S.DLL");
        if (!file.empty()) return file;
    }
    return "";
}

TServerPartRun RunServerPart(std::string_view programId, const rtl::Variant& arguments) {
    const std::string name = std::string(programId) + "S.DLL";
    const std::string file = FindServerPart(programId);
    if (file.empty()) return Failed("Load Library " + name + " Error! No server folder holds it.");
    os::TDynamicLibrary library(file);
    if (!library.Loaded()) return Failed("Load Library " + name + " Error! " + os::LastLibraryError());
    const auto getController = library.Proc<GetSvrControllerFunction>(kGetSvrControllerName);
    if (!getController) return Failed(name + " does not export " + kGetSvrControllerName);
    try {
        // The controller is freed at the end of this block, before the earlier-declared library is
        // destroyed, so its destructor runs while the library is still loaded; the catch below
        // sees only the factory's exceptions, since Execute catches its own.
        const TControllerPtr controller(getController());
        if (!controller) return Failed(name + " made no server controller");
        return Execute(*controller, arguments);
    } catch (const std::exception& e) {
        return Failed(name + " could not make its server controller: " + e.what());
    }
}

}  // namespace jobs
