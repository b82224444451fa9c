#include "platform/vcl-qt/QtFormPeer.h"

#include "platform/vcl-qt/QtDriver.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QResizeEvent>

namespace vcl::qt {

TQtFormPeer::TQtFormPeer(TQtDriver& driver, HWND form) : TQtPeer(driver, form, nullptr, Qt::Window) {
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TCustomForm* TQtFormPeer::Form() const {
    return dynamic_cast<TCustomForm*>(Control());
}

QRect TQtFormPeer::WantedGeometry(const TWinControl& form) const {
    const TPoint origin = form.ClientOrigin();
    return QRect(origin.X, origin.Y, form.ClientWidth(), form.ClientHeight());
}

void TQtFormPeer::Sync() {
    if (TCustomForm* form = Form()) setWindowTitle(QString::fromStdString(form->Caption()));
    TQtPeer::Sync();
}

void TQtFormPeer::closeEvent(QCloseEvent* event) {
    // The form decides: its close query runs and it hides itself when it agrees.
    event->ignore();
    AsUserInput(Handle(), [&] {
        if (TCustomForm* form = Form()) form->Perform(WM_CLOSE);
    });
    Driver().Flush();
}

void TQtFormPeer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only a size the user gave the window goes back to the form.
    if (!event->spontaneous() || size() == Applied().size()) return;
    Applied().setSize(size());
    AsUserInput(Handle(), [&] {
        if (TCustomForm* form = Form()) {
            form->SetClientWidth(width());
            form->SetClientHeight(height());
        }
    });
}

}  // namespace vcl::qt
