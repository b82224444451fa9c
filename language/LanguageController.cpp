#include "language/LanguageController.h"

#include "framework/Edition.h"
#include "platform/os/FileIO.h"
#include "platform/os/Path.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/StrUtils.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/TypInfo.h"
#include "support/LibRTTI.h"

#include <map>
#include <string_view>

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
        const edition::TServerIni ini;
        return {ini.InstallPath, ini.UICodePage};
    }
    const edition::TClientIni ini;
    return {ini.InstallPath, ini.UICodePage};
}

// ---- Package files --------------------------------------------------------------------------

// True when the bytes start with a byte order mark or with an XML
// declaration that names an encoding.
bool NamesItsEncoding(std::string_view bytes) {
    for (std::string_view mark : {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"}) {
        if (bytes.starts_with(mark)) return true;
    }
    if (!bytes.starts_with("<?xml")) return false;
    return bytes.substr(0, bytes.find("?>")).find("encoding") != std::string_view::npos;
}

// Reads a package file into the document; false when it does not parse. A
// byte order mark or the declared encoding decides how its bytes are read; a
// file that names no encoding and is not UTF-8 is read in the system code
// page, as other text files from outside are.
bool ReadPackage(xml::XmlDocument& document, const std::string& fileName) {
    const os::TFileContent content = os::ReadFileContent(fileName);
    if (!content.WasRead()) return document.Load(fileName);  // tells why the file cannot be read
    const std::string& bytes = content.bytes;
    if (NamesItsEncoding(bytes) || rtl::IsValidUtf8(bytes)) return document.LoadBytes(bytes);
    try {
        return document.LoadXml(rtl::FromCodePage(bytes, rtl::SystemCodePage(), true));
    } catch (const rtl::EConvertError& error) {
        throw LanguageControllerError(error.what());
    }
}

// The loaded package; LanguageControllerError with the reason when it does not load.
xml::XmlDocument LoadPackage(const std::string& fileName) {
    xml::XmlDocument document;
    if (!ReadPackage(document, fileName)) throw LanguageControllerError(document.ParseError().Reason);
    return document;
}

// ---- Property paths -------------------------------------------------------------------------

// A path segment split at its first "_": "Items_3" is Items with index 3.
// Without "_", or with anything but a non-negative number after it, the
// index is -1.
struct TSegment {
    std::string name;
    int index = -1;
};

TSegment SplitSegment(const std::string& segment) {
    const std::size_t underscore = segment.find('_');
    if (underscore == std::string::npos) return {segment, -1};
    const int index = rtl::StrToIntDef(segment.substr(underscore + 1), -1);
    return {segment.substr(0, underscore), index < 0 ? -1 : index};
}

// The indexed item a path step names inside `target`: an item of a
// collection, a column or item of a list view, a node of a tree view; for
// other objects the object property of the segment's name. nullptr when
// there is none (an index beyond the count included).
vcl::TObject* IndexedStep(vcl::TObject* target, const TSegment& segment) {
    const bool items = rtl::SameText(segment.name, "Items");
    if (auto* collection = dynamic_cast<vcl::TCollection*>(target)) {
        return segment.index < collection->Count() ? collection->Items(segment.index) : nullptr;
    }
    if (auto* listView = dynamic_cast<vcl::TCustomListView*>(target)) {
        if (items) {
            return segment.index < listView->Items()->Count() ? listView->Items()->Item(segment.index) : nullptr;
        }
        return segment.index < listView->Columns()->Count() ? listView->Columns()->Items(segment.index) : nullptr;
    }
    if (dynamic_cast<vcl::TListItems*>(target)) return target;
    if (auto* treeView = dynamic_cast<vcl::TCustomTreeView*>(target); treeView && items) {
        return segment.index < treeView->Items()->Count() ? treeView->Items()->Item(segment.index) : nullptr;
    }
    return vx::GetObjectProperty(target, segment.name);
}

// Walks the segments before the last one of a dotted path from `target`.
// Returns the object the final segment applies to (nullptr when a step
// finds none) and leaves the final segment in `final`. A segment with an
// index that is not a step into "Items" or "Columns" ends the walk and is
// taken as the final segment itself.
vcl::TObject* WalkPath(vcl::TObject* target, std::string path, std::string& final) {
    for (;;) {
        const std::size_t dot = path.find('.');
        const std::string segment = rtl::Trim(path.substr(0, dot));
        path = dot == std::string::npos ? std::string() : path.substr(dot + 1);
        if (rtl::Trim(path).empty()) {
            final = segment;
            return target;
        }
        if (segment.find('_') == std::string::npos) {
            target = vx::GetObjectProperty(target, segment);
        } else {
            const TSegment split = SplitSegment(segment);
            if (split.index < 0 || !(rtl::SameText(split.name, "Items") || rtl::SameText(split.name, "Columns"))) {
                final = segment;
                return target;
            }
            target = IndexedStep(target, split);
        }
        if (!target) return nullptr;
    }
}

// The highest line a package may set: a list is never grown beyond it, so
// that a mistyped index cannot fill the memory with empty lines.
constexpr int kMaxPackageLine = 9999;

// Sets line `index` of a string list, appending empty lines up to it.
void SetLine(vcl::TStrings& lines, int index, const std::string& value) {
    if (index > kMaxPackageLine) return;
    while (lines.Count() <= index) lines.Add("");
    lines.Put(index, value);
}

// Sets the named property of the object the path led to; list items and
// tree nodes take their caption and text directly.
void AssignFinal(vcl::TObject* target, const TSegment& property, const std::string& value) {
    if (auto* lines = dynamic_cast<vcl::TStrings*>(target)) {
        if (property.index >= 0) SetLine(*lines, property.index, value);
    } else if (auto* item = dynamic_cast<vcl::TListItem*>(target); item && rtl::SameText(property.name, "Caption")) {
        item->SetCaption(value);
    } else if (auto* node = dynamic_cast<vcl::TTreeNode*>(target); node && rtl::SameText(property.name, "Text")) {
        node->SetText(value);
    } else {
        vx::SetPropertyByPath(target, property.name, rtl::Variant(value));
    }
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
        const xml::XmlDocument document = LoadPackage(fileName);
        const xml::XmlNode root = document.DocumentElement();
        if (root.IsNull()) return defaultText;
        const xml::XmlNode found = root.SelectSingleNode(rtl::Format("//%s/@%s", key, "Msg"));
        return found.NodeType() == xml::XmlNodeType::Attribute ? found.Text() : defaultText;
    } catch (const std::exception&) {
        return defaultText;
    }
}

