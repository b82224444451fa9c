/*
 * Shows a combo box's items in a Qt popup placed just under the combo box's peer. Open copies the
 * items, font, row height and selection into a private list box, sizes it and places the popup
 * there, and paintEvent paints that list box like a control. A left press on a row selects the
 * item in the model as user input. Close hides the popup without telling the model, while any
 * other hide, such as Qt closing the popup, sets the model's DroppedDown to false.
 */
#include "platform/vcl-qt/QtPeerDropDown.h"

#include "platform/vcl-qt/QtDriver.h"
#include "platform/vcl-qt/QtPaint.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

#include <algorithm>

namespace vcl::qt {

namespace {

// The list's frame below its last row.
constexpr int FrameHeight = 2;

}  // namespace

TQtDropDown::TQtDropDown(TQtDriver& driver, HWND comboBox, QWidget* comboPeer)
    : TQtPeer(driver, comboBox, comboPeer, Qt::Popup), list_(new TListBox(nullptr)) {}

TQtDropDown::~TQtDropDown() {
    list_->Free();
}

void TQtDropDown::Fill(const TCustomComboBox& comboBox) {
    list_->Items()->Assign(comboBox.Items());
    list_->SetFont(comboBox.Font());
    list_->SetItemHeight(comboBox.ItemHeight());
    // The row count is the item count kept within 1..DropDownCount, with DropDownCount read as at
    // least 1. For example, 20 items with DropDownCount 8 give 8 rows, and an empty list still
    // gets 1 row.
    const int rows = std::clamp(comboBox.Items()->Count(), 1, std::max(1, comboBox.DropDownCount()));
    list_->SetBounds(0, 0, comboBox.Width(), rows * list_->ItemHeight() + FrameHeight);
    list_->SetItemIndex(comboBox.ItemIndex());
}

void TQtDropDown::Open(QWidget& comboPeer) {
    const TCustomComboBox* comboBox = ComboBox();
    if (!comboBox) return;
    Fill(*comboBox);
    const QPoint below = comboPeer.mapToGlobal(QPoint(0, comboPeer.height()));
    setGeometry(QRect(below, QSize(list_->Width(), list_->Height())));
    if (!isVisible()) show();
    update();
}

void TQtDropDown::Close() {
    // closing_ is true only while hide() runs, so hideEvent treats this hide as the model's own
    // and does not call back into it.
    const TScopedValue closing(closing_, true);
    hide();
}

void TQtDropDown::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintControl(*list_, painter, Driver().Fonts(), width(), height());
}

void TQtDropDown::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const QPoint at = event->position().toPoint();
    // A press outside closes the list, as the user means it to (hideEvent tells the model).
    if (!rect().contains(at)) {
        hide();
        return;
    }
    const int index = list_->ItemAtPos({at.x(), at.y()});
    // Right or middle presses, and presses on empty space below the rows (index -1), change
    // nothing.
    if (event->button() != Qt::LeftButton || index < 0) return;
    AsUserInput(Handle(), [&] {
        if (TCustomComboBox* comboBox = ComboBox()) comboBox->SelectItem(index);
    });
    Driver().Flush();
}

void TQtDropDown::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (closing_) return;
    // Qt closed the popup (a press elsewhere): the list is closed in the model too.
    AsUserInput(Handle(), [&] {
        if (TCustomComboBox* comboBox = ComboBox(); comboBox && comboBox->DroppedDown()) comboBox->SetDroppedDown(false);
    });
}

}  // namespace vcl::qt
