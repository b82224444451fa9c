#pragma once
// Language packages: XML files named after a form class with the extension
// ".Lng", one folder per user-interface language below the installation's
// "MultiLanguage" folder. A language controller owns one package at a time;
// its reader walks a form and the components it owns and sets their
// properties from the package. The same files carry message texts by key.
//
// In a package, the root element's attributes apply to the form itself, and
// the first element anywhere in the tree whose tag is a component's name
// applies to that component. Each attribute is one assignment: its name is a
// property path, its value the text to assign:
//   Caption, Hint, Font.Name          plain and dotted paths
//   Items_2, Lines_0                   line 2 (0) of a string list property,
//                                      appending empty lines up to it (at most
//                                      up to line 9999)
//   Columns_1.Caption, Items_4.Caption column and item of a list view
//   Items_7.Text                       node 7 of a tree view (flat order)
//   Panels.Items_0.Text                item 0 of a collection property
// What cannot be resolved or set is ignored.

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"
#include "platform/xml/XmlDocument.h"

#include <functional>
#include <memory>
#include <string>

// Which configuration a component reads: the workstation's or the server's.
enum TDesignType { dtClient, dtServer };
template <> const vcl::TTypeInfo& vcl::TTypeInfoOf<TDesignType>::Get();

// Every failure of a language controller.
class LanguageControllerError : public rtl::Exception {
public:
    using Exception::Exception;
};

// The package folder of the user-interface language of the configuration:
// <InstallPath>MultiLanguage\CHS\ (936), CHT (950) or ENG (437); "" when the
// code page has no language or the folder does not exist.
std::string GetLanguageFolder(TDesignType designType);

// The "Msg" attribute of the first element named after the key in the
// package; the default when the file is missing, does not parse or has no
// such attribute.
std::string GetLangMessage(TDesignType designType, const std::string& packageName, const std::string& key,
                           const std::string& defaultText);

// Told before and after a component is read from a package element.
using TLoadComponentEvent = vcl::TEvent<vcl::TComponent*, xml::XmlNode>;

// ---- Component readers ----------------------------------------------------------------------

// Applies the attributes of one package element to one component.
class ILangRead {
public:
    virtual ~ILangRead() = default;
    virtual vcl::TComponent* GetComponent() const = 0;
    virtual xml::XmlNode GetComponentNode() const = 0;
    virtual void SetComponent(vcl::TComponent* component) = 0;
    virtual void SetComponentNode(const xml::XmlNode& element) = 0;
    // An integer selects the attribute by position, a text by name; any other
    // value, or an attribute the element lacks, nothing.
    virtual void ReadAttribute(const rtl::Variant& indexOrName) = 0;
    // Every attribute in document order.
    virtual void ReadAll() = 0;
};

class TComponentRead : public ILangRead {
public:
    // Applies one attribute instead of ApplyAttribute when set.
    using TAttributeHandler = std::function<void(const xml::XmlNode& attribute)>;

    TComponentRead(vcl::TComponent* component, const xml::XmlNode& element);

    vcl::TComponent* GetComponent() const override { return component_; }
    xml::XmlNode GetComponentNode() const override { return element_; }
    void SetComponent(vcl::TComponent* component) override { component_ = component; }
    void SetComponentNode(const xml::XmlNode& element) override { element_ = element; }
    void ReadAttribute(const rtl::Variant& indexOrName) override;
    void ReadAll() override;

    void SetAttributeHandler(TAttributeHandler handler) { attributeHandler_ = std::move(handler); }

protected:
    // Resolves the attribute's property path from the component and sets
    // what it names to the attribute's text.
    virtual void ApplyAttribute(const xml::XmlNode& attribute);

private:
    vcl::TComponent* component_;
    xml::XmlNode element_;
    TAttributeHandler attributeHandler_;
};

// A combo box keeps its selected item while its items are read.
class TCustomComboBoxRead : public TComponentRead {
public:
    using TComponentRead::TComponentRead;
    void ReadAll() override;
};

class TReaderFactory {
public:
    // The reader that suits the kind of component.
    static std::unique_ptr<ILangRead> CreateReader(vcl::TComponent* component, const xml::XmlNode& element);
};

// Walks a component and everything it owns through a loaded package.
class TLangReader {
public:
    explicit TLangReader(xml::XmlDocument document);
    virtual ~TLangReader() = default;

    // Reads a form from the root element, then the component from the element
    // named after it (unless excluded), then each component it owns in turn.
    virtual void ReadComponent(vcl::TComponent* component);

    // Copies the controller keeps up to date.
    vcl::TStringList& ExcludeControls() { return excludeControls_; }
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;

protected:
    virtual void DoBeforeLoadComponent(vcl::TComponent* component, const xml::XmlNode& element);
    virtual void DoAfterLoadComponent(vcl::TComponent* component, const xml::XmlNode& element);

private:
    void ReadElement(vcl::TComponent* component, const xml::XmlNode& element);
    bool IsExcluded(const std::string& name) const;

    xml::XmlDocument document_;
    vcl::TStringList excludeControls_;
};

// ---- Controllers ----------------------------------------------------------------------------

class TLanguageController : public vcl::TComponent {
public:
    explicit TLanguageController(vcl::TComponent* owner);
    ~TLanguageController() override;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    const std::string& FileName() const { return fileName_; }

    // True while a package with a root element is loaded.
    bool Active() const;
    // Loading raises LanguageControllerError: "Cannot Find File %s!" for an
    // empty file name, the parser's reason for a file that does not load;
    // the controller is inactive then.
    void SetActive(bool active);

    // Component names (trimmed, any case) whose own texts are not read; every
    // change is passed on to the active reader at once.
    vcl::TStrings* ExcludeControls() const { return excludeControls_.get(); }
    void SetExcludeControls(vcl::TStrings* names);

    // The active reader; LanguageControllerError "No active
    // LanguageController!" when no package is loaded.
    TLangReader& Reader() const;

    // The reader takes the load events as they are when the package is opened.
    TLoadComponentEvent BeforeLoadComponent;
    TLoadComponentEvent AfterLoadComponent;
    vcl::TNotifyEvent BeforeOpen;
    vcl::TNotifyEvent AfterOpen;
    vcl::TNotifyEvent BeforeClose;
    vcl::TNotifyEvent AfterClose;

protected:
    void SetFileName(const std::string& fileName);

    virtual void DoAfterClose();
    virtual void DoAfterOpen();
    virtual void DoBeforeClose();
    virtual void DoBeforeOpen();

private:
    void Open();
    void Close();
    void Release();
    void PassExclusionsOn(vcl::TObject*);

    std::string fileName_;
    std::unique_ptr<xml::XmlDocument> document_;
    std::unique_ptr<vcl::TStringList> excludeControls_;
    std::unique_ptr<TLangReader> reader_;
};

// The controller the forms own: its package name is a form class name, and
// the package file lies in the language folder of its design type.
class TVxLangController : public TLanguageController {
public:
    explicit TVxLangController(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

    TDesignType DesignType() const { return designType_; }
    void SetDesignType(TDesignType designType) { designType_ = designType; }

    const std::string& LangPackageName() const { return langPackageName_; }
    // A new name takes the file of that package; a change of file deactivates.
    void SetLangPackageName(const std::string& name);

private:
    TDesignType designType_ = dtClient;
    std::string langPackageName_;
};
