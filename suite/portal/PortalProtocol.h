#pragma once
// The portal's web-service protocol: the request "PORTAL.getAllUser" that the
// receivers dialog posts, and the answers of the service.
//
// Request (UTF-8, as the module sends it; blanks between elements do not matter):
//   <?xml version="1.0" encoding="UTF-8"?><Request><Access>
//     <Authentication user="DS" password=""/><Connection application="TARVO" source=""/>
//     <Organization name="VXDEMO"/><Locale language="zh_CN"/></Access><RequestContent/></Request>
//
// Answer:
//   <?xml version="1.0" encoding="UTF-8"?><Response><Status code="0" Description="OK"/>
//     <Records><Record><Field name="Id" value="P001"/><Field name="Name" value="..."/></Record>...</Records></Response>
//
// A failure answers <Response><Status code="C" Description="why"/></Response>:
// C is the HTTP status of a refused request, "1" for an organization the
// portal does not serve.

#include "platform/rtl/SysUtils.h"

#include <string>
#include <string_view>
#include <vector>

namespace portal {

// The action of the user list, as the SOAPAction header names it.
inline constexpr std::string_view kUsersAction = "PORTAL.getAllUser";
// The status code of an organization the portal does not serve.
inline constexpr int kUnknownOrganization = 1;

// A request the service cannot answer: the HTTP status and a description.
class EBadRequest : public rtl::Exception {
public:
    EBadRequest(int status, const std::string& description) : Exception(description), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// The languages the portal answers in: the request's Locale.
enum class TPortalLanguage { Simplified, Traditional, English };

struct TUsersRequest {
    std::string user;          // Authentication/@user
    std::string organization;  // Organization/@name
    TPortalLanguage language = TPortalLanguage::Simplified;
};

struct TPortalUser {
    std::string id;
    std::string name;
};

// Parses the body of "PORTAL.getAllUser". Raises EBadRequest (400) for a body
// that is not UTF-8 XML with a Request root, or lacks the organization or a
// known locale ("zh_CN", "zh_TW", "ch_US").
TUsersRequest ParseUsersRequest(std::string_view body);

// The answer listing the users, in the order given.
std::string UsersAnswer(const std::vector<TPortalUser>& users);
// An answer that carries only its status code and description.
std::string StatusAnswer(int code, const std::string& description);

}  // namespace portal
