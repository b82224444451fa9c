#include "platform/vcl-qt/QtPeer.h"

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtInput.h"
#include "platform/vcl-qt/QtKeys.h"
#include "platform/vcl-qt/QtPaint.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QInputMethod>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <exception>

namespace vcl::qt {

namespace {

TPoint PointOf(const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    return {point.x(), point.y()};
}

LPARAM ShiftBits(const QInputEvent& event) {
    return static_cast<LPARAM>(ShiftState(event.modifiers()).ToInt());
}

}  // namespace

THit HitTest(TWinControl& container, TPoint point) {
    TWinControl* inside = &container;
    for (;;) {
        TControl* child = inside->ControlAtPos(point, true, true);
        if (!child) return {inside, point};
        point = {point.X - child->Left(), point.Y - child->Top()};
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (!windowed) return {child, point};
        inside = windowed;
    }
}

TQtPeer::TQtPeer(TQtDriver& driver, HWND control, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), driver_(driver), handle_(control) {
    // Clicks and the wheel never move Qt's focus: the driver gives it where the model put it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

TWinControl* TQtPeer::Control() const {
    return handle_ != 0 ? FindControl(handle_) : nullptr;
}

QRect TQtPeer::WantedGeometry(const TWinControl& control) const {
    return QRect(control.Left(), control.Top(), control.Width(), control.Height());
}

void TQtPeer::Sync() {
    TWinControl* control = Control();
    if (!control) return;
    const QRect wanted = WantedGeometry(*control);
    if (wanted != applied_) {
        applied_ = wanted;
        setGeometry(wanted);
    }
    SyncCursor(*control);
    if (!dirty_) return;
    dirty_ = false;
    SyncInputMethod(*control);
    update();
}

// The control's own cursor; by default an edit shows the text cursor and
// anything else its parent's.
void TQtPeer::SyncCursor(const TWinControl& control) {
    const bool edit = dynamic_cast<const TCustomEdit*>(&control) != nullptr;
    if (control.Cursor() == crDefault && !edit) {
        if (testAttribute(Qt::WA_SetCursor)) unsetCursor();
        return;
    }
    const Qt::CursorShape shape = control.Cursor() == crDefault ? Qt::IBeamCursor : CursorShape(control.Cursor());
    if (!testAttribute(Qt::WA_SetCursor) || cursor().shape() != shape) setCursor(shape);
}

void TQtPeer::SyncInputMethod(TWinControl& control) {
    const bool takes = TakesInputMethod(control);
    setAttribute(Qt::WA_InputMethodEnabled, takes);
    if (!dynamic_cast<TCustomEdit*>(&control)) return;
    if (!takes) preedit_.clear();
    // The input method places its candidate window at the caret and reads
    // the text around it: tell it they may have moved.
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImQueryAll);
}

QVariant TQtPeer::inputMethodQuery(Qt::InputMethodQuery query) const {
    const auto* edit = dynamic_cast<const TCustomEdit*>(Control());
    if (!edit) return QWidget::inputMethodQuery(query);
    const QVariant answer = EditInputQuery(*edit, query, driver_.Fonts().Font(*edit->Font()));
    return answer.isValid() || query == Qt::ImSurroundingText ? answer : QWidget::inputMethodQuery(query);
}

bool TQtPeer::event(QEvent* event) {
    // A commit reaches every peer, also one that has no input method of its
    // own (a script types its non-ASCII text through whichever has focus).
    if (event->type() == QEvent::InputMethod) {
        inputMethodEvent(static_cast<QInputMethodEvent*>(event));
        return true;
    }
    // An edit shows its caret only in the active window.
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate) update();
    return QWidget::event(event);
}

void TQtPeer::paintEvent(QPaintEvent*) {
    TWinControl* control = Control();
    if (!control) return;
    std::exception_ptr failure;
    {
        QPainter painter(this);
        try {
            PaintControl(*control, painter, driver_.Fonts(), width(), height(), false);
            PaintEditFocus(painter);
            PaintPreedit(painter);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) return;
    // The error box repaints what lies under it: with updates on, a failing
    // paint would report itself forever.
    const QPointer<TQtPeer> self(this);
    setUpdatesEnabled(false);
    AsUserInput(handle_, [&] { std::rethrow_exception(failure); });
    if (self) setUpdatesEnabled(true);
}

void TQtPeer::PaintEditFocus(QPainter& painter) {
    const auto* edit = dynamic_cast<const TCustomEdit*>(Control());
    if (!edit || !edit->Focused() || !isActiveWindow()) return;
    const QFont font = driver_.Fonts().Font(*edit->Font());
    const QFontMetrics metrics(font);
    const QList<uint> shown = QString::fromUtf8(edit->DisplayText()).toUcs4();
    const auto advance = [&](int characters) {
        const int count = std::clamp(characters, 0, static_cast<int>(shown.size()));
        return metrics.horizontalAdvance(QString::fromUcs4(reinterpret_cast<const char32_t*>(shown.data()), count));
    };
    const TRect caret = edit->CaretRect();
    // Where the text starts: the caret's place less the text before it.
    const int origin = caret.Left - advance(edit->CaretIndex());
    painter.save();
    painter.setClipRect(QRect(2, 2, width() - 4, height() - 4));
    if (edit->SelLength() > 0) {
        const int left = origin + advance(edit->SelStart());
        const int right = origin + advance(edit->SelStart() + edit->SelLength());
        const QRect area(left, caret.Top, right - left, caret.Height());
        const QString selected = QString::fromUcs4(
            reinterpret_cast<const char32_t*>(shown.data()) + std::min<qsizetype>(edit->SelStart(), shown.size()),
            std::clamp<qsizetype>(edit->SelLength(), 0, shown.size() - std::min<qsizetype>(edit->SelStart(), shown.size())));
        painter.fillRect(area, palette().color(QPalette::Active, QPalette::Highlight));
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::Active, QPalette::HighlightedText));
        painter.drawText(left, caret.Top + metrics.ascent(), selected);
    }
    if (preedit_.isEmpty()) painter.fillRect(QRect(caret.Left, caret.Top, 1, caret.Height()), ToQColor(edit->Font()->Color()));
    painter.restore();
}

