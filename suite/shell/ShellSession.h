#pragma once
// The session object the shell hands to a program module's controller: the
// module reaches every shell service through it.
//
//   Com_Counter, Com_Validator, Com_F2Window   the three service objects
//   ProductID                                  the installation's product code
//   GetMessage(type letter, number)            the message text, "%s" for each argument
//   CallHelp([subsystem, help id])             records the help request
//   GetFileList([file name in lower case])     "<Modify>...</Modify><Path>...</Path>"

#include "platform/rtl/AutoObject.h"
#include "suite/shell/ShellInstallation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace shell {

// The session the shell opened: the first three elements of the session array.
struct TSessionInfo {
    std::string UserId;
    std::string CompanyId;
    std::string DatabaseName;
};

// What a session and its services share.
struct TShellContext {
    TShellInstallation Installation;
    TSessionInfo Session;
};
using TShellContextPtr = std::shared_ptr<const TShellContext>;

struct THelpRequest {
    std::string Subsystem;
    std::string HelpId;
};

class TShellSession : public rtl::DispatchObject {
public:
    explicit TShellSession(TShellContextPtr context);

    // Told of every GetMessage call (type letter, number), e.g. for a transcript.
    std::function<void(const std::string& type, const std::string& number)> OnMessageRequested;
    // Told of every help request.
    std::function<void(const THelpRequest& request)> OnHelpRequested;

    // The help requests made so far.
    const std::vector<THelpRequest>& HelpRequests() const { return helpRequests_; }

    // The message text of a type letter and number in the session's language.
    std::string MessageText(const std::string& type, const std::string& number) const;
    // The description of a server package file (see GetFileList).
    std::string DescribeServerFile(const std::string& fileName) const;

private:
    void CallHelp(const rtl::Variant& request);

    TShellContextPtr context_;
    rtl::Variant counter_;
    rtl::Variant validator_;
    rtl::Variant lookup_;
    std::vector<THelpRequest> helpRequests_;
};

}  // namespace shell
