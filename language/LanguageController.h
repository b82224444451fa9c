#pragma once
// Language packages: XML files named after a form class with the extension
// ".Lng", one folder per user-interface language below the installation's
// "MultiLanguage" folder. A language controller owns one package at a time
// and applies it to a form; the same files carry message texts by key.
//
// The package reader applies plain and dotted property paths ("Caption",
// "Font.Name") and indexed lines of string properties ("Items_2",
// "Lines_0") of the form and of every component it owns.

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Classes.h"
#include "platform/xml/XmlDocument.h"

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
    // empty file name, the parser's reason for a file that does not load.
    void SetActive(bool active);

    // Component names (trimmed, any case) whose own texts are not read.
    vcl::TStrings* ExcludeControls() const { return excludeControls_.get(); }
    void SetExcludeControls(vcl::TStrings* names);

    // Applies the loaded package to the component and everything it owns;
    // raises LanguageControllerError "No active LanguageController!" when
    // no package is loaded.
    void ReadComponent(vcl::TComponent* component) const;

protected:
    void SetFileName(const std::string& fileName);

private:
    void ReadElement(vcl::TComponent* component, const xml::XmlNode& element) const;
    bool IsExcluded(const std::string& name) const;

    std::string fileName_;
    std::unique_ptr<xml::XmlDocument> document_;
    std::unique_ptr<vcl::TStringList> excludeControls_;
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
