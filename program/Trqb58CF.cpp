#include "program/Trqb58CF.h"

const vcl::TClassInfo& TfrmTRQB58::StaticClass() {
    static const vcl::TClassInfo info("TfrmTRQB58", &TfrmBaseGene::StaticClass());
    return info;
}

TfrmTRQB58::TfrmTRQB58(vcl::TComponent* owner) : TfrmBaseGene(owner) {
    SetName("frmTRQB58");
}
