#include "suite/shell/window/WindowShell.h"

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtKeys.h"
#include "platform/vcl/UIDriver.h"
#include "suite/shell/ScriptSyntax.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtGui/QInputMethodEvent>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

namespace shell::window {

struct TWindowSystem::TState {
    TState(int& argc, char** argv) : application(argc, argv) {}
    QApplication application;
};

TWindowSystem::TWindowSystem(int& argc, char** argv) : state_(std::make_unique<TState>(argc, argv)) {}

TWindowSystem::~TWindowSystem() = default;

namespace {

const QEvent::Type FocusEventType = static_cast<QEvent::Type>(QEvent::User + 58);

// Asks for the focus of a control, by its handle.
class TFocusEvent : public QEvent {
public:
    explicit TFocusEvent(vcl::HWND control) : QEvent(FocusEventType), control_(control) {}
    vcl::HWND Control() const { return control_; }

private:
    vcl::HWND control_;
};

// Moves the model's focus when its event arrives; the control may be gone by then.
class TFocusReceiver : public QObject {
public:
    bool event(QEvent* event) override {
        if (event->type() != FocusEventType) return QObject::event(event);
        vcl::TWinControl* control = vcl::FindControl(static_cast<TFocusEvent*>(event)->Control());
        if (!control) return true;
        try {
            control->SetFocus();
        } catch (...) {
            vcl::Application->HandleException(vcl::GetParentForm(control));
        }
        return true;
    }
};

// The Qt driver as a script runs it: every modal form is reported, one that
// finds no queued answer closes with its default, and posted messages wait
// for the script's wait.
class TScriptDriver : public vcl::qt::TQtDriver {
public:
    explicit TScriptDriver(TModalShown shown) : shown_(std::move(shown)) {
        SetAnswerUnattended(true);
        vcl::SetUIDriver(this);
    }
    ~TScriptDriver() override { vcl::SetUIDriver(nullptr); }

    vcl::TModalResult RunModal(vcl::TCustomForm& form) override {
        shown_(form);
        return TQtDriver::RunModal(form);
    }
    void MessagePosted() override {}

private:
    TModalShown shown_;
};

bool IsTypedKey(char32_t character) { return character >= 0x20 && character < 0x7F; }

class TWindowInput : public TScriptInput {
public:
    void Attach(TModalShown shown) override { driver_ = std::make_unique<TScriptDriver>(std::move(shown)); }

    void Focus(vcl::TWinControl& control) override {
        QCoreApplication::postEvent(&focus_, new TFocusEvent(control.Handle()));
        QCoreApplication::sendPostedEvents(&focus_, FocusEventType);
        Settle();
    }

    void Key(vcl::TWinControl& target, vcl::WORD key, vcl::TShiftState shift) override {
        QWindow& window = WindowOf(target);
        const int qtKey = vcl::qt::QtKey(key);
        if (qtKey == 0) throw EScriptError("the key " + std::to_string(key) + " has no key on a keyboard");
        // The model's own text of the key, so that both sides type the same characters.
        const char32_t character = vcl::KeyToChar(key, shift);
        const QString text = character != 0 ? QString::fromUcs4(&character, 1) : QString();
        QTest::sendKeyEvent(QTest::Click, &window, static_cast<Qt::Key>(qtKey), text, vcl::qt::Modifiers(shift));
        Settle();
    }

    // ASCII goes key by key; a run of other characters as one input-method
    // commit. Typing stops when a character took the control away.
    void Type(vcl::TWinControl& control, const std::string& text) override {
        const vcl::HWND handle = control.Handle();
        const std::u32string characters = QString::fromStdString(text).toStdU32String();
        for (std::size_t i = 0; i < characters.size() && vcl::FindControl(handle) == &control;) {
            if (IsTypedKey(characters[i])) {
                QTest::keyClick(&WindowOf(control), static_cast<char>(characters[i]));
                ++i;
            } else {
                std::size_t end = i;
                while (end < characters.size() && !IsTypedKey(characters[end])) ++end;
                Commit(control, QString::fromStdU32String(characters.substr(i, end - i)));
                i = end;
            }
            Settle();
        }
    }

