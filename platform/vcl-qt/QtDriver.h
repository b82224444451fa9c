#pragma once
// The real-window UI driver: every shown form gets a top-level Qt window that
// shows the model and feeds it the user's input. The model stays the one
// place that decides focus, keys, exit checks and modal results; the driver
// only shows the outcome. Needs a QApplication; install it with SetUIDriver
// before any form is made, so that layouts are measured with the real fonts.

#include "platform/vcl-qt/QtFonts.h"
#include "platform/vcl/UIDriver.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <string>
#include <unordered_map>

namespace vcl::qt {

class TQtFormPeer;

class TQtDriver : public TUIDriver {
public:
    TQtDriver();
    ~TQtDriver() override;
    TQtDriver(const TQtDriver&) = delete;
    TQtDriver& operator=(const TQtDriver&) = delete;

    // Shows the form as an application-modal window and runs a nested Qt
    // event loop until the form has a modal result and agreed to close.
    // Queued answers (ModalAnswers) are applied first, one per turn.
    TModalResult RunModal(TCustomForm& form) override;
    // Unattended (scripts): a modal form that finds no queued answer, once
    // the events pending are handled, is closed with its default answer as
    // headless (TModalAnswers::DefaultAnswer) instead of waiting for a person.
    void SetAnswerUnattended(bool unattended) { unattended_ = unattended; }
    void FormShown(TCustomForm& form) override;
    void FormHidden(TCustomForm& form) override;
    void Invalidate(TControl& control) override;
    void FocusChanged(TCustomForm& form, TWinControl* control) override;
    void ControlDestroying(TControl& control) override;
    // Posted messages are delivered from the Qt event loop.
    void MessagePosted() override;
    TSize TextExtent(const TFont& font, std::string_view text) override;

    // The window showing the form; nullptr when it has none.
    QWidget* Window(const TCustomForm& form) const;
    // Brings every window up to date with the model at once (before input,
    // a screenshot or a check; otherwise it happens from the event loop).
    void Flush();
    // The form's window as it looks now; raises EInvalidOperation for a form without one.
    QImage Grab(const TCustomForm& form);
    // Saves Grab as a PNG; raises EInvalidOperation when the file cannot be written.
    void SaveScreenshot(const TCustomForm& form, const std::string& path);

    TQtFonts& Fonts() { return fonts_; }

private:
    class TDispatcher;
    friend class TDispatcher;
    TQtFormPeer* Peer(HWND form) const;
    void PostDispatch();
    void Dispatch();

    TQtFonts fonts_;
    std::unordered_map<HWND, QPointer<TQtFormPeer>> peers_;
    std::unique_ptr<QObject> dispatcher_;
    bool dispatchPosted_ = false;
    bool messagesPending_ = false;
    bool activating_ = false;
    bool unattended_ = false;
};

}  // namespace vcl::qt
