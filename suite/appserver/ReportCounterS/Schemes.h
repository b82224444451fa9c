#pragma once
// The condition-scheme methods of "ReportCounterS.dmReportCounter", over the
// server database's table GENES (one row per scheme name, user and program):
//
//   LoadTable([user, program])          chooses the schemes provider
//                                       "pvdConSave" gives from now on
//   AS_GetRecords("pvdConSave")         the chosen schemes by name: NCONDITION,
//                                       CREATOR, PROGRAMME, CREATE_DATE,
//                                       SCONDITION, VCONDITION (DataPacket.h);
//                                       none before LoadTable
//   InsertConTable([name, user, "YYYYMMDD", program, controls, values, replace])
//                                       saves a scheme; an existing one only
//                                       when replace is true
//   DeleteConTable([name, user, program])
//   ChangeConName([old name, user, program], [new name, user, program])
//                                       renames within the same user and program
//
// The three writing methods answer "" on success and otherwise the message
// code of the reason, which the client shows in its user's language: E;200236
// an unknown scheme, E;200237 a taken name, E;200238 an empty name, E;200239 a
// name longer than 20 bytes of the database code page; nothing is written
// then. Arguments of the wrong shape and database failures raise.

#include "platform/rtl/AutoObject.h"
#include "suite/appserver/ReportCounterS/Caller.h"

#include <string>
#include <vector>

namespace appserver {

// A method for DispatchObject::DefineMethod.
struct TServerMethod {
    std::string name;
    rtl::ArgCount count;
    rtl::DispatchObject::Method method;
    TClaimsOf claims;  // the user its arguments act for
};

// The methods above for one server object; they share that object's choice of LoadTable.
std::vector<TServerMethod> SchemeMethods();

}  // namespace appserver
