/*
 * Implements the data-aware edit. The field data link calls DataChange to show the field and
 * UpdateData to collect the typed text, and the key handlers start editing through the link before
 * the mask edit acts on a key. The loading_ flag separates text the edit writes itself from text
 * the user types, so only typing marks the link as modified. Leaving the edit hands the text to
 * the field; if the field refuses it, the edit keeps the focus.
 */
#include "platform/vcl/DBCtrls.h"

namespace vcl {

const TClassInfo& TDBEdit::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TDBEdit>(
        "TDBEdit", &TCustomMaskEdit::StaticClass(), [](TPropertyTable<TDBEdit>& p) {
            p.Property("DataField", &TDBEdit::DataField, &TDBEdit::SetDataField);
            p.Property("DataSource", &TDBEdit::DataSource, &TDBEdit::SetDataSource);
            p.Property("ReadOnly", &TDBEdit::ReadOnly, &TDBEdit::SetReadOnly);
        });
    return info;
}

TDBEdit::TDBEdit(TComponent* owner) : TCustomMaskEdit(owner) {
    // Only these two link callbacks are routed to the edit; the editing and active callbacks stay
    // unset.
    link_.OnDataChange = [this] { DataChange(); };
    link_.OnUpdateData = [this] { UpdateData(); };
}

TDBEdit::~TDBEdit() = default;

void TDBEdit::SetDataSource(TDataSource* dataSource) {
    if (dataSource == link_.DataSource()) return;
    // Moves the free notification to the new source, so Notification below can drop the link when
    // that source is destroyed.
    if (link_.DataSource()) RemoveFreeNotification(link_.DataSource());
    link_.SetDataSource(dataSource);
    if (dataSource) FreeNotification(dataSource);
}

void TDBEdit::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == link_.DataSource()) link_.SetDataSource(nullptr);
    TCustomMaskEdit::Notification(component, operation);
}

void TDBEdit::DataChange() {
    const TField* field = link_.Field();
    // Text written below counts as loaded, so TextChanged does not mark the link modified; the
    // scoped value restores the flag on every return path.
    const TScopedValue loading(loading_, true);
    if (!field) {
        SetEditMask("");
        SetTextBuf("");
        return;
    }
    if (field->EditMask() != EditMask()) SetEditMask(field->EditMask());
    // The edit text is shown only while the edit is focused and the field can be written;
    // otherwise the display text is shown.
    SetTextBuf(Focused() && link_.CanModify() ? field->Text() : field->DisplayText());
}

void TDBEdit::UpdateData() {
    // The mask check runs before SetText, so the field receives the text only after that check.
    ValidateEdit();
    link_.Field()->SetText(Text());
}

bool TDBEdit::StartEdit() {
    // The order matters: without a field, Edit is never tried, and CanModify is checked only after
    // Edit has had its chance to start editing.
    return link_.Field() && link_.Edit() && link_.CanModify();
}

void TDBEdit::TextChanged() {
    TCustomMaskEdit::TextChanged();
    // Only typed changes mark the control's text as differing from the field.
    if (!loading_) link_.Modified();
}

void TDBEdit::HandleEditKey(WORD key, TShiftState shift) {
    // Delete removes text, so it needs an edit to start, just as a typed character does; other
    // keys pass through without checking.
    if (key == VK_DELETE && !StartEdit()) return;
    TCustomMaskEdit::HandleEditKey(key, shift);
}

void TDBEdit::HandleEditChar(char32_t key) {
    // Esc (0x1B) drops the control's edit and shows the field again, instead of reaching the mask
    // edit.
    if (key == 0x1B) {
        link_.Reset();
        SelectAll();
        return;
    }
    // Backspace and printable characters change the text; other control characters and DEL (0x7F)
    // pass through without starting an edit.
    const bool editing = key == 0x08 || (key >= 0x20 && key != 0x7F);
    if (editing && !StartEdit()) return;
    TCustomMaskEdit::HandleEditChar(key);
}

void TDBEdit::DoEnter() {
    // The edit text replaces the display text while the edit has the focus.
    if (!link_.IsModified()) DataChange();
    TCustomMaskEdit::DoEnter();
}

void TDBEdit::DoExit() {
    // When the field rejects the text, the edit keeps the focus with its text selected and
    // rethrows, so the base DoExit is skipped.
    try {
        link_.UpdateRecord();
    } catch (...) {
        SelectAll();
        if (CanFocus()) SetFocus();
        throw;
    }
    TCustomMaskEdit::DoExit();
    // After leaving, the display text replaces the edit text unless the link still reports a
    // modification.
    if (!link_.IsModified()) DataChange();
}

}  // namespace vcl
