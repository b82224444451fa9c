#pragma once
// The Qt widget that shows one windowed control: a child widget of its
// parent's peer, placed at the control's bounds. It paints the control and
// its graphic children through the model's canvas (windowed children have
// peers of their own) and passes the user's mouse, keys and input-method
// text to the model. It keeps the control's handle, never a pointer, and
// looks the control up before every use and after every call into the
// model: whatever the input sets off may free it.
//
// Focus stays in the model: peers never take Qt's focus on their own (the
// driver gives it to the peer of the model's focused control), and Tab goes
// to the model like any other key.

#include "platform/vcl/Forms.h"

#include <QtWidgets/QWidget>

namespace vcl::qt {

class TQtDriver;

class TQtPeer : public QWidget {
public:
    TQtPeer(TQtDriver& driver, HWND control, QWidget* parent, Qt::WindowFlags flags = {});

    HWND Handle() const { return handle_; }
    // The control it shows; nullptr once the control is gone.
    TWinControl* Control() const;
    // The control is going away: the peer shows nothing and passes nothing on.
    void Forget() { handle_ = 0; }

    // The control's look changed: the next Sync paints the peer again.
    void MarkDirty() { dirty_ = true; }
    // Brings the peer's geometry (only where it changed since it was last
    // applied), cursor and input-method state up to date with the control,
    // and repaints it when it is dirty.
    virtual void Sync();

    // The input method's composition (preedit) text, shown at the caret
    // but not yet part of the control's text.
    const QString& Preedit() const { return preedit_; }

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    // Where the peer goes in its parent widget (for a window: on the screen).
    virtual QRect WantedGeometry(const TWinControl& control) const;
    // The geometry last applied, so that Qt's own echo of it is not taken
    // for the user's.
    QRect& Applied() { return applied_; }
    TQtDriver& Driver() { return driver_; }

    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Tab and Shift+Tab reach keyPressEvent: the model moves the focus.
    bool focusNextPrevChild(bool) override { return false; }

private:
    // Sends a left-button message to the control under the mouse, or, when
    // `toCapture`, to the control of the same form that holds the mouse.
    void DeliverMouse(QMouseEvent& event, UINT message, bool toCapture);
    void PaintPreedit(QPainter& painter);
    // The selection and the caret of the model's focused edit, drawn while
    // its window is active, as the window system draws them for an edit.
    void PaintEditFocus(QPainter& painter);
    void SyncInputMethod(TWinControl& control);
    void SyncCursor(const TWinControl& control);

    TQtDriver& driver_;
    HWND handle_;
    QRect applied_;
    QString preedit_;
    bool dirty_ = true;
};

// The control under a point of a windowed control's client area, as deep as
// it goes, and the point in that control's coordinates.
struct THit {
    TControl* control = nullptr;
    TPoint point;
};
THit HitTest(TWinControl& container, TPoint point);

}  // namespace vcl::qt
