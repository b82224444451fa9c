#pragma once
// The list of a combo box while it is dropped down: a Qt popup below the
// combo box's peer. It shows the combo box's items through a model list box
// painted like any control; a click on an item chooses it as the user's
// choice (the model closes the list), a click outside closes the list, and
// keys go to the model's focused control (the combo box) like any peer's.
// The driver opens it while the model says DroppedDown and hides it when
// the model closes it.

#include "platform/vcl-qt/QtPeer.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl::qt {

class TQtDropDown : public TQtPeer {
public:
    TQtDropDown(TQtDriver& driver, HWND comboBox, QWidget* comboPeer);
    ~TQtDropDown() override;

    TCustomComboBox* ComboBox() const { return dynamic_cast<TCustomComboBox*>(Control()); }
    // Opens the list below the combo box's peer, or repaints it when open.
    void Open(QWidget& comboPeer);
    // Hides the list as the model asks, without telling the model.
    void Close();
    // The list as it is shown (its items and the chosen one).
    const TCustomListBox& List() const { return *list_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseDoubleClickEvent(QMouseEvent*) override {}
    void hideEvent(QHideEvent* event) override;

private:
    // Fills the list from the combo box and sizes it: as many rows as the
    // combo box drops down (at least one), as wide as the combo box.
    void Fill(const TCustomComboBox& comboBox);

    TListBox* list_;
    bool closing_ = false;
};

}  // namespace vcl::qt
