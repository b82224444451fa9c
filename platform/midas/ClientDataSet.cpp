/*
 * Opens a client dataset on a provider's packet. InternalOpen asks RemoteServer's application
 * server for ProviderName's records. ReadPacket checks the [fields, rows] variant and turns it
 * into field definitions and records before the plain client dataset opens on them. Free
 * notifications let Notification clear the remote server pointer.
 */
#include "platform/midas/ClientDataSet.h"

#include "platform/midas/DataPacket.h"

#include <utility>
#include <vector>

namespace midas {
namespace {

// Only a one-dimensional variant array counts as a packet list; scalars and multi-dimensional
// arrays are malformed.
bool IsList(const rtl::Variant& value) {
    return value.IsArray() && value.DimCount() == 1;
}

}  // namespace

const vcl::TClassInfo& TClientDataSet::StaticClass() {
    // Built once on first use; the table makes ProviderName and RemoteServer reachable by name
    // through their getters and setters.
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TClientDataSet>(
        "TClientDataSet", &vcl::TCustomClientDataSet::StaticClass(), [](vcl::TPropertyTable<TClientDataSet>& p) {
            p.Property("ProviderName", &TClientDataSet::ProviderName, &TClientDataSet::SetProviderName);
            p.Property("RemoteServer", &TClientDataSet::RemoteServer, &TClientDataSet::SetRemoteServer);
        });
    return info;
}

TClientDataSet::TClientDataSet(vcl::TComponent* owner) : TCustomClientDataSet(owner) {}

void TClientDataSet::SetRemoteServer(TSocketConnection* connection) {
    if (connection == remoteServer_) return;
    // Moves the free notification from the old connection to the new one, so only the current
    // connection's freeing clears remoteServer_.
    if (remoteServer_) RemoveFreeNotification(remoteServer_);
    remoteServer_ = connection;
    if (remoteServer_) FreeNotification(remoteServer_);
}

void TClientDataSet::InternalOpen() {
    if (!providerName_.empty()) {
        if (!remoteServer_) throw vcl::EDatabaseError("Missing remote server for provider \"" + providerName_ + "\"");
        const rtl::Variant server = remoteServer_->AppServer();
        // The packet is read before the base class opens, so a failed call or malformed packet
        // throws before anything is opened on.
        ReadPacket(server.AsObject()->Call(kGetRecordsMethod, {providerName_}));
    }
    TCustomClientDataSet::InternalOpen();
}

// Takes the packet's fields as the field definitions and its rows as the
// records of the opening; nothing changes when the packet is malformed.
void TClientDataSet::ReadPacket(const rtl::Variant& packet) {
    auto malformed = [this](const std::string& reason) {
        return vcl::EDatabaseError("Provider \"" + providerName_ + "\" sent a malformed data packet: " + reason);
    };
    if (!IsList(packet) || packet.Length() != 2) throw malformed("not an array [fields, rows]");
    // Indexed from LowBound, as variant arrays need not start at zero.
    const rtl::Variant& fields = packet[packet.LowBound()];
    const rtl::Variant& rows = packet[packet.LowBound() + 1];
    if (!IsList(fields) || !IsList(rows)) throw malformed("fields and rows must be arrays");

    vcl::TFieldDefs defs;
    const vcl::TTypeInfo& fieldTypes = vcl::TTypeInfoOf<vcl::TFieldType>::Get();
    for (const rtl::Variant& field : fields.Elements()) {
        if (!IsList(field) || field.Length() != 3) throw malformed("a field is not [name, type, size]");
        const std::string name = rtl::VarToStr(field[field.LowBound()]);
        const std::string typeName = rtl::VarToStr(field[field.LowBound() + 1]);
        // EnumValue is negative for a name that is no vcl::TFieldType member; a field ["Id",
        // "ftInteger", 0] adds Id as ftInteger of size 0.
        const int type = fieldTypes.EnumValue(typeName);
        if (name.empty() || defs.IndexOf(name) >= 0) throw malformed("field names must be unique and not empty");
        if (type < 0) throw malformed("unknown field type \"" + typeName + "\"");
        const rtl::Variant& size = field[field.LowBound() + 2];
        if (!size.IsNumeric() || size.AsInteger() < 0) throw malformed("a field size is not a number from 0");
        defs.Add(name, static_cast<vcl::TFieldType>(type), size.AsInteger());
    }
    std::vector<Record> records;
    for (const rtl::Variant& row : rows.Elements()) {
        if (!IsList(row) || row.Length() != defs.Count()) throw malformed("a row does not hold one value per field");
        records.emplace_back(row.Elements().begin(), row.Elements().end());
    }
    // Committed only after every field and row passed, so a malformed packet throws with the
    // previous definitions and records untouched.
    FieldDefs() = std::move(defs);
    SetPacket(std::move(records));
}

void TClientDataSet::Notification(vcl::TComponent* component, vcl::TOperation operation) {
    // Dropping the pointer before the connection is gone makes a later opening report the missing
    // remote server instead of using a freed object.
    if (operation == vcl::opRemove && component == remoteServer_) remoteServer_ = nullptr;
    TCustomClientDataSet::Notification(component, operation);
}

}  // namespace midas
