#include "platform/vcl-qt/QtDriver.h"

#include "platform/vcl-qt/QtFormPeer.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtWidgets/QApplication>

namespace vcl::qt {

namespace {

const QEvent::Type DispatchEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// The top of the control's parent chain.
const TControl& TopLevel(const TControl& control) {
    const TControl* top = &control;
    while (top->Parent()) top = top->Parent();
    return *top;
}

}  // namespace

// Runs the driver's coalesced work from the Qt event loop: deliver posted
// messages, then bring the windows up to date.
class TQtDriver::TDispatcher : public QObject {
public:
    explicit TDispatcher(TQtDriver& driver) : driver_(driver) {}
    bool event(QEvent* event) override {
        if (event->type() != DispatchEvent) return QObject::event(event);
        driver_.Dispatch();
        return true;
    }

private:
    TQtDriver& driver_;
};

TQtDriver::TQtDriver() : dispatcher_(std::make_unique<TDispatcher>(*this)) {
    if (!QApplication::instance()) throw EInvalidOperation("The Qt window driver needs a QApplication");
    // Windows close when the model says so, and the model decides when the program ends.
    QApplication::setQuitOnLastWindowClosed(false);
}

TQtDriver::~TQtDriver() {
    for (auto& [handle, peer] : peers_)
        if (peer) delete peer.data();
}

TQtFormPeer* TQtDriver::Peer(HWND form) const {
    const auto it = peers_.find(form);
    return it == peers_.end() ? nullptr : it->second.data();
}

QWidget* TQtDriver::Window(const TCustomForm& form) const {
    return Peer(form.Handle());
}

void TQtDriver::FormShown(TCustomForm& form) {
    TQtFormPeer* peer = Peer(form.Handle());
    if (!peer) {
        peer = new TQtFormPeer(*this, form.Handle());
        peers_[form.Handle()] = peer;
    }
    // Modality is a property of a hidden window: it is set before showing.
    peer->setWindowFlag(Qt::Dialog, form.Modal());
    peer->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    peer->MarkDirty();
    peer->Sync();
    peer->show();
    peer->raise();
}

void TQtDriver::FormHidden(TCustomForm& form) {
    if (TQtFormPeer* peer = Peer(form.Handle())) peer->hide();
}

void TQtDriver::Invalidate(TControl& control) {
    const auto* top = dynamic_cast<const TWinControl*>(&TopLevel(control));
    TQtFormPeer* peer = top ? Peer(top->Handle()) : nullptr;
    if (!peer) return;
    peer->MarkDirty();
    PostDispatch();
}

void TQtDriver::FocusChanged(TCustomForm& form, TWinControl*) {
    TQtFormPeer* peer = Peer(form.Handle());
    if (!peer || !peer->isVisible() || activating_) return;
    // Controls draw their focus (caret, default frame) themselves.
    peer->MarkDirty();
    PostDispatch();
    const TScopedValue activating(activating_, true);
    if (!peer->isActiveWindow()) peer->activateWindow();
    peer->setFocus(Qt::OtherFocusReason);
}

void TQtDriver::ControlDestroying(TControl& control) {
    const auto* windowed = dynamic_cast<const TWinControl*>(&control);
    if (!windowed) return;
    const auto it = peers_.find(windowed->Handle());
    if (it == peers_.end()) return;
    // Hidden at once, freed once Qt is done with its events.
    if (TQtFormPeer* peer = it->second.data()) {
        peer->hide();
        peer->deleteLater();
    }
    peers_.erase(it);
}

void TQtDriver::MessagePosted() {
    messagesPending_ = true;
    PostDispatch();
}

TSize TQtDriver::TextExtent(const TFont& font, std::string_view text) {
    return fonts_.TextExtent(font, text);
}

void TQtDriver::PostDispatch() {
    if (dispatchPosted_) return;
    dispatchPosted_ = true;
    QCoreApplication::postEvent(dispatcher_.get(), new QEvent(DispatchEvent));
}

void TQtDriver::Dispatch() {
    dispatchPosted_ = false;
    if (messagesPending_) {
        messagesPending_ = false;
        Application->ProcessMessages();
    }
    Flush();
}

void TQtDriver::Flush() {
    for (auto& [handle, peer] : peers_)
        if (peer && peer->isVisible()) peer->Sync();
}

TModalResult TQtDriver::RunModal(TCustomForm& form) {
    QEventLoop loop;
    bool closedByDefault = false;
    for (;;) {
        Flush();
        if (form.ModalStepDone()) break;
        if (ModalAnswers().ApplyNext(form)) continue;
        if (!unattended_) {
            loop.processEvents(QEventLoop::WaitForMoreEvents);
            continue;
        }
        loop.processEvents(QEventLoop::AllEvents);
        Flush();
        if (form.ModalStepDone()) break;
        if (ModalAnswers().Pending() > 0) continue;
        if (closedByDefault)
            throw EInvalidOperation("The modal form '" + form.Name() + "' (" + form.Caption() +
                                    ") refuses to close and no answer is queued");
        closedByDefault = true;
        form.SetModalResult(TModalAnswers::DefaultAnswer(form));
    }
    return form.ModalResult();
}

QImage TQtDriver::Grab(const TCustomForm& form) {
    TQtFormPeer* peer = Peer(form.Handle());
    if (!peer || !peer->isVisible())
        throw EInvalidOperation("Form '" + form.Name() + "' has no window to take a picture of");
    Flush();
    return peer->grab().toImage();
}

void TQtDriver::SaveScreenshot(const TCustomForm& form, const std::string& path) {
    if (!Grab(form).save(QString::fromStdString(path), "PNG"))
        throw EInvalidOperation("Cannot write the picture of form '" + form.Name() + "' to " + path);
}

}  // namespace vcl::qt
