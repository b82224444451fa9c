#pragma once
// Datasets: records of typed fields with a cursor, editing and posting;
// data sources that connect datasets to controls through data links; and an
// in-memory client dataset. Datasets that read a database or a server derive
// from TDataSet (filling FieldDefs and the records when they open) or from
// TCustomClientDataSet (feeding it a data packet).

#include "platform/rtl/Variant.h"
#include "platform/vcl/Classes.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// A failure of a dataset or field operation.
class EDatabaseError : public rtl::Exception {
public:
    using Exception::Exception;
};

enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftAutoInc,
    ftMemo,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftVariant
};
template <> const TTypeInfo& TTypeInfoOf<TFieldType>::Get();

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };
template <> const TTypeInfo& TTypeInfoOf<TDataSetState>::Get();

// What happened to a dataset, as data sources and data links are told.
enum TDataEvent {
    deFieldChange,      // a field of the current record changed (Info: the field)
    deRecordChange,     // the current record changed
    deDataSetChange,    // records were added, deleted or replaced
    deDataSetScroll,    // the cursor moved
    deLayoutChange,     // the fields changed (opening, closing)
    deUpdateRecord,     // the record is about to be posted: controls hand over their edits
    deUpdateState,      // the state changed
};

class TDataSet;
class TField;
class TDataSource;

using TFieldNotifyEvent = TEvent<TField*>;
// The text of a field: Text is filled by the handler; DisplayText tells
// whether it is for showing (true) or for editing (false).
using TFieldGetTextEvent = TEvent<TField*, std::string&, bool>;
// Takes a text typed for the field and stores the value.
using TFieldSetTextEvent = TEvent<TField*, const std::string&>;
using TDataSetNotifyEvent = TEvent<TDataSet*>;

// ---- Fields ------------------------------------------------------------------------------

// A column of a dataset, read and written in the current record. Values are
// stored in the field's type; texts convert both ways (OnGetText and
// OnSetText take over the text when set). Writing needs the dataset in edit
// or insert state.
class TField : public TComponent {
public:
    explicit TField(TComponent* owner);
    ~TField() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TDataSet* DataSet() const { return dataSet_; }
    // Adds the field to the dataset's fields (or takes it out with nullptr).
    void SetDataSet(TDataSet* dataSet);
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The caption for the field; the field name until one is set.
    const std::string& DisplayLabel() const { return displayLabel_.empty() ? fieldName_ : displayLabel_; }
    void SetDisplayLabel(const std::string& label) { displayLabel_ = label; }
    const std::string& DisplayName() const { return DisplayLabel(); }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    int Size() const { return size_; }
    void SetSize(int size) { size_ = size; }
    int DisplayWidth() const { return displayWidth_ > 0 ? displayWidth_ : size_; }
    void SetDisplayWidth(int width) { displayWidth_ = width; }
    bool Required() const { return required_; }
    void SetRequired(bool required) { required_ = required; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool Visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }
    const std::string& EditMask() const { return editMask_; }
    void SetEditMask(const std::string& mask) { editMask_ = mask; }
    // The position among the dataset's fields; -1 without dataset.
    int Index() const;

    // The value of the current record; Null for none.
    rtl::Variant Value() const;
    void SetValue(const rtl::Variant& value);
    bool IsNull() const { return Value().IsEmptyOrNull(); }
    void Clear() { SetValue(rtl::Variant::Null()); }
    // Conversions: a Null value reads as "", 0, false or date 0. Texts that
    // do not convert raise rtl::EConvertError.
    std::string AsString() const;
    void SetAsString(const std::string& text);
    int AsInteger() const;
    void SetAsInteger(int value) { SetValue(rtl::Variant(value)); }
    double AsFloat() const;
    void SetAsFloat(double value) { SetValue(rtl::Variant(value)); }
    bool AsBoolean() const;
    void SetAsBoolean(bool value) { SetValue(rtl::Variant(value)); }
    rtl::TDateTime AsDateTime() const;
    void SetAsDateTime(rtl::TDateTime value) { SetValue(rtl::Variant(value)); }

    // The text for editing and for showing (OnGetText when set, else AsString).
    std::string Text() const { return GetText(false); }
    std::string DisplayText() const { return GetText(true); }
    // Stores a typed text (OnSetText when set, else SetAsString).
    void SetText(const std::string& text);
    // The field may be written now (dataset editable, field not read-only).
    bool CanModify() const;

    TFieldNotifyEvent OnChange;
    TFieldNotifyEvent OnValidate;
    TFieldGetTextEvent OnGetText;
    TFieldSetTextEvent OnSetText;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void BeforeDestruction() override;

private:
    friend class TDataSet;
    std::string GetText(bool displayText) const;
    rtl::Variant Converted(const rtl::Variant& value) const;

    TDataSet* dataSet_ = nullptr;
    std::string fieldName_;
    std::string displayLabel_;
    TFieldType dataType_ = ftString;
    int size_ = 0;
    int displayWidth_ = 0;
    bool required_ = false;
    bool readOnly_ = false;
    bool visible_ = true;
    std::string editMask_;
    // The column of the record the field reads; -1 while the dataset is closed.
    int fieldNo_ = -1;
};