// ---- TComponentRead -------------------------------------------------------------------------

TComponentRead::TComponentRead(vcl::TComponent* component, const xml::XmlNode& element)
    : component_(component), element_(element) {}

void TComponentRead::ReadAttribute(const rtl::Variant& indexOrName) {
    const xml::XmlNodeList attributes = element_.Attributes();
    xml::XmlNode attribute;
    if (indexOrName.IsOrdinal() && indexOrName.Type() != rtl::varBoolean) {
        attribute = attributes.Item(indexOrName.AsInteger());
    } else if (indexOrName.IsString()) {
        attribute = attributes.GetNamedItem(indexOrName.AsString());
    }
    if (attribute.IsNull()) return;
    if (attributeHandler_) attributeHandler_(attribute);
    else ApplyAttribute(attribute);
}

void TComponentRead::ReadAll() {
    const int count = element_.Attributes().Length();
    for (int i = 0; i < count; ++i) ReadAttribute(rtl::Variant(i));
}

void TComponentRead::ApplyAttribute(const xml::XmlNode& attribute) {
    std::string final;
    vcl::TObject* target = WalkPath(component_, attribute.NodeName(), final);
    if (!target) return;
    const TSegment property = SplitSegment(final);
    // "Items_3" on the component itself names line 3 of its item list.
    if (target == component_ && property.index >= 0) target = vx::GetObjectProperty(component_, property.name);
    if (target) AssignFinal(target, property, attribute.Text());
}

void TCustomComboBoxRead::ReadAll() {
    auto* comboBox = static_cast<vcl::TCustomComboBox*>(GetComponent());
    const int selected = comboBox->ItemIndex();
    TComponentRead::ReadAll();
    if (selected < comboBox->Items()->Count()) comboBox->SetItemIndex(selected);
}

std::unique_ptr<ILangRead> TReaderFactory::CreateReader(vcl::TComponent* component, const xml::XmlNode& element) {
    if (dynamic_cast<vcl::TCustomComboBox*>(component)) return std::make_unique<TCustomComboBoxRead>(component, element);
    return std::make_unique<TComponentRead>(component, element);
}

// ---- TLangReader ----------------------------------------------------------------------------

TLangReader::TLangReader(xml::XmlDocument document) : document_(std::move(document)) {}