    void Click(vcl::TControl& control) override {
        vcl::TCustomForm& form = FormOf(control);
        QWindow& window = WindowOf(form);
        const vcl::TPoint middle = MiddleInForm(control);
        if (!QRect(QPoint(0, 0), window.size()).contains(QPoint(middle.X, middle.Y)))
            throw EScriptError("the middle of \"" + control.Name() + "\" lies outside the window of " + form.Name());
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(middle.X, middle.Y));
        Settle();
    }

    void DeliverMessages() override {
        Settle();
        vcl::Application->ProcessMessages();
        Settle();
    }

    void Screenshot(vcl::TCustomForm& form, const std::string& fileName) override {
        Settle();
        try {
            driver_->SaveScreenshot(form, fileName);
        } catch (const vcl::EInvalidOperation& e) {
            throw EScriptError(e.Message());
        }
    }

    // Qt's pending events handled and the windows brought up to date; a
    // second round takes what the first set off.
    void Settle() override {
        for (int round = 0; round < 2; ++round) {
            driver_->Flush();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        driver_->Flush();
    }

private:
    static vcl::TCustomForm& FormOf(vcl::TControl& control) {
        if (auto* form = dynamic_cast<vcl::TCustomForm*>(&control)) return *form;
        vcl::TCustomForm* form = vcl::GetParentForm(&control);
        if (!form) throw EScriptError("the control \"" + control.Name() + "\" is on no form");
        return *form;
    }

    // The window of the control's form, shown and exposed.
    QWindow& WindowOf(vcl::TControl& control) {
        vcl::TCustomForm& form = FormOf(control);
        driver_->Flush();
        QWidget* widget = driver_->Window(form);
        if (!widget || !widget->isVisible() || !widget->windowHandle())
            throw EScriptError("the form " + form.Name() + " has no window");
        QWindow& window = *widget->windowHandle();
        if (!window.isExposed() && !QTest::qWaitForWindowExposed(&window))
            throw EScriptError("the window of the form " + form.Name() + " does not show");
        return window;
    }

    // The middle of the control in its form's client area, where its window's area starts.
    static vcl::TPoint MiddleInForm(const vcl::TControl& control) {
        const vcl::TPoint middle{control.Left() + control.Width() / 2, control.Top() + control.Height() / 2};
        if (!control.Parent()) return {control.Width() / 2, control.Height() / 2};
        return control.Parent()->ClientToTopLevel(middle);
    }

    // An input method's commit to Qt's focus widget, or the form's window when none has it.
    void Commit(vcl::TWinControl& control, const QString& text) {
        QWidget* target = QApplication::focusWidget();
        if (!target) target = driver_->Window(FormOf(control));
        if (!target) throw EScriptError("the form of \"" + control.Name() + "\" has no window");
        QInputMethodEvent event;
        event.setCommitString(text);
        event.setAccepted(false);
        QCoreApplication::sendEvent(target, &event);
        // A window without input-method support ignores the commit: say so rather than lose the text.
        if (!event.isAccepted())
            throw EScriptError("the window of \"" + control.Name() + "\" took no input-method text (\"" +
                               text.toStdString() + "\")");
    }

    std::unique_ptr<TScriptDriver> driver_;
    TFocusReceiver focus_;
};

}  // namespace

std::unique_ptr<TScriptInput> MakeWindowInput() { return std::make_unique<TWindowInput>(); }

void RunUntilClosed(const std::function<std::unique_ptr<vcl::TCustomForm>()>& make) {
    vcl::qt::TQtDriver driver;
    vcl::SetUIDriver(&driver);
    {
        std::unique_ptr<vcl::TCustomForm> form = make();
        const vcl::HWND handle = form->Handle();
        form->Show();
        QEventLoop loop;
        while (vcl::FindControl(handle) == form.get() && form->Visible()) {
            driver.Flush();
            loop.processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    vcl::Application->ProcessMessages();
    vcl::SetUIDriver(nullptr);
}

}  // namespace shell::window
