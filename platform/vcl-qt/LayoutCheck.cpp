/*
 * Checks a form's layout against the Qt driver. Text runs are painted through the model, measured
 * with the driver's real font metrics and compared with their clip rectangles. The control tree is
 * walked recursively, pairing visible siblings and testing each against its parent's client area.
 * Consecutive tab stops are compared with reading order, and then real Tab keys are pressed on the
 * form's window. Faults collect as lines prefixed with `where_` and are read back through
 * Faults(). CheckTabOrder needs the form shown in a window; otherwise PressTabs reports a single
 * fault.
 */
#include "platform/vcl-qt/LayoutCheck.h"

#include "platform/vcl-qt/QtFormPeer.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <algorithm>

namespace vcl::qt {

namespace {

// Edges are inclusive, so an extent exactly equal to its clip, such as (0,0)-(10,10) inside
// (0,0)-(10,10), counts as inside.
bool Inside(const TRect& inner, const TRect& outer) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && inner.Right <= outer.Right &&
           inner.Bottom <= outer.Bottom;
}

// Unnamed controls fall back to their class name, so exception lists must use that class name to
// match them.
std::string NameOf(const TControl& control) {
    return control.Name().empty() ? control.ClassName() : control.Name();
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The control's bounds in the coordinates of the form's client area.
TRect FormRect(const TControl& control) {
    const TPoint origin = control.ClientToTopLevel({0, 0});
    return Bounds(origin.X, origin.Y, control.Width(), control.Height());
}

// True when `a` comes before `b` as a person reads: `a` stands wholly above
// `b`, or both share a row and `a` stands wholly to the left.
bool ReadsBefore(const TRect& a, const TRect& b) {
    // Example: a=(0,0)-(50,20) and b=(0,20)-(50,40) give 20<=20, so a reads first. Rects that
    // overlap both vertically and horizontally return false either way.
    if (a.Bottom <= b.Top) return true;
    if (b.Bottom <= a.Top) return false;
    return a.Right <= b.Left;
}

// The child of `ancestor` that holds `control` (or the control itself).
const TControl* ChildOf(const TWinControl& ancestor, const TControl& control) {
    // Climbs from the control until its parent is `ancestor`. The result is nullptr when the chain
    // ends without reaching it.
    const TControl* child = &control;
    while (child->Parent() && child->Parent() != &ancestor) child = child->Parent();
    return child->Parent() == &ancestor ? child : nullptr;
}

// The nearest container that holds both controls.
const TWinControl* CommonParent(const TControl& a, const TControl& b) {
    // Starts from a's parent, so the result is never `a` itself. The first ancestor that also
    // holds `b` is the nearest shared one.
    for (const TWinControl* parent = a.Parent(); parent; parent = parent->Parent())
        if (ChildOf(*parent, b)) return parent;
    return nullptr;
}

bool Excepted(const std::vector<TLayoutException>& exceptions, const std::string& formClass,
              const std::string& first, const std::string& second) {
    return std::any_of(exceptions.begin(), exceptions.end(), [&](const TLayoutException& e) {
        if (!e.Form.empty() && e.Form != formClass) return false;
        // Pairs match in either order. A call with an empty `second` only matches entries whose
        // Second is empty, which are the outside-parent exceptions.
        return (e.First == first && e.Second == second) || (e.First == second && e.Second == first);
    });
}

// True when the form's focus is in the control (or in a control inside it,
// as a grid's in-place editor is).
bool FocusIn(const TCustomForm& form, const TWinControl& control) {
    // Walks up from the active control, so focus held by an inner editor still counts as being in
    // the control.
    for (const TControl* focused = form.ActiveControl(); focused; focused = focused->Parent())
        if (focused == &control) return true;
    return false;
}

std::string ActiveName(const TCustomForm& form) {
    return form.ActiveControl() ? NameOf(*form.ActiveControl()) : std::string("(none)");
}

}  // namespace

std::string RectText(const TRect& rect) {
    return "(" + std::to_string(rect.Left) + "," + std::to_string(rect.Top) + ")-(" + std::to_string(rect.Right) +
           "," + std::to_string(rect.Bottom) + ")";
}

std::vector<TWinControl*> TabStops(const TCustomForm& form) {
    std::vector<TWinControl*> order;
    form.GetTabOrderList(order);
    // Only stops that are both TabStop and able to take focus remain, keeping the GetTabOrderList
    // sequence.
    std::erase_if(order, [](const TWinControl* control) { return !control->TabStop() || !control->CanFocus(); });
    return order;
}

TLayoutCheck::TLayoutCheck(TQtDriver& driver, std::string where) : driver_(driver), where_(std::move(where)) {}

void TLayoutCheck::CheckTexts(TCustomForm& form) {
    TBitmap bitmap(form.ClientWidth(), form.ClientHeight());
    TCanvas& canvas = bitmap.Canvas();
    form.PaintTo(canvas, 0, 0);
    for (const TTextRun& run : canvas.TextRuns()) {
        if (run.Text.empty()) continue;
        // Width is the text's horizontal advance and height is the font's line height. For
        // example, a run at (4,2) with advance 60 and height 16 needs (4,2)-(64,18).
        const QFontMetrics& metrics = driver_.Fonts().Metrics(run.FontName, run.FontHeight, run.Style);
        const TRect extent = Bounds(run.X, run.Y, metrics.horizontalAdvance(QString::fromStdString(run.Text)),
                                    metrics.height());
        if (Inside(extent, run.Clip)) continue;
        Fault("clipped text: " + run.Control + " " + Quoted(run.Text) + " needs " + RectText(extent) +
              ", shown in " + RectText(run.Clip));
    }
}

void TLayoutCheck::CheckOverlaps(TCustomForm& form, const std::vector<TLayoutException>& exceptions) {
    CheckChildren(form, exceptions, form.ClassName());
}

void TLayoutCheck::CheckChildren(const TWinControl& parent, const std::vector<TLayoutException>& exceptions,
                                 const std::string& formClass) {
    std::vector<const TControl*> shown;
    for (int i = 0; i < parent.ControlCount(); ++i) {
        const TControl* child = parent.Controls(i);
        // Hidden and zero-sized children are left out, so they can neither overlap nor fall
        // outside.
        if (child->Visible() && child->Width() > 0 && child->Height() > 0) shown.push_back(child);
    }
    const TRect client = parent.ClientRect();
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const TControl& child = *shown[i];
        if (!Inside(child.BoundsRect(), client) && !Excepted(exceptions, formClass, NameOf(child), ""))
            Fault("outside its parent: " + NameOf(child) + " " + Quoted(child.Caption()) + " at " +
                  RectText(child.BoundsRect()) + ", " + NameOf(parent) + "'s client area " + RectText(client));
        // Starting at i+1 tests each unordered pair once.
        for (std::size_t k = i + 1; k < shown.size(); ++k) {
            const TControl& other = *shown[k];
            if (child.BoundsRect().Intersect(other.BoundsRect()).IsEmpty()) continue;
            if (Excepted(exceptions, formClass, NameOf(child), NameOf(other))) continue;
            Fault("overlap: " + NameOf(child) + " " + Quoted(child.Caption()) + " at " +
                  RectText(child.BoundsRect()) + " and " + NameOf(other) + " " + Quoted(other.Caption()) + " at " +
                  RectText(other.BoundsRect()));
        }
        // Recursion goes only into windowed containers. The form's class is passed down so
        // exceptions still apply at any depth.
        if (const auto* container = dynamic_cast<const TWinControl*>(&child))
            CheckChildren(*container, exceptions, formClass);
    }
}

