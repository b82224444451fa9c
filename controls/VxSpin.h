#pragma once
// TVxSpinEdit: a spin edit that keeps a sign only in front. A "+" or "-"
// after the first character removes the last character (repeatedly), and
// OnChange is raised only while the text holds more than blanks.

#include "platform/vcl/Spin.h"

class TVxSpinEdit : public vcl::TSpinEdit {
public:
    using TSpinEdit::TSpinEdit;

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }

protected:
    void Change() override;
};
