#include "language/LanguageController.h"

#include "platform/os/Path.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/TypInfo.h"
#include "support/CoravelINI.h"
#include "support/LibRTTI.h"
#include "support/LibXml.h"

#include <map>

template <>
const vcl::TTypeInfo& vcl::TTypeInfoOf<TDesignType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TDesignType", {"dtClient", "dtServer"});
    return info;
}

namespace {

// The language folder of each user-interface code page.
const std::map<std::string, std::string> kLanguageOfCodePage{{"936", "CHS"}, {"950", "CHT"}, {"437", "ENG"}};

struct TLanguageSettings {
    std::string InstallPath;
    std::string UICodePage;
};

// Read afresh for every use, as settings are never cached.
TLanguageSettings ReadLanguageSettings(TDesignType designType) {
    if (designType == dtServer) {
        const vx::TCoravelIniS ini;
        return {ini.InstallPath, ini.UICodePage};
    }
    const vx::TCoravelIniC ini;
    return {ini.InstallPath, ini.UICodePage};
}

// The index after the first "_" of a name ("Items_3" gives 3); -1 when there
// is none or it is not a number.
int IndexOfSegment(const std::string& segment) {
    const std::size_t underscore = segment.find('_');
    if (underscore == std::string::npos) return -1;
    return rtl::StrToIntDef(segment.substr(underscore + 1), -1);
}

// Sets line `index` of a string list, appending empty lines up to it.
void SetLine(vcl::TStrings& lines, int index, const std::string& value) {
    while (lines.Count() <= index) lines.Add("");
    lines.Put(index, value);
}

// One attribute of a package element: an indexed line of a string property
// ("Items_2") or a property path ("Caption", "Font.Name"). What cannot be
// set is ignored.
void ApplyAttribute(vcl::TComponent* component, const xml::XmlNode& attribute) {
    const std::string name = rtl::Trim(attribute.NodeName());
    const std::string value = attribute.Text();
    const int index = name.find('.') == std::string::npos ? IndexOfSegment(name) : -1;
    if (index < 0) {
        vx::SetPropertyByPath(component, name, rtl::Variant(value));
        return;
    }
    const std::string propertyName = name.substr(0, name.find('_'));
    if (auto* lines = dynamic_cast<vcl::TStrings*>(vx::GetObjectProperty(component, propertyName)))
        SetLine(*lines, index, value);
}

}  // namespace

std::string GetLanguageFolder(TDesignType designType) {
    const TLanguageSettings settings = ReadLanguageSettings(designType);
    const auto language = kLanguageOfCodePage.find(settings.UICodePage);
    if (language == kLanguageOfCodePage.end()) return {};
    const std::string folder = settings.InstallPath + "MultiLanguage\\" + language->second + "\\";
    return os::DirectoryExists(folder) ? folder : std::string();
}

std::string GetLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                           const std::string& defaultText) {
    const std::string fileName = GetLanguageFolder(designType) + packageName + ".Lng";
    if (!os::FileExists(fileName)) return defaultText;
    try {
        xml::XmlDocument document;
        if (!document.Load(fileName)) return defaultText;
        const xml::XmlNode root = document.DocumentElement();
        if (root.IsNull()) return defaultText;
        const xml::XmlNode found = root.SelectSingleNode(rtl::Format("//%s/@%s", key, "Msg"));
        return found.NodeType() == xml::XmlNodeType::Attribute ? found.Text() : defaultText;
    } catch (const std::exception&) {
        return defaultText;
    }
}

// ---- TLanguageController ---------------------------------------------------------------

const vcl::TClassInfo& TLanguageController::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TLanguageController>(
        "TLanguageController", &vcl::TComponent::StaticClass(), [](vcl::TPropertyTable<TLanguageController>& p) {
            p.Property("Active", &TLanguageController::Active, &TLanguageController::SetActive);
            p.Property("ExcludeControls", &TLanguageController::ExcludeControls,
                       &TLanguageController::SetExcludeControls);
        });
    return info;
}

TLanguageController::TLanguageController(vcl::TComponent* owner)
    : TComponent(owner), excludeControls_(std::make_unique<vcl::TStringList>()) {}

TLanguageController::~TLanguageController() = default;

bool TLanguageController::Active() const {
    return document_ && !document_->DocumentElement().IsNull();
}

void TLanguageController::SetActive(bool active) {
    if (active == Active()) return;
    document_.reset();
    if (!active) return;
    if (fileName_.empty()) throw LanguageControllerError(rtl::Format("Cannot Find File %s!", fileName_));
    auto document = std::make_unique<xml::XmlDocument>();
    if (!document->Load(fileName_)) throw LanguageControllerError(document->ParseError().Reason);
    document_ = std::move(document);
}

void TLanguageController::SetExcludeControls(vcl::TStrings* names) {
    if (names) excludeControls_->Assign(names);
    else excludeControls_->Clear();
}

void TLanguageController::SetFileName(const std::string& fileName) {
    if (fileName == fileName_) return;
    fileName_ = fileName;
    SetActive(false);
}

void TLanguageController::ReadComponent(vcl::TComponent* component) const {
    if (!Active()) throw LanguageControllerError("No active LanguageController!");
    const xml::XmlNode root = document_->DocumentElement();
    if (dynamic_cast<vcl::TCustomForm*>(component)) ReadElement(component, root);
    if (!component->Name().empty() && !IsExcluded(component->Name())) {
        const xml::XmlNode element = root.SelectSingleNode("//" + component->Name());
        if (!element.IsNull()) ReadElement(component, element);
    }
    for (int i = 0; i < component->ComponentCount(); ++i) ReadComponent(component->Components(i));
}

void TLanguageController::ReadElement(vcl::TComponent* component, const xml::XmlNode& element) const {
    for (const xml::XmlNode& attribute : element.Attributes()) ApplyAttribute(component, attribute);
}

bool TLanguageController::IsExcluded(const std::string& name) const {
    for (int i = 0; i < excludeControls_->Count(); ++i) {
        if (rtl::SameText(rtl::Trim(excludeControls_->Get(i)), name)) return true;
    }
    return false;
}

// ---- TVxLangController --------------------------------------------------------------------

const vcl::TClassInfo& TVxLangController::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TVxLangController>(
        "TVxLangController", &TLanguageController::StaticClass(), [](vcl::TPropertyTable<TVxLangController>& p) {
            p.Property("LangPackageName", &TVxLangController::LangPackageName,
                       &TVxLangController::SetLangPackageName);
            p.Property("DesignType", &TVxLangController::DesignType, &TVxLangController::SetDesignType);
        });
    return info;
}

TVxLangController::TVxLangController(vcl::TComponent* owner) : TLanguageController(owner) {}

void TVxLangController::SetLangPackageName(const std::string& name) {
    if (name == langPackageName_) return;
    langPackageName_ = name;
    SetFileName(GetLanguageFolder(designType_) + name + ".Lng");
}