// The composition is drawn over the text at the caret, underlined, on the
// edit's own background; the model does not know of it until it is committed.
void TQtPeer::PaintPreedit(QPainter& painter) {
    const auto* edit = dynamic_cast<const TCustomEdit*>(Control());
    if (preedit_.isEmpty() || !edit) return;
    const TRect caret = edit->CaretRect();
    QFont font = driver_.Fonts().Font(*edit->Font());
    font.setUnderline(true);
    const QFontMetrics metrics(font);
    const QRect area(caret.Left, caret.Top, metrics.horizontalAdvance(preedit_), caret.Height());
    painter.fillRect(area, ToQColor(edit->Color()));
    painter.setFont(font);
    painter.setPen(ToQColor(edit->Font()->Color()));
    painter.drawText(area.left(), area.top() + metrics.ascent(), preedit_);
}

void TQtPeer::mousePressEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONDOWN, false); }

// The release goes to the control that took the press, as long as it holds the mouse.
void TQtPeer::mouseReleaseEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONUP, true); }

void TQtPeer::mouseDoubleClickEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONDBLCLK, false); }

void TQtPeer::DeliverMouse(QMouseEvent& event, UINT message, bool toCapture) {
    event.accept();
    if (event.button() != Qt::LeftButton) return;
    AsUserInput(handle_, [&] {
        TWinControl* control = Control();
        if (!control) return;
        const TPoint at = PointOf(event);
        THit hit = HitTest(*control, at);
        TControl* captured = toCapture ? MouseCapture() : nullptr;
        if (captured && GetParentForm(captured) == GetParentForm(control)) {
            const TPoint top = control->ClientToTopLevel(at);
            const TPoint origin = captured->ClientToTopLevel({0, 0});
            hit = {captured, {top.X - origin.X, top.Y - origin.Y}};
        }
        hit.control->Perform(message, ShiftBits(event), PointToLParam(hit.point));
    });
    driver_.Flush();
}

// Every peer passes keys the same way: to the form, which hands them to its
// focused control (or takes them itself), whichever peer Qt gave them to.
void TQtPeer::keyPressEvent(QKeyEvent* event) {
    // Accepted whatever the model does with it: an ignored key would go on to the parent widget.
    event->accept();
    TCustomForm* form = GetParentForm(Control());
    if (!form) return;
    const WORD key = VirtualKey(event->key());
    const TShiftState shift = ShiftState(event->modifiers());
    const std::string text = KeyText(*event, key, shift);
    if (key != 0) KeyDown(*form, key, shift, text);
    else if (!text.empty()) TypeText(*form, text);
    driver_.Flush();
}

void TQtPeer::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;
    TCustomForm* form = GetParentForm(Control());
    const WORD key = VirtualKey(event->key());
    if (!form || key == 0) return;
    KeyUp(*form, key, ShiftState(event->modifiers()));
    driver_.Flush();
}

// The composition stays here until the input method commits it; the commit
// is typed into the model as characters, each where the focus is when it
// arrives, as the keyboard's characters are.
void TQtPeer::inputMethodEvent(QInputMethodEvent* event) {
    event->accept();
    const QPointer<TQtPeer> self(this);
    const std::string commit = event->commitString().toStdString();
    if (TCustomForm* form = GetParentForm(Control()); form && !commit.empty()) TypeText(*form, commit);
    if (!self) return;
    preedit_ = event->preeditString();
    update();
    driver_.Flush();
}

void TQtPeer::focusOutEvent(QFocusEvent* event) {
    // A composition does not follow the focus elsewhere.
    if (!preedit_.isEmpty()) {
        preedit_.clear();
        update();
    }
    QWidget::focusOutEvent(event);
}

}  // namespace vcl::qt
