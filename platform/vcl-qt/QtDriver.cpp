#include "platform/vcl-qt/QtDriver.h"

#include "platform/vcl-qt/QtFormPeer.h"
#include "platform/vcl-qt/QtInput.h"
#include "platform/vcl-qt/QtPeerDropDown.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtGui/QCursor>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>

#include <vector>

namespace vcl::qt {

namespace {

const QEvent::Type DispatchEvent = static_cast<QEvent::Type>(QEvent::User + 1);

// Qt stacks a widget's children in the order of children(), the last on
// top: makes it the order the model paints them in where they differ.
void Restack(const QWidget& parent, const std::vector<QWidget*>& order) {
    const std::unordered_set<const QObject*> wanted(order.begin(), order.end());
    std::vector<QWidget*> stacked;
    for (QObject* child : parent.children())
        if (wanted.contains(child)) stacked.push_back(static_cast<QWidget*>(child));
    if (stacked == order) return;
    for (QWidget* child : order) child->raise();
}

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
    if (overridingCursor_) QGuiApplication::restoreOverrideCursor();
    // A window takes its child peers with it.
    for (auto& [handle, peer] : peers_)
        if (peer && peer->isWindow()) delete peer.data();
}

TQtPeer* TQtDriver::PeerOf(HWND control) const {
    const auto it = peers_.find(control);
    return it == peers_.end() ? nullptr : it->second.data();
}

TQtFormPeer* TQtDriver::FormPeer(HWND form) const {
    return dynamic_cast<TQtFormPeer*>(PeerOf(form));
}

QWidget* TQtDriver::Window(const TCustomForm& form) const {
    return FormPeer(form.Handle());
}

QWidget* TQtDriver::Peer(const TControl& control) const {
    if (const auto* windowed = dynamic_cast<const TWinControl*>(&control)) return PeerOf(windowed->Handle());
    return control.Parent() ? PeerOf(control.Parent()->Handle()) : nullptr;
}

QWidget* TQtDriver::DropDown(const TControl& comboBox) const {
    const auto* windowed = dynamic_cast<const TWinControl*>(&comboBox);
    const auto it = windowed ? dropDowns_.find(windowed->Handle()) : dropDowns_.end();
    return it != dropDowns_.end() && it->second && it->second->isVisible() ? it->second.data() : nullptr;
}

void TQtDriver::FormShown(TCustomForm& form) {
    // A form placed inside another control shows as a child like any control.
    if (form.Parent()) {
        MarkChanged();
        return;
    }
    TQtFormPeer* window = FormPeer(form.Handle());
    if (!window) {
        window = new TQtFormPeer(*this, form.Handle());
        peers_[form.Handle()] = window;
    }
    // Modality is a property of a hidden window: it is set before showing.
    window->setWindowFlag(Qt::Dialog, form.Modal());
    window->setWindowModality(form.Modal() ? Qt::ApplicationModal : Qt::NonModal);
    MarkFormDirty(*window);
    Flush();
    window->show();
    window->raise();
}

void TQtDriver::FormHidden(TCustomForm& form) {
    if (TQtFormPeer* window = FormPeer(form.Handle())) window->hide();
}

void TQtDriver::Invalidate(TControl& control) {
    const auto* top = dynamic_cast<const TWinControl*>(&TopLevel(control));
    if (!top || !PeerOf(top->Handle())) return;
    // The nearest peer paints the control: its own, or its parent's for a graphic control.
    for (const TControl* painter = &control; painter; painter = painter->Parent()) {
        const auto* windowed = dynamic_cast<const TWinControl*>(painter);
        if (TQtPeer* peer = windowed ? PeerOf(windowed->Handle()) : nullptr) {
            peer->MarkDirty();
            break;
        }
    }
    MarkChanged();
}

void TQtDriver::FocusChanged(TCustomForm& form, TWinControl* control) {
    TQtFormPeer* window = FormPeer(form.Handle());
    if (!window || !window->isVisible() || syncingFocus_) return;
    // Controls draw their focus (caret, default frame) themselves: the whole form may change.
    MarkFormDirty(*window);
    Flush();
    TQtPeer* target = control ? PeerOf(control->Handle()) : nullptr;
    if (!target || !target->isVisible()) target = window;
    const TScopedValue syncing(syncingFocus_, true);
    if (!window->isActiveWindow()) window->activateWindow();
    target->setFocus(Qt::OtherFocusReason);
}

void TQtDriver::ControlDestroying(TControl& control) {
    const auto* windowed = dynamic_cast<const TWinControl*>(&control);
    if (!windowed) return;
    const auto it = peers_.find(windowed->Handle());
    if (it == peers_.end()) return;
    // Hidden at once, freed once Qt is done with its events (it may be
    // handling one right now).
    if (TQtPeer* peer = it->second.data()) {
        peer->Forget();
        peer->hide();
        peer->deleteLater();
    }
    peers_.erase(it);
    // A combo box's list is a child of its peer and goes with it.
    if (const auto dropDown = dropDowns_.find(windowed->Handle()); dropDown != dropDowns_.end()) {
        if (TQtDropDown* list = dropDown->second.data()) {
            list->Forget();
            list->Close();
        }
        dropDowns_.erase(dropDown);
    }
}

void TQtDriver::MessagePosted() {
    messagesPending_ = true;
    PostDispatch();
}

void TQtDriver::ScreenCursorChanged(TCursor cursor) {
    if (cursor == crDefault) {
        if (overridingCursor_) QGuiApplication::restoreOverrideCursor();
        overridingCursor_ = false;
        return;
    }
    const QCursor shown(CursorShape(cursor));
    if (overridingCursor_) QGuiApplication::changeOverrideCursor(shown);
    else QGuiApplication::setOverrideCursor(shown);
    overridingCursor_ = true;
}

TSize TQtDriver::TextExtent(const TFont& font, std::string_view text) {
    return fonts_.TextExtent(font, text);
}

void TQtDriver::MarkChanged() {
    changed_ = true;
    PostDispatch();
}

void TQtDriver::MarkFormDirty(TQtFormPeer& window) {
    for (auto& [handle, peer] : peers_)
        if (peer && (peer == &window || window.isAncestorOf(peer))) peer->MarkDirty();
    MarkChanged();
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
    if (!changed_) return;
    changed_ = false;
    std::vector<QPointer<TQtFormPeer>> windows;
    for (auto& [handle, peer] : peers_)
        if (auto* window = dynamic_cast<TQtFormPeer*>(peer.data())) windows.emplace_back(window);
    std::unordered_set<HWND> showing;
    for (const QPointer<TQtFormPeer>& window : windows) {
        TCustomForm* form = window ? window->Form() : nullptr;
        if (!form || !form->Showing()) continue;
        window->Sync();
        SyncChildren(*form, *window, showing);
    }
    // Peers of controls that stopped showing (hidden, taken off their
    // parent, or on a hidden form) are hidden and kept.
    for (auto it = peers_.begin(); it != peers_.end();) {
        TQtPeer* peer = it->second.data();
        if (!peer) {
            it = peers_.erase(it);
            continue;
        }
        if (!peer->isWindow() && !showing.contains(it->first) && !peer->isHidden()) peer->hide();
        ++it;
    }
    // The list of a combo box that stopped showing closes with it (and opens
    // again when the combo box shows, should the model still have it dropped down).
    for (auto it = dropDowns_.begin(); it != dropDowns_.end();) {
        if (!it->second) {
            it = dropDowns_.erase(it);
            continue;
        }
        if (!showing.contains(it->first) && it->second->isVisible()) it->second->Close();
        ++it;
    }
}

void TQtDriver::SyncDropDown(const TWinControl& comboBox, TQtPeer& peer) {
    const bool dropped = static_cast<const TCustomComboBox&>(comboBox).DroppedDown();
    QPointer<TQtDropDown>& dropDown = dropDowns_[comboBox.Handle()];
    if (!dropped) {
        if (dropDown && dropDown->isVisible()) dropDown->Close();
        return;
    }
    if (!dropDown) dropDown = new TQtDropDown(*this, comboBox.Handle(), &peer);
    dropDown->Open(peer);
}

void TQtDriver::SyncChildren(TWinControl& container, TQtPeer& peer, std::unordered_set<HWND>& showing) {
    std::vector<QWidget*> order;
    for (int i = 0; i < container.ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(container.Controls(i));
        if (!child || !child->Visible()) continue;
        TQtPeer* childPeer = PeerOf(child->Handle());
        if (!childPeer) {
            childPeer = new TQtPeer(*this, child->Handle(), &peer);
            peers_[child->Handle()] = childPeer;
        } else if (childPeer->parentWidget() != &peer) {
            childPeer->setParent(&peer);
            childPeer->MarkDirty();
        }
        showing.insert(child->Handle());
        childPeer->Sync();
        if (dynamic_cast<TCustomComboBox*>(child)) SyncDropDown(*child, *childPeer);
        SyncChildren(*child, *childPeer, showing);
        if (childPeer->isHidden()) childPeer->show();
        order.push_back(childPeer);
    }
    Restack(peer, order);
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
    TQtFormPeer* peer = FormPeer(form.Handle());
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