// The fields of a dataset, in order.
class TFields {
public:
    int Count() const { return static_cast<int>(fields_.size()); }
    TField* Fields(int index) const;
    TField* operator[](int index) const { return Fields(index); }
    // Names compare without regard to case.
    TField* FindField(std::string_view name) const;
    // Raises EDatabaseError "Field 'X' not found".
    TField* FieldByName(std::string_view name) const;
    int IndexOf(const TField* field) const;

private:
    friend class TDataSet;
    std::vector<TField*> fields_;
};

// The description of a column a dataset's records hold.
struct TFieldDef {
    std::string Name;
    TFieldType DataType = ftString;
    int Size = 0;
    bool Required = false;
};

class TFieldDefs {
public:
    int Count() const { return static_cast<int>(defs_.size()); }
    const TFieldDef& Items(int index) const;
    void Add(const std::string& name, TFieldType type, int size = 0, bool required = false);
    // The position of the definition (names without regard to case); -1 when none.
    int IndexOf(std::string_view name) const;
    void Clear() { defs_.clear(); }

private:
    std::vector<TFieldDef> defs_;
};

// ---- Datasets -----------------------------------------------------------------------------

enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption>;

// Records with a cursor. Opening binds the fields to the field definitions
// (making a field for each definition when none were made beforehand; those
// go away again on closing). The cursor starts on the first record; Next on
// the last sets Eof, Prior on the first Bof. Edit, Append and Insert start
// changing a record, Post stores it (Required fields must have a value),
// Cancel drops it; moving the cursor posts first. Data sources are told of
// every change.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent* owner);
    ~TDataSet() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    TDataSetState State() const { return state_; }

    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(std::string_view name) const { return fields_.FindField(name); }
    TField* FieldByName(std::string_view name) const { return fields_.FieldByName(name); }
    rtl::Variant FieldValues(std::string_view name) const { return FieldByName(name)->Value(); }
    void SetFieldValues(std::string_view name, const rtl::Variant& value) { FieldByName(name)->SetValue(value); }

    // Navigation (raising EDatabaseError on a closed dataset).
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves by `distance` records; returns how far the cursor moved.
    int MoveBy(int distance);
    bool Bof() const { return bof_; }
    bool Eof() const { return eof_; }
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    // The current record's number from 1; 0 when there is none (or while inserting).
    int RecNo() const;
    void SetRecNo(int recNo);

    void Edit();
    void Append();
    void Insert();
    void Post();
    void Cancel();
    void Delete();
    // Appends a record with the values in field order and posts it.
    void AppendRecord(const std::vector<rtl::Variant>& values);
    // Posts a pending edit.
    void CheckBrowseMode();
    // The current record was changed since Edit, Append or Insert.
    bool Modified() const { return modified_; }
    bool CanModify() const { return Active() && !readOnly_; }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Moves to the first record whose fields (names separated by ";") have
    // the values; false (and no move) when there is none.
    bool Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues, TLocateOptions options = {});

    // While disabled, data sources are not told of changes; enabling tells them once.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    TDataSetNotifyEvent BeforeOpen;
    TDataSetNotifyEvent AfterOpen;
    TDataSetNotifyEvent BeforeClose;
    TDataSetNotifyEvent AfterClose;
    TDataSetNotifyEvent BeforeInsert;
    TDataSetNotifyEvent AfterInsert;
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforePost;
    TDataSetNotifyEvent AfterPost;
    TDataSetNotifyEvent BeforeCancel;
    TDataSetNotifyEvent AfterCancel;
    TDataSetNotifyEvent BeforeDelete;
    TDataSetNotifyEvent AfterDelete;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent OnNewRecord;

protected:
    using Record = std::vector<rtl::Variant>;

    // Fills FieldDefs and the records when the dataset opens (the base keeps what is there).
    virtual void InternalOpen() {}
    // Releases what the dataset read; the base drops the records.
    virtual void InternalClose();
    // A posted record (a new one when `inserted`) at that position, and a
    // record about to be deleted: descendants write them through.
    virtual void InternalPost(int index, const Record& record, bool inserted) {}
    virtual void InternalDelete(int index, const Record& record) {}

    std::vector<Record>& Records() { return records_; }
    const std::vector<Record>& Records() const { return records_; }
    // After the records were reordered: where the posted record now is (the base leaves them).
    virtual int ArrangeRecords(int posted) { return posted; }
    // The records were replaced or reordered: the cursor goes to the record
    // at `current` (-1: the first) and the data sources are told.
    void RecordsReplaced(int current);
    // The position of the current record in Records(); -1 when there is none.
    int CurrentIndex() const { return current_; }
    // Tells the data sources (unless controls are disabled).
    void DataEvent(TDataEvent event, TField* field = nullptr);
    void Notification(TComponent* component, TOperation operation) override;
    void BeforeDestruction() override;
    void CheckActive() const;

