// Feeds arbitrary bytes to the XML loaders. Beyond crashes and sanitizer
// findings it checks that what a loaded document writes loads again to the
// same text, so that nothing read is lost or made unreadable on the way out.

#include "platform/xml/XmlDocument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckRoundTrip(const xml::XmlDocument& doc) {
    const std::string text = doc.Xml();
    xml::XmlDocument again;
    if (!again.LoadXml(text) || again.Xml() != text) std::abort();
}

void Explore(const xml::XmlDocument& doc) {
    for (const xml::XmlNode& node : doc.SelectNodes("//*")) {
        node.Text();
        node.Attributes();
    }
    doc.SelectNodes("//@*");
}

void Exercise(xml::XmlDocument& doc, bool loaded) {
    if (loaded == doc.ParseError().Failed()) std::abort();
    if (!loaded) {
        if (!doc.DocumentElement().IsNull()) std::abort();
        return;
    }
    CheckRoundTrip(doc);
    Explore(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    xml::XmlDocument text;
    Exercise(text, text.LoadXml(input));
    xml::XmlDocument bytes;
    Exercise(bytes, bytes.LoadBytes(input));
    return 0;
}