void TLangReader::ReadComponent(vcl::TComponent* component) {
    const xml::XmlNode root = document_.DocumentElement();
    if (dynamic_cast<vcl::TCustomForm*>(component) && !root.IsNull()) ReadElement(component, root);
    if (!component->Name().empty() && !IsExcluded(component->Name())) {
        const xml::XmlNode element = document_.SelectSingleNode("//" + component->Name());
        if (!element.IsNull()) ReadElement(component, element);
    }
    for (int i = 0; i < component->ComponentCount(); ++i) ReadComponent(component->Components(i));
}

void TLangReader::ReadElement(vcl::TComponent* component, const xml::XmlNode& element) {
    DoBeforeLoadComponent(component, element);
    TReaderFactory::CreateReader(component, element)->ReadAll();
    DoAfterLoadComponent(component, element);
}

bool TLangReader::IsExcluded(const std::string& name) const {
    for (int i = 0; i < excludeControls_.Count(); ++i) {
        if (rtl::SameText(rtl::Trim(excludeControls_.Get(i)), name)) return true;
    }
    return false;
}

void TLangReader::DoBeforeLoadComponent(vcl::TComponent* component, const xml::XmlNode& element) {
    BeforeLoadComponent(component, element);
}

void TLangReader::DoAfterLoadComponent(vcl::TComponent* component, const xml::XmlNode& element) {
    AfterLoadComponent(component, element);
}

// ---- TLanguageController --------------------------------------------------------------------

const vcl::TClassInfo& TLanguageController::StaticClass() {
    static const vcl::TClassInfo info = vcl::TClassInfo::Define<TLanguageController>(
        "TLanguageController", &vcl::TComponent::StaticClass(), [](vcl::TPropertyTable<TLanguageController>& p) {
            p.Property("Active", &TLanguageController::Active, &TLanguageController::SetActive);
            p.Property("AfterClose", &TLanguageController::AfterClose);
            p.Property("AfterOpen", &TLanguageController::AfterOpen);
            p.Property("BeforeClose", &TLanguageController::BeforeClose);
            p.Property("BeforeOpen", &TLanguageController::BeforeOpen);
            p.Property("AfterLoadComponent", &TLanguageController::AfterLoadComponent);
            p.Property("BeforeLoadComponent", &TLanguageController::BeforeLoadComponent);
            p.Property("ExcludeControls", &TLanguageController::ExcludeControls,
                       &TLanguageController::SetExcludeControls);
        });
    return info;
}

TLanguageController::TLanguageController(vcl::TComponent* owner)
    : TComponent(owner), excludeControls_(std::make_unique<vcl::TStringList>()) {
    excludeControls_->OnChange = vcl::TNotifyEvent(this, &TLanguageController::PassExclusionsOn);
}

TLanguageController::~TLanguageController() = default;

bool TLanguageController::Active() const {
    return document_ && !document_->DocumentElement().IsNull();
}

void TLanguageController::SetActive(bool active) {
    if (active == Active()) return;
    if (active) Open();
    else Close();
}

void TLanguageController::Open() {
    DoBeforeOpen();
    Release();
    if (fileName_.empty()) throw LanguageControllerError(rtl::Format("Cannot Find File %s!", fileName_));
    document_ = std::make_unique<xml::XmlDocument>(LoadPackage(fileName_));
    reader_ = std::make_unique<TLangReader>(*document_);
    reader_->ExcludeControls().Assign(excludeControls_.get());
    reader_->BeforeLoadComponent = BeforeLoadComponent;
    reader_->AfterLoadComponent = AfterLoadComponent;
    DoAfterOpen();
}

void TLanguageController::Close() {
    DoBeforeClose();
    Release();
    DoAfterClose();
}

void TLanguageController::Release() {
    reader_.reset();
    document_.reset();
}

void TLanguageController::SetExcludeControls(vcl::TStrings* names) {
    if (names) excludeControls_->Assign(names);
    else excludeControls_->Clear();
}

void TLanguageController::PassExclusionsOn(vcl::TObject*) {
    if (reader_) reader_->ExcludeControls().Assign(excludeControls_.get());
}

TLangReader& TLanguageController::Reader() const {
    if (!Active()) throw LanguageControllerError("No active LanguageController!");
    return *reader_;
}

void TLanguageController::SetFileName(const std::string& fileName) {
    if (fileName == fileName_) return;
    fileName_ = fileName;
    SetActive(false);
}

void TLanguageController::DoAfterClose() { AfterClose(this); }
void TLanguageController::DoAfterOpen() { AfterOpen(this); }
void TLanguageController::DoBeforeClose() { BeforeClose(this); }
void TLanguageController::DoBeforeOpen() { BeforeOpen(this); }

// ---- TVxLangController ----------------------------------------------------------------------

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
