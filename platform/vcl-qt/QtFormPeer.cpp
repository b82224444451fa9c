#include "platform/vcl-qt/QtFormPeer.h"

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtKeys.h"
#include "platform/vcl-qt/QtPaint.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtCore/QPointer>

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

// The characters a key types, as the model types them: the keyboard layout's
// text for printable characters; for the control characters (Enter, Esc,
// Backspace, Tab) and with Ctrl or Alt held, what the model's key gives.
std::string KeyText(const QKeyEvent& event, WORD key, TShiftState shift) {
    const std::u32string text = event.text().toStdU32String();
    const bool printable = !text.empty() && std::all_of(text.begin(), text.end(), [](char32_t c) {
        return c >= 0x20 && c != 0x7F;
    });
    if (printable && !shift.Contains(ssCtrl) && !shift.Contains(ssAlt)) return event.text().toStdString();
    const char32_t character = key != 0 ? KeyToChar(key, shift) : 0;
    return character != 0 ? CodePointToUtf8(character) : std::string();
}

}  // namespace

THit HitTest(TCustomForm& form, TPoint point) {
    TWinControl* container = &form;
    for (;;) {
        TControl* child = container->ControlAtPos(point, true, true);
        if (!child) return {container, point};
        point = {point.X - child->Left(), point.Y - child->Top()};
        auto* windowed = dynamic_cast<TWinControl*>(child);
        if (!windowed) return {child, point};
        container = windowed;
    }
}

TQtFormPeer::TQtFormPeer(TQtDriver& driver, HWND form) : QWidget(nullptr, Qt::Window), driver_(driver), form_(form) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TCustomForm* TQtFormPeer::Form() const {
    return dynamic_cast<TCustomForm*>(FindControl(form_));
}

void TQtFormPeer::Sync() {
    TCustomForm* form = Form();
    if (!form) return;
    setWindowTitle(QString::fromStdString(form->Caption()));
    const TPoint origin = form->ClientOrigin();
    const QRect wanted(origin.X, origin.Y, form->ClientWidth(), form->ClientHeight());
    if (wanted != applied_) {
        applied_ = wanted;
        setGeometry(wanted);
    }
    if (!dirty_) return;
    dirty_ = false;
    update();
}

void TQtFormPeer::paintEvent(QPaintEvent*) {
    TCustomForm* form = Form();
    if (!form) return;
    std::exception_ptr failure;
    {
        QPainter painter(this);
        try {
            PaintControl(*form, painter, driver_.Fonts(), width(), height());
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (!failure) return;
    // The error box repaints what lies under it: with updates on, a failing
    // paint would report itself forever.
    const QPointer<TQtFormPeer> self(this);
    setUpdatesEnabled(false);
    AsUserInput(form_, [&] { std::rethrow_exception(failure); });
    if (self) setUpdatesEnabled(true);
}

void TQtFormPeer::mousePressEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONDOWN, false); }

// The release goes to the control that took the press, as long as it holds the mouse.
void TQtFormPeer::mouseReleaseEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONUP, true); }

void TQtFormPeer::mouseDoubleClickEvent(QMouseEvent* event) { DeliverMouse(*event, WM_LBUTTONDBLCLK, false); }

void TQtFormPeer::DeliverMouse(QMouseEvent& event, UINT message, bool toCapture) {
    event.accept();
    if (event.button() != Qt::LeftButton) return;
    AsUserInput(form_, [&] {
        TCustomForm* form = Form();
        if (!form) return;
        const TPoint at = PointOf(event);
        THit hit = HitTest(*form, at);
        if (TControl* captured = toCapture ? MouseCapture() : nullptr; captured && GetParentForm(captured) == form) {
            const TPoint origin = captured->ClientToTopLevel({0, 0});
            hit = {captured, {at.X - origin.X, at.Y - origin.Y}};
        }
        hit.control->Perform(message, ShiftBits(event), PointToLParam(hit.point));
    });
    driver_.Flush();
}

void TQtFormPeer::keyPressEvent(QKeyEvent* event) {
    // Accepted whatever the model does with it: an ignored key would go on to the parent widget.
    event->accept();
    TCustomForm* form = Form();
    if (!form) return;
    const WORD key = VirtualKey(event->key());
    const TShiftState shift = ShiftState(event->modifiers());
    const std::string text = KeyText(*event, key, shift);
    if (key != 0) KeyDown(*form, key, shift, text);
    else if (!text.empty()) TypeText(*form, text);
    driver_.Flush();
}

void TQtFormPeer::keyReleaseEvent(QKeyEvent* event) {
    event->accept();
    if (event->isAutoRepeat()) return;
    TCustomForm* form = Form();
    const WORD key = VirtualKey(event->key());
    if (!form || key == 0) return;
    KeyUp(*form, key, ShiftState(event->modifiers()));
    driver_.Flush();
}

void TQtFormPeer::closeEvent(QCloseEvent* event) {
    // The form decides: its close query runs and it hides itself when it agrees.
    event->ignore();
    AsUserInput(form_, [&] {
        if (TCustomForm* form = Form()) form->Perform(WM_CLOSE);
    });
    driver_.Flush();
}

void TQtFormPeer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a size the user gave the window goes back to the form.
    if (!event->spontaneous() || size() == applied_.size()) return;
    applied_.setSize(size());
    AsUserInput(form_, [&] {
        if (TCustomForm* form = Form()) {
            form->SetClientWidth(width());
            form->SetClientHeight(height());
        }
    });
}

}  // namespace vcl::qt
