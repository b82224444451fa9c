#pragma once
// Layout checks of a form shown in a Qt window, measured with the real fonts
// of the Qt driver: no text runs out of the place its control gives it, no
// two visible sibling controls overlap or leave their parent's client area,
// and real Tab presses visit every tab stop in tab order, which follows
// reading order. Each fault is one readable line naming the form, the
// control, its text and the rectangles involved.

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl/Forms.h"

#include <string>
#include <vector>

namespace vcl::qt {

// Controls a form means to overlap, or (with Second empty) a control meant to
// reach outside its parent's client area, or a step of the tab order from
// First to Second meant to go against reading order; with the reason. An
// empty Form applies to every form.
struct TLayoutException {
    std::string Form;
    std::string First;
    std::string Second;
    std::string Reason;
};

class TLayoutCheck {
public:
    // `where` starts every fault line (the form and the language checked).
    TLayoutCheck(TQtDriver& driver, std::string where);

    // Paints the form through the model and reports every text run whose
    // real extent does not lie inside its clip.
    void CheckTexts(TCustomForm& form);
    // Reports visible siblings that intersect and visible controls that leave
    // their parent's client area, the listed exceptions aside.
    void CheckOverlaps(TCustomForm& form, const std::vector<TLayoutException>& exceptions);
    // Reports a step of the tab order that goes against reading order, the
    // listed departures (from First to Second) aside, then presses Tab on the
    // form's window from the first tab stop round to it again, reporting
    // where the focus went elsewhere than the tab order says. A modal window
    // that a Tab press opens is a fault and is cancelled.
    void CheckTabOrder(TCustomForm& form, const std::vector<TLayoutException>& departures);

    const std::vector<std::string>& Faults() const { return faults_; }

private:
    void Fault(const std::string& line) { faults_.push_back(where_ + ": " + line); }
    void CheckChildren(const TWinControl& parent, const std::vector<TLayoutException>& exceptions,
                       const std::string& formClass);
    void PressTabs(TCustomForm& form, const std::vector<TWinControl*>& stops);

    TQtDriver& driver_;
    std::string where_;
    std::vector<std::string> faults_;
};

// The visible, enabled tab stops of the form in tab order.
std::vector<TWinControl*> TabStops(const TCustomForm& form);
// "(left,top)-(right,bottom)".
std::string RectText(const TRect& rect);

}  // namespace vcl::qt