private:
    friend class TField;
    friend class TDataSource;
    const rtl::Variant& FieldData(const TField& field) const;
    void SetFieldData(TField& field, const rtl::Variant& value);
    void AddField(TField* field);
    void RemoveField(TField* field);
    void BindFields();
    void ReleaseFields();
    void StartInsert(int position);
    void CheckRequired() const;
    void MoveTo(int index);
    void SetState(TDataSetState state);

    TDataSetState state_ = dsInactive;
    TFieldDefs fieldDefs_;
    TFields fields_;
    std::vector<TField*> defaultFields_;
    std::vector<Record> records_;
    Record buffer_;
    int current_ = -1;
    int insertAt_ = -1;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    bool readOnly_ = false;
    int disableCount_ = 0;
    bool changedWhileDisabled_ = false;
    std::vector<TDataSource*> dataSources_;
};

// An in-memory dataset: CreateDataSet makes an empty one from FieldDefs,
// Data reads and replaces all records as a Variant array of records (each a
// Variant array of the values in field-definition order). IndexFieldNames
// keeps the records in the order of those fields.
class TCustomClientDataSet : public TDataSet {
public:
    explicit TCustomClientDataSet(TComponent* owner);

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    void CreateDataSet();
    // Deletes every record.
    void EmptyDataSet();
    rtl::Variant Data() const;
    // Replaces the records (and opens the dataset).
    void SetData(const rtl::Variant& data);
    const std::string& IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const std::string& names);
    // Moves to the first record whose index fields have the values; false when none.
    bool FindKey(const std::vector<rtl::Variant>& values);

protected:
    // Opening needs a data packet: CreateDataSet, Data or a descendant's
    // SetPacket made one. The records are put in index order.
    void InternalOpen() override;
    void InternalClose() override;
    int ArrangeRecords(int posted) override;
    // The records the next opening takes (each in field-definition order).
    void SetPacket(std::vector<Record> records);

private:
    // Orders the records by the index fields; returns each old position's new one.
    std::vector<int> SortRecords();

    bool hasPacket_ = false;
    std::vector<Record> packet_;
    std::string indexFieldNames_;
};

// ---- Data sources and data links ----------------------------------------------------------------

class TDataLink;

using TDataChangeEvent = TEvent<TObject*, TField*>;

// Connects a dataset to data-aware controls (through their data links).
class TDataSource : public TComponent {
public:
    explicit TDataSource(TComponent* owner);
    ~TDataSource() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Typing into a control starts editing the dataset.
    bool AutoEdit() const { return autoEdit_; }
    void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
    TDataSetState State() const { return dataSet_ && enabled_ ? dataSet_->State() : dsInactive; }
    // Starts editing when AutoEdit allows.
    void Edit();

    TDataChangeEvent OnDataChange;
    TNotifyEvent OnStateChange;
    TNotifyEvent OnUpdateData;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void BeforeDestruction() override;

private:
    friend class TDataSet;
    friend class TDataLink;
    void DataEvent(TDataEvent event, TField* field);
    void ActiveChanged();

    TDataSet* dataSet_ = nullptr;
    bool enabled_ = true;
    bool autoEdit_ = true;
    std::vector<TDataLink*> links_;
};

// The link of a data-aware control to a data source: the control learns of
// changes through the virtual operations and hands over its edits in UpdateData.
class TDataLink {
public:
    TDataLink() = default;
    virtual ~TDataLink();
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    bool Active() const { return dataSource_ && dataSource_->State() != dsInactive; }
    bool Editing() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
    // Starts editing the record (AutoEdit); true when it is being edited.
    bool Edit();
    // Hands the control's edit to the record.
    void UpdateRecord();

protected:
    virtual void ActiveChanged() {}
    virtual void RecordChanged(TField* field) {}
    virtual void EditingChanged() {}
    virtual void UpdateData() {}
    virtual void LayoutChanged() { ActiveChanged(); }

private:
    friend class TDataSource;
    void DataEvent(TDataEvent event, TField* field);
    // Tells the link of a change of the source's activity or editing state.
    void StateChanged();

    TDataSource* dataSource_ = nullptr;
    bool readOnly_ = false;
    bool active_ = false;
    bool editing_ = false;
    bool updating_ = false;
};

// The link of a control to one field, named by FieldName. The control
// reacts through the callbacks and marks its own edits with Modified.
class TFieldDataLink : public TDataLink {
public:
    const std::string& FieldName() const { return fieldName_; }
    void SetFieldName(const std::string& name);
    // The field of that name while the dataset is open, or nullptr.
    TField* Field() const { return field_; }
    bool CanModify() const;
    // The control's value differs from the field's.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Drops the control's edit and shows the field again.
    void Reset();

    std::function<void()> OnDataChange;
    std::function<void()> OnEditingChange;
    std::function<void()> OnUpdateData;
    std::function<void()> OnActiveChange;

protected:
    void ActiveChanged() override;
    void RecordChanged(TField* field) override;
    void EditingChanged() override;
    void UpdateData() override;

private:
    void UpdateField();

    std::string fieldName_;
    TField* field_ = nullptr;
    bool modified_ = false;
};

}  // namespace vcl
