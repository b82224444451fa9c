#pragma once
// The top-level window that shows a form. It keeps the form's handle, never
// a pointer, and looks the form up before every use: the form may be freed
// by whatever the input it passes on sets off.

#include "platform/vcl/Forms.h"

#include <QtWidgets/QWidget>

namespace vcl::qt {

class TQtDriver;

class TQtFormPeer : public QWidget {
public:
    TQtFormPeer(TQtDriver& driver, HWND form);

    HWND FormHandle() const { return form_; }
    // The form it shows; nullptr once the form is gone.
    TCustomForm* Form() const;

    // The form's look changed: the next Sync paints the window again.
    void MarkDirty() { dirty_ = true; }
    // Brings the window's title and client geometry up to date with the form
    // (geometry only where it changed since it was last applied) and repaints
    // it when it is dirty.
    void Sync();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Tab and Shift+Tab reach keyPressEvent: the model moves the focus.
    bool focusNextPrevChild(bool next) override { return false; }

private:
    // Sends a left-button message to the control under the mouse, or, when
    // `toCapture`, to the control of this form that holds the mouse.
    void DeliverMouse(QMouseEvent& event, UINT message, bool toCapture);

    TQtDriver& driver_;
    HWND form_;
    QRect applied_;
    bool dirty_ = true;
};

// The control under a point of a form's client area, as deep as it goes, and
// the point in that control's coordinates.
struct THit {
    TControl* control = nullptr;
    TPoint point;
};
THit HitTest(TCustomForm& form, TPoint point);

}  // namespace vcl::qt
