// A server part for the tests of the job queue's worker process: each run
// appends its sub-request number to the file "runs" in the folder named by
// VX_TEST_SERVERPART_FOLDER, then waits while the file "hold" there exists
// (at most two minutes), so that a test can end the worker in mid-run.

#include "module/SvrController.h"
#include "platform/rtl/Variant.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

class THoldingServerPart : public TSvrController {
public:
    std::string ProgramId() const override { return "TRQB58"; }
    std::string Message() const override { return message_; }
    void Execute(const rtl::Variant& arguments) override {
        const char* folder = std::getenv("VX_TEST_SERVERPART_FOLDER");
        const std::string subRequest = rtl::VarToStr(arguments[5]);
        if (folder) {
            std::ofstream(std::string(folder) + "/runs", std::ios::app) << subRequest << '\n';
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
            while (std::filesystem::exists(std::string(folder) + "/hold") && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        message_ = "run " + subRequest + " done";
    }

private:
    std::string message_;
};

}  // namespace

extern "C" TSvrController* GetSvrController() {
    return new THoldingServerPart;
}
