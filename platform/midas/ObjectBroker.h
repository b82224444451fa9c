#pragma once
// A simple object broker: a list of application servers that a socket
// connection tries in order instead of its own address and port.

#include "platform/vcl/Classes.h"

#include <string>
#include <vector>

namespace midas {

struct TServerItem {
    std::string ComputerName;  // host name or address
    int Port = 0;              // 0: the connection's own port
    bool Enabled = true;
    bool HasFailed = false;    // set when it could not be reached; skipped until cleared
};

class TSimpleObjectBroker : public vcl::TComponent {
public:
    explicit TSimpleObjectBroker(vcl::TComponent* owner) : TComponent(owner) {}

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    std::vector<TServerItem>& Servers() { return servers_; }
    const std::vector<TServerItem>& Servers() const { return servers_; }
    void AddServer(std::string computerName, int port = 0);

    // Indexes of the servers worth trying, in list order: enabled and not failed.
    std::vector<int> Candidates() const;
    void SetFailed(int index);
    // Makes every server a candidate again.
    void ClearFailures();

private:
    std::vector<TServerItem> servers_;
};

}  // namespace midas