void TLayoutCheck::CheckTabOrder(TCustomForm& form, const std::vector<TLayoutException>& departures) {
    const std::vector<TWinControl*> stops = TabStops(form);
    if (stops.empty()) return;
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
        const TWinControl* common = CommonParent(*stops[i], *stops[i + 1]);
        if (!common) continue;
        // Both stops are compared by the child of the common parent that holds them. For example,
        // two stops in different panels are judged by where the panels stand.
        const TControl& from = *ChildOf(*common, *stops[i]);
        const TControl& to = *ChildOf(*common, *stops[i + 1]);
        // A fault needs `to` to read strictly before `from`. Pairs that cannot be ordered, such as
        // overlapping ones, pass.
        if (!ReadsBefore(FormRect(to), FormRect(from))) continue;
        const bool listed = std::any_of(departures.begin(), departures.end(), [&](const TLayoutException& d) {
            // Unlike Excepted, a departure matches only in the listed direction, from First to
            // Second.
            return (d.Form.empty() || d.Form == form.ClassName()) && d.First == NameOf(*stops[i]) &&
                   d.Second == NameOf(*stops[i + 1]);
        });
        if (listed) continue;
        Fault("tab order against reading order: " + NameOf(*stops[i]) + " " + RectText(FormRect(from)) + " then " +
              NameOf(*stops[i + 1]) + " " + RectText(FormRect(to)));
    }
    // Runs even after reading-order faults, because the real Tab path is checked separately.
    PressTabs(form, stops);
}

void TLayoutCheck::PressTabs(TCustomForm& form, const std::vector<TWinControl*>& stops) {
    QWidget* window = driver_.Window(form);
    if (!window || !QTest::qWaitForWindowExposed(window)) {
        Fault("tab order: the form has no window to press Tab on");
        return;
    }
    // A window that a Tab press (or the first focus) opens would wait for an answer: it is noted and cancelled.
    QTimer watch;
    watch.setInterval(20);
    // The timer fires from whichever event loop is running, including the nested loop of a modal
    // form that a Tab press opened. This lets it cancel that form while keyClick is still handling
    // the press.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* modal = dynamic_cast<TQtFormPeer*>(QApplication::activeModalWidget());
        TCustomForm* opened = modal && modal != window ? modal->Form() : nullptr;
        // A form that already has a modal result is closing, so it is neither reported again nor
        // cancelled twice.
        if (!opened || opened->ModalResult() != mrNone) return;
        Fault("tab order: Tab from " + ActiveName(form) + " opened " + Quoted(opened->Caption()));
        opened->SetModalResult(mrCancel);
    });
    watch.start();
    stops.front()->SetFocus();
    driver_.Flush();
    std::size_t at = 0;
    for (std::size_t presses = 0; presses < stops.size(); ++presses) {
        const std::string from = ActiveName(form);
        QTest::keyClick(window, Qt::Key_Tab);
        // Wraps round. With 3 stops the expected path is 0, 1, 2, 0, and the loop stops once `at`
        // is back at 0 or after stops.size() presses.
        const std::size_t next = (at + 1) % stops.size();
        if (!FocusIn(form, *stops[next])) {
            Fault("tab order: Tab from " + from + " went to " + ActiveName(form) + ", the tab order says " +
                  NameOf(*stops[next]));
            break;
        }
        at = next;
        // The focus may land on a tab stop inside it (a grid's in-place editor): that one is passed too.
        const auto here = stops.begin() + static_cast<std::ptrdiff_t>(at);
        // The search starts at `at`, so only a later stop in the list can be skipped to. For
        // example, with stops [grid, editor, ok], focus in the editor moves `at` from 0 to 1.
        const auto inner = std::find(here, stops.end(), form.ActiveControl());
        if (inner != stops.end()) at = static_cast<std::size_t>(inner - stops.begin());
        if (at == 0) break;
    }
    watch.stop();
}

}  // namespace vcl::qt
