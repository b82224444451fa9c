#pragma once
// Providers: how a server object hands the records of a named provider to the
// client data sets of its clients (ClientDataSet.h).
//
// The server object offers the method
//   AS_GetRecords(provider name) -> data packet
// whose packet is a variant array [fields, rows]:
//   fields  [[name, field type, size], ...]  the field type by its name in
//                                            vcl::TFieldType ("ftString",
//                                            "ftInteger", "ftMemo", ...)
//   rows    [[value, ...], ...]              one value per field, in field order
//
// A server class keeps a TProviderList and defines AS_GetRecords with it:
//   DefineMethod(midas::kGetRecordsMethod, 1, [this](Args& a) { return providers_.GetRecords(a[0]); });
// This header needs the runtime library only, so server libraries use it
// without the component model.

#include "platform/rtl/AutoObject.h"
#include "platform/rtl/StrUtils.h"
#include "platform/rtl/Variant.h"

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace midas {

inline constexpr std::string_view kGetRecordsMethod = "AS_GetRecords";

// One field of a data packet.
struct TPacketField {
    std::string name;
    std::string type = "ftString";
    int size = 0;
};

// The packet of the fields and rows ([[value, ...], ...], as ado::SelectRows
// answers them). A row whose value count differs from the field count raises
// rtl::EOleError.
inline rtl::Variant MakeDataPacket(const std::vector<TPacketField>& fields, const rtl::Variant& rows) {
    std::vector<rtl::Variant> descriptions;
    for (const TPacketField& field : fields) descriptions.push_back(rtl::Variant::ArrayOf({field.name, field.type, field.size}));
    if (!rows.IsArray() || rows.DimCount() != 1) throw rtl::EOleError("The rows of a data packet are an array of rows");
    for (const rtl::Variant& row : rows.Elements()) {
        if (!row.IsArray() || row.Length() != static_cast<int>(fields.size())) {
            throw rtl::EOleError("Every row of a data packet holds one value per field");
        }
    }
    return rtl::Variant::ArrayOf({rtl::Variant::ArrayOf(std::move(descriptions)), rows});
}

// The providers a server object offers, by name (compared without regard to case).
class TProviderList {
public:
    // Answers the provider's data packet.
    using Provider = std::function<rtl::Variant()>;

    // A provider of the same name is replaced.
    void Add(std::string name, Provider provider) {
        for (auto& [known, entry] : providers_) {
            if (rtl::SameText(known, name)) {
                entry = std::move(provider);
                return;
            }
        }
        providers_.emplace_back(std::move(name), std::move(provider));
    }

    // The packet of the named provider; an unknown name raises rtl::EOleError.
    rtl::Variant GetRecords(const rtl::Variant& providerName) const {
        const std::string name = rtl::VarToStr(providerName);
        for (const auto& [known, provider] : providers_) {
            if (rtl::SameText(known, name)) return provider();
        }
        throw rtl::EOleError("Provider \"" + name + "\" not found");
    }

private:
    std::vector<std::pair<std::string, Provider>> providers_;
};

}  // namespace midas
