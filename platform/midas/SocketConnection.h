#pragma once
// TSocketConnection: a form's connection to the application server over TCP.
//
// Opening connects to Address:Port (or to the first reachable server of the
// ObjectBroker, when one is set), signs in with the process's credentials
// when it has any (Authentication.h), and asks the server to create an
// object of the class ServerName; every later call through AppServer goes to
// that object. AppServer is a late-bound automation object: Invoke, GetProperty and
// SetProperty travel to the server, by-reference arguments come back into the
// caller's arguments, and the error a server method raises comes back as an
// rtl::EOleError with the server's text.
//
// Calls block the calling thread (the forms call from the UI thread) until the
// answer arrives or a time-out passes; a connection and the AppServer objects
// taken from it are used by one thread at a time. The time-outs:
//   ConnectTimeout  connecting and opening the server object, in ms (default 15000)
//   CallTimeout     one call, from sending the request to the whole answer, in ms
//                   (default 600000: server calls may run a whole batch)
// A server that dies gives an error at once (its connection closes); one that
// stops answering gives an error at the time-out. After such an error the
// connection is closed and AppServer objects taken from it raise errors;
// Open (or reading AppServer) connects anew. A connection the server closed
// while it was idle (its IdleTimeout) is opened anew by the next call, with a
// new server object: a form kept open for long keeps working.
//
// A server that is not on the loopback is reached over TLS; its certificate
// must chain to the certificates this workstation trusts (see
// ConfiguredTrustedCertificates in TlsContext.h) and hold the name or address
// connected to.
//
// The connection can also serve an object created in this process
// (SetAppServer), which is how the forms use a local application server.

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"

#include <memory>
#include <string>

namespace midas {

class TSimpleObjectBroker;
class TRemoteSession;

// The application server could not be reached, or stopped answering while the
// connection was being opened.
class ESocketError : public rtl::Exception {
public:
    using Exception::Exception;
};

class TSocketConnection : public vcl::TComponent {
public:
    static constexpr int kDefaultPort = 211;
    static constexpr int kDefaultConnectTimeout = 15000;
    static constexpr int kDefaultCallTimeout = 600000;
    static constexpr int kDefaultMaxFrameSize = 64 << 20;

    explicit TSocketConnection(vcl::TComponent* owner);
    ~TSocketConnection() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    // Where the connection goes. Changing any of them closes the connection.
    const std::string& Address() const { return address_; }
    void SetAddress(const std::string& address);
    int Port() const { return port_; }
    void SetPort(int port);  // 1 to 65535, else rtl::EConvertError
    const std::string& ServerName() const { return serverName_; }
    void SetServerName(const std::string& serverName);
    // None, or a broker whose servers are tried instead of Address and Port;
    // cleared when the broker is freed.
    TSimpleObjectBroker* ObjectBroker() const { return broker_; }
    void SetObjectBroker(TSimpleObjectBroker* broker);

    // Time-outs in milliseconds and the largest frame accepted, all positive
    // (else rtl::EConvertError); they apply from the next Open.
    int ConnectTimeout() const { return connectTimeout_; }
    void SetConnectTimeout(int milliseconds);
    int CallTimeout() const { return callTimeout_; }
    void SetCallTimeout(int milliseconds);
    int MaxFrameSize() const { return maxFrameSize_; }
    void SetMaxFrameSize(int bytes);

    // True while the connection has an application server: a live remote
    // object, or an object handed over with SetAppServer.
    bool Connected() const;
    void SetConnected(bool connected);
    // Connects and opens the server object; nothing when already connected.
    // ESocketError when no server can be reached or it does not answer in
    // time; rtl::EOleError with the server's text when it refuses the object
    // (e.g. an unknown ServerName).
    void Open();
    void Close();

    // The application server object; opens the connection when it is closed.
    rtl::Variant AppServer();
    // Serves the given object (created in this process) instead of a remote
    // one; an empty variant only closes.
    void SetAppServer(const rtl::Variant& server);

protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;
    void BeforeDestruction() override;

private:
    void OpenThroughBroker();
    void OpenAt(const std::string& host, int port);
    void ChangeTarget(std::string& field, const std::string& value);

    std::string address_;
    int port_ = kDefaultPort;
    std::string serverName_;
    TSimpleObjectBroker* broker_ = nullptr;
    int connectTimeout_ = kDefaultConnectTimeout;
    int callTimeout_ = kDefaultCallTimeout;
    int maxFrameSize_ = kDefaultMaxFrameSize;

    std::shared_ptr<TRemoteSession> session_;  // set while connected to a remote server
    rtl::AutoObjectPtr server_;                // the remote object's stand-in, or the object handed over
};

}  // namespace midas
