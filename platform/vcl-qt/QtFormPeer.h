#pragma once
// The top-level window that shows a form: a peer sized to the form's client
// area at its ClientOrigin() (the window manager draws the frame), titled
// with its caption. The close button and the user's resizing go to the form.

#include "platform/vcl-qt/QtPeer.h"

namespace vcl::qt {

class TQtFormPeer : public TQtPeer {
public:
    TQtFormPeer(TQtDriver& driver, HWND form);

    HWND FormHandle() const { return Handle(); }
    // The form it shows; nullptr once the form is gone.
    TCustomForm* Form() const;

    // Also brings the window's title up to date.
    void Sync() override;

protected:
    QRect WantedGeometry(const TWinControl& control) const override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace vcl::qt
