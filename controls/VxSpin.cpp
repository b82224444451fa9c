#include "controls/VxSpin.h"

#include "platform/rtl/StrUtils.h"

const vcl::TClassInfo& TVxSpinEdit::StaticClass() {
    static const vcl::TClassInfo info("TVxSpinEdit", &vcl::TSpinEdit::StaticClass());
    return info;
}

// A sign after the first character takes the last character away; that
// removal is itself a change, so signs go until none stands after the first.
void TVxSpinEdit::Change() {
    const std::string text = Text();
    if (text.find_first_of("+-", 1) != std::string::npos) {
        Buffer().Select(Buffer().Length() - 1, 1);
        Buffer().ReplaceSelection("");
        TextChanged();
        Invalidate();
        return;
    }
    if (!rtl::Trim(text).empty()) TSpinEdit::Change();
}
