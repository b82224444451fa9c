// Feeds arbitrary bytes to a client data set as the data packet a provider of
// the application server answers: the bytes are decoded as a reply body, the
// way they come off the wire, and the decoded value is served by an object in
// this process. A packet the data set takes is then read field by field,
// sorted by all its fields and searched by the first record's values. A malformed packet must give a clear
// error and leave the data set closed.
#include "platform/midas/ClientDataSet.h"
#include "platform/midas/DataPacket.h"
#include "platform/midas/WireProtocol.h"
#include "platform/rtl/AutoObject.h"
#include "platform/vcl/Classes.h"
#include "platform/vcl/DB.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kProvider = "pvdFuzz";

// A server object whose one provider answers the packet it was given.
class TPacketServer : public rtl::DispatchObject {
public:
    explicit TPacketServer(rtl::Variant packet) : DispatchObject("PacketServer") {
        providers_.Add(kProvider, [packet] { return packet; });
        DefineMethod(midas::kGetRecordsMethod, 1, [this](Args& a) { return providers_.GetRecords(a[0]); });
    }

private:
    midas::TProviderList providers_;
};

// Every field of every record as a value and as text (a value that does not
// convert to the field's type is an error of its own).
void ReadAll(midas::TClientDataSet& data) {
    for (data.First(); !data.Eof(); data.Next()) {
        for (int i = 0; i < data.FieldCount(); ++i) {
            vcl::TField* field = data.Fields()[i];
            field->Value();
            try {
                field->DisplayText();
            } catch (const rtl::Exception&) {
            }
        }
    }
}

std::string AllFieldNames(const midas::TClientDataSet& data) {
    std::string names;
    for (int i = 0; i < data.FieldCount(); ++i) {
        if (i > 0) names += ';';
        names += data.Fields()[i]->FieldName();
    }
    return names;
}

// Opens on the packet; false (and closed) when the data set refuses it.
bool OpenOn(midas::TClientDataSet& data) {
    try {
        data.Open();
        return true;
    } catch (const rtl::Exception&) {
        if (data.Active()) __builtin_trap();
        return false;
    }
}

void Exercise(midas::TClientDataSet& data) {
    if (!OpenOn(data)) return;
    ReadAll(data);
    if (data.FieldCount() == 0) return;

    // Reopening reads the provider anew, this time sorted by every field.
    const std::string names = AllFieldNames(data);
    data.Close();
    data.SetIndexFieldNames(names);
    try {
        data.Open();
    } catch (const rtl::Exception&) {
        return;  // values of one field that do not compare
    }
    ReadAll(data);
    if (data.IsEmpty()) return;
    data.First();
    std::vector<rtl::Variant> key;
    for (int i = 0; i < data.FieldCount(); ++i) key.push_back(data.Fields()[i]->Value());
    try {
        data.FindKey(key);
    } catch (const rtl::Exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    rtl::Variant packet;
    try {
        packet = midas::DecodeReply(std::string_view(reinterpret_cast<const char*>(bytes), size)).result;
    } catch (const midas::EProtocolError&) {
        return 0;
    }
    vcl::TOwnedPtr<vcl::TComponent> owner(new vcl::TComponent(nullptr));
    auto* connection = new midas::TSocketConnection(owner.get());
    connection->SetAppServer(rtl::Variant(std::static_pointer_cast<rtl::AutoObject>(
        std::make_shared<TPacketServer>(std::move(packet)))));
    auto* data = new midas::TClientDataSet(owner.get());
    data->SetRemoteServer(connection);
    data->SetProviderName(kProvider);
    Exercise(*data);
    return 0;
}
