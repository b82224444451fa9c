#pragma once
// Data-aware controls: the edit bound to a field of a data source.

#include "platform/vcl/DB.h"
#include "platform/vcl/Mask.h"

namespace vcl {

// An edit showing a field of the data source's current record: the field's
// display text, or its edit text while the edit has the focus and the field
// can be changed. Typing starts editing the record (the data source's
// AutoEdit) and is refused when the field cannot be changed; Esc takes the
// field's value back. The typed text goes to the field (its OnSetText) when
// the record is posted or the edit is left. The field's EditMask applies.
class TDBEdit : public TCustomMaskEdit {
public:
    explicit TDBEdit(TComponent* owner);
    ~TDBEdit() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* dataSource);
    const std::string& DataField() const { return link_.FieldName(); }
    void SetDataField(const std::string& name) { link_.SetFieldName(name); }
    // The bound field while the dataset is open, or nullptr.
    TField* Field() const { return link_.Field(); }
    // The field is shown but not changed through this edit.
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool readOnly) override { link_.SetReadOnly(readOnly); }

protected:
    void HandleEditKey(WORD key, TShiftState shift) override;
    void HandleEditChar(char32_t key) override;
    void TextChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Shows the field's value.
    void DataChange();
    // Hands the typed text to the field.
    void UpdateData();
    // Starts editing the record; false when the field cannot be changed now.
    bool StartEdit();

    TFieldDataLink link_;
    bool loading_ = false;
};

}  // namespace vcl
