#pragma once
// TClientDataSet: an in-memory dataset fed by a named provider of the
// application server (DataPacket.h). Opening asks RemoteServer's application
// server for the records of ProviderName (AS_GetRecords) and keeps a local
// copy: the fields come from the packet, the records stay in the order of
// IndexFieldNames, and Edit, Post and Delete change the local copy only.
// Closing and opening again reads the provider anew.
//
// Without a ProviderName the dataset works as the plain client dataset
// (CreateDataSet, Data).

#include "platform/midas/SocketConnection.h"
#include "platform/vcl/DB.h"

#include <string>

namespace midas {

class TClientDataSet : public vcl::TCustomClientDataSet {
public:
    explicit TClientDataSet(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // Takes effect at the next opening.
    const std::string& ProviderName() const { return providerName_; }
    void SetProviderName(const std::string& name) { providerName_ = name; }
    // The connection whose application server offers the provider; cleared
    // when the connection is freed.
    TSocketConnection* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TSocketConnection* connection);

protected:
    // Reads the provider's packet (vcl::EDatabaseError when there is no
    // remote server or the packet is malformed; the server's error as it
    // comes), then opens on it.
    void InternalOpen() override;
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

private:
    void ReadPacket(const rtl::Variant& packet);

    std::string providerName_;
    TSocketConnection* remoteServer_ = nullptr;
};

}  // namespace midas
