#pragma once
// TfrmTRQB58: the form of the bank deposit month batch, program TRQB58 of the
// notes-and-funds subsystem ("TRQ", the letters its component name carries).
// This first version is the generic program form under the program's own
// class and name; its options and run machinery come with the later levels.

#include "framework/BaseGene.h"

class TfrmTRQB58 : public TfrmBaseGene {
public:
    explicit TfrmTRQB58(vcl::TComponent* owner);

    static const vcl::TClassInfo& StaticClass();
    const vcl::TClassInfo& ClassType() const override { return StaticClass(); }
};
