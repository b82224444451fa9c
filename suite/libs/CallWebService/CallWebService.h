#pragma once
// The web-service library of the suite: one export, "CallWebServiceFx", that
// posts a request to a web service and writes the answer into a file. The
// module loads the library at run time and calls the export through this
// declaration.

extern "C" {

// Posts `request` (UTF-8) over HTTP to `address`, naming `method` in the
// SOAPAction header, and writes the answer's body into the file `answerFile`
// as UTF-8 (decoded by the charset the answer declares). Returns null when the
// service answered with success; otherwise the text of the failure, valid
// until the next call on the same thread. An answer with an error status still
// has its body written into the file; a service that cannot be reached leaves
// no file.
using TCallWebServiceFx = const char* (*)(const char* address, const char* method, const char* request,
                                          const char* answerFile);

const char* CallWebServiceFx(const char* address, const char* method, const char* request, const char* answerFile);

}
