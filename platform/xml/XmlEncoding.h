#pragma once
// The bytes of XML files: decoding by byte order mark or declared encoding,
// and encoding for saving.

#include <string>
#include <string_view>

namespace xml::detail {

// The file's bytes as UTF-8 text. A byte order mark (UTF-8, UTF-16) decides
// the encoding, else the encoding the XML declaration names, else UTF-8.
// GB2312 and GBK are read as code page 936, Big5 as code page 950. Throws
// EXmlError for an unknown encoding or bytes that cannot be decoded.
std::string DecodeXmlBytes(std::string_view bytes);

// UTF-8 text as bytes of the declared encoding ("" is UTF-8). Throws EXmlError
// for an unknown encoding or a character the encoding cannot hold.
std::string EncodeXmlText(std::string_view text, std::string_view encoding);

}  // namespace xml::detail
