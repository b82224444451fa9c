#pragma once
// The real-window UI driver: every shown form gets a top-level Qt window and
// every windowed control showing on it a child widget (a peer), parented as
// in the model; each shows its control and feeds it the user's input. The
// model stays the one place that decides focus, keys, exit checks and modal
// results; the driver only shows the outcome, Qt's focus included. Changes
// reach the windows through one coalesced sync from the Qt event loop (or
// Flush at once). Needs a QApplication; install it with SetUIDriver before
// any form is made, so that layouts are measured with the real fonts.

#include "platform/vcl-qt/QtFonts.h"
#include "platform/vcl/UIDriver.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtGui/QImage>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vcl::qt {

class TQtDropDown;
class TQtFormPeer;
class TQtPeer;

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
    // Any cursor other than crDefault shows over every window of the program
    // (the hourglass during long work) until it goes back to crDefault.
    void ScreenCursorChanged(TCursor cursor) override;
    TSize TextExtent(const TFont& font, std::string_view text) override;

    // The window showing the form; nullptr when it has none.
    QWidget* Window(const TCustomForm& form) const;
    // The widget that shows the control: its own peer for a windowed
    // control, its parent's for a graphic one; nullptr when none does.
    QWidget* Peer(const TControl& control) const;
    // The popup list of a combo box while it is open; nullptr otherwise.
    QWidget* DropDown(const TControl& comboBox) const;
    // Brings every window and peer up to date with the model at once (before
    // input, a screenshot or a check; otherwise it happens from the event loop).
    void Flush();
    // The form's window as it looks now; raises EInvalidOperation for a form without one.
    QImage Grab(const TCustomForm& form);
    // Saves Grab as a PNG; raises EInvalidOperation when the file cannot be written.
    void SaveScreenshot(const TCustomForm& form, const std::string& path);

    TQtFonts& Fonts() { return fonts_; }

private:
    class TDispatcher;
    friend class TDispatcher;
    TQtPeer* PeerOf(HWND control) const;
    TQtFormPeer* FormPeer(HWND form) const;
    // Something changed: the next sync walks the shown forms again.
    void MarkChanged();
    void PostDispatch();
    void Dispatch();
    // Makes the peers below the container match its showing windowed
    // children: creates, reparents and shows them, and syncs each.
    void SyncChildren(TWinControl& container, TQtPeer& peer, std::unordered_set<HWND>& showing);
    void MarkFormDirty(TQtFormPeer& window);
    // Opens the combo box's list below its peer while the model has it
    // dropped down, and closes it when the model closes it.
    void SyncDropDown(const TWinControl& comboBox, TQtPeer& peer);

    TQtFonts fonts_;
    std::unordered_map<HWND, QPointer<TQtPeer>> peers_;
    std::unordered_map<HWND, QPointer<TQtDropDown>> dropDowns_;
    std::unique_ptr<QObject> dispatcher_;
    bool dispatchPosted_ = false;
    bool messagesPending_ = false;
    bool unattended_ = false;
    bool changed_ = true;
    // The driver itself is moving Qt's focus or activating a window.
    bool syncingFocus_ = false;
    bool overridingCursor_ = false;
};

}  // namespace vcl::qt
