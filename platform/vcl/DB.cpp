/*
 * Keeps records in memory behind a cursor and a state machine: a TField reads and writes typed
 * values through its TDataSet, which serves the current record or, while editing or inserting, a
 * separate buffer. Writes pass through TField::SetValue and Converted to TDataSet::SetFieldData,
 * and then through DataEvent to each TDataSource and on to its TDataLink objects. Fields must be
 * added while the dataset is closed; opening binds each field to a field definition by name. Edits
 * run Edit or Insert, then value changes, then Post or Cancel, and navigation first posts or
 * cancels any pending edit. TCustomClientDataSet loads records from a packet and keeps them sorted
 * by IndexFieldNames.
 */
#include "platform/vcl/DB.h"

#include "platform/rtl/DateTime.h"
#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <numeric>

namespace vcl {

namespace {

// ClosedDataSet is raised when an operation needs an open dataset; OpenDataSet is raised when the
// field layout would change while the dataset is open.
const char* const ClosedDataSet = "Cannot perform this operation on a closed dataset";
const char* const OpenDataSet = "Cannot perform this operation on an open dataset";

// ftUnknown and ftVariant count as text here, so SetAsString stores raw text for them, while
// Converted tests these two types first so they keep whatever variant type they are given.
bool IsTextType(TFieldType type) {
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftMemo || type == ftUnknown ||
           type == ftVariant;
}

bool IsIntegerType(TFieldType type) {
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc || type == ftLargeint;
}

bool IsFloatType(TFieldType type) {
    return type == ftFloat || type == ftCurrency || type == ftBCD;
}

bool IsDateType(TFieldType type) {
    return type == ftDate || type == ftTime || type == ftDateTime;
}

// True, with the value, when the text names a boolean.
bool TryParseBoolean(std::string_view text, bool& value) {
    // Trims the text and matches it with SameText, so " yes " and "t" both give true; any other
    // text, including empty text, returns false and leaves value untouched.
    const std::string trimmed = rtl::Trim(text);
    for (const char* yes : {"True", "T", "Y", "Yes", "1"}) {
        if (!rtl::SameText(trimmed, yes)) continue;
        value = true;
        return true;
    }
    for (const char* no : {"False", "F", "N", "No", "0"}) {
        if (!rtl::SameText(trimmed, no)) continue;
        value = false;
        return true;
    }
    return false;
}

// Splits on ';', trims each part and drops empty ones, so "A; ;B;" gives {"A", "B"} and empty
// input gives an empty vector.
std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= names.size()) {
        // A missing ';' makes find return npos, which min clamps to the size, so the last segment
        // is read and start then passes the size, ending the loop.
        const std::size_t end = std::min(names.find(';', start), names.size());
        const std::string part = rtl::Trim(names.substr(start, end - start));
        if (!part.empty()) parts.push_back(part);
        start = end + 1;
    }
    return parts;
}

// Null and empty both become empty text, so in Locate a null key matches a null field, and with
// loPartialKey it matches any record, because every string starts with "".
std::string KeyText(const rtl::Variant& value) {
    return value.IsEmptyOrNull() ? std::string() : value.AsString();
}

// Nulls first; numbers and dates by value; texts without regard to case.
int CompareValues(const rtl::Variant& a, const rtl::Variant& b) {
    // Both null gives 0 + 0 = 0; only a null gives -1 + 0 = -1; only b null gives 0 + 1 = 1, so
    // null sorts before every value.
    if (a.IsEmptyOrNull() || b.IsEmptyOrNull()) return (b.IsEmptyOrNull() ? 0 : -1) + (a.IsEmptyOrNull() ? 0 : 1);
    // Dates count as numbers, so a date and an integer compare through AsDouble; if either side is
    // neither, both compare as text without regard to case.
    const bool numeric = (a.IsNumeric() || a.Type() == rtl::varDate) && (b.IsNumeric() || b.Type() == rtl::varDate);
    if (numeric) {
        const double x = a.AsDouble();
        const double y = b.AsDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return rtl::CompareText(a.AsString(), b.AsString());
}

// One shared Null lets FieldData and Value return a reference even when there is no record or no
// bound slot.
const rtl::Variant& NullValue() {
    static const rtl::Variant null = rtl::Variant::Null();
    return null;
}

}  // namespace

template <>
const TTypeInfo& TTypeInfoOf<TFieldType>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration(
        "TFieldType", {"ftUnknown", "ftString", "ftSmallint", "ftInteger", "ftWord", "ftBoolean", "ftFloat",
                       "ftCurrency", "ftBCD", "ftDate", "ftTime", "ftDateTime", "ftAutoInc", "ftMemo", "ftFixedChar",
                       "ftWideString", "ftLargeint", "ftVariant"});
    return info;
}

template <>
const TTypeInfo& TTypeInfoOf<TDataSetState>::Get() {
    static const TTypeInfo info = TTypeInfo::Enumeration("TDataSetState", {"dsInactive", "dsBrowse", "dsEdit", "dsInsert"});
    return info;
}

// ---- TField ------------------------------------------------------------------------------------

const TClassInfo& TField::StaticClass() {
    // Built once, on the first call; each entry binds a published name to a getter and, for plain
    // properties, a setter, while the On* events are registered without setters.
    static const TClassInfo info = TClassInfo::Define<TField>(
        "TField", &TComponent::StaticClass(), [](TPropertyTable<TField>& p) {
            p.Property("DisplayLabel", &TField::DisplayLabel, &TField::SetDisplayLabel);
            p.Property("DisplayWidth", &TField::DisplayWidth, &TField::SetDisplayWidth);
            p.Property("EditMask", &TField::EditMask, &TField::SetEditMask);
            p.Property("FieldName", &TField::FieldName, &TField::SetFieldName);
            p.Property("ReadOnly", &TField::ReadOnly, &TField::SetReadOnly);
            p.Property("Required", &TField::Required, &TField::SetRequired);
            p.Property("Visible", &TField::Visible, &TField::SetVisible);
            p.Property("OnChange", &TField::OnChange);
            p.Property("OnGetText", &TField::OnGetText);
            p.Property("OnSetText", &TField::OnSetText);
            p.Property("OnValidate", &TField::OnValidate);
        });
    return info;
}

TField::TField(TComponent* owner) : TComponent(owner) {}

// Detaches from the dataset so its field list keeps no pointer to this field; after
// BeforeDestruction has run, dataSet_ is already null and this does nothing.
TField::~TField() {
    if (dataSet_) dataSet_->RemoveField(this);
}

void TField::BeforeDestruction() {
    SetDataSet(nullptr);
    TComponent::BeforeDestruction();
}

// When its dataset is freed, the field only forgets it and its column and does not call back into
// the dataset.
void TField::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == dataSet_) {
        dataSet_ = nullptr;
        fieldNo_ = -1;
    }
    TComponent::Notification(component, operation);
}

// Only the new dataset must be closed, so detaching from an open one is allowed. RemoveField and
// AddField set dataSet_; this setter never assigns it itself.
void TField::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet && dataSet->Active()) throw EDatabaseError(OpenDataSet);
    if (dataSet_) dataSet_->RemoveField(this);
    if (dataSet) dataSet->AddField(this);
}

// Renaming is blocked while the dataset is open because fieldNo_ was bound by this name when the
// dataset opened.
void TField::SetFieldName(const std::string& name) {
    if (dataSet_ && dataSet_->Active()) throw EDatabaseError(OpenDataSet);
    fieldName_ = name;
}

// Position in the dataset's Fields list, which can differ from fieldNo_, the column in the field
// definitions and records.
int TField::Index() const {
    return dataSet_ ? dataSet_->Fields().IndexOf(this) : -1;
}

rtl::Variant TField::Value() const {
    return dataSet_ ? dataSet_->FieldData(*this) : NullValue();
}

void TField::SetValue(const rtl::Variant& value) {
    if (!dataSet_) throw EDatabaseError("Field '" + fieldName_ + "' has no dataset");
    dataSet_->SetFieldData(*this, Converted(value));
}

// Coerces a value to the storage kind of dataType_ before it reaches the record. Null and empty
// pass through, so clearing works for every type. ftBoolean, and any type not matched by the tests
// above, ends in AsBoolean.
rtl::Variant TField::Converted(const rtl::Variant& value) const {
    if (value.IsEmptyOrNull() || dataType_ == ftVariant || dataType_ == ftUnknown) return value;
    if (IsTextType(dataType_)) return rtl::Variant(value.AsString());
    if (IsIntegerType(dataType_)) return rtl::Variant(value.AsInteger());
    if (IsFloatType(dataType_)) return rtl::Variant(value.AsDouble());
    if (IsDateType(dataType_)) return rtl::Variant(value.AsDate());
    return rtl::Variant(value.AsBoolean());
}

// Null gives empty text, so null and an empty string look the same here; dates, times, floats and
// booleans get their own formatting.
std::string TField::AsString() const {
    const rtl::Variant value = Value();
    if (value.IsEmptyOrNull()) return {};
    switch (dataType_) {
    case ftDate: return rtl::DateToStr(value.AsDate());
    case ftTime: return rtl::TimeToStr(value.AsDate());
    case ftDateTime: return rtl::DateTimeToStr(value.AsDate());
    case ftFloat:
    case ftCurrency:
    case ftBCD: return rtl::FloatToStr(value.AsDouble());
    case ftBoolean: return value.AsBoolean() ? "True" : "False";
    default: return value.AsString();
    }
}

// Text types store the text as given, blanks included. Every other type treats blank or
// whitespace-only text as Clear, trims it before StrToInt for integers and, for booleans, accepts
// only the words TryParseBoolean knows and otherwise raises EConvertError.
void TField::SetAsString(const std::string& text) {
    if (IsTextType(dataType_)) {
        SetValue(rtl::Variant(text));
        return;
    }
    if (rtl::Trim(text).empty()) {
        Clear();
        return;
    }
    if (IsIntegerType(dataType_)) SetValue(rtl::Variant(rtl::StrToInt(rtl::Trim(text))));
    else if (IsFloatType(dataType_)) SetValue(rtl::Variant(rtl::StrToFloat(text)));
    else if (dataType_ == ftDate) SetValue(rtl::Variant(rtl::StrToDate(text)));
    else if (dataType_ == ftTime) SetValue(rtl::Variant(rtl::StrToTime(text)));
    else if (dataType_ == ftDateTime) SetValue(rtl::Variant(rtl::StrToDateTime(text)));
    else {
        bool value = false;
        if (!TryParseBoolean(text, value)) throw rtl::EConvertError("'" + text + "' is not a valid boolean value");
        SetValue(rtl::Variant(value));
    }
}

// Each As* accessor below gives the type's zero (0, 0.0, false, an empty TDateTime) for a null
// value instead of converting it.
int TField::AsInteger() const {
    const rtl::Variant value = Value();
    return value.IsEmptyOrNull() ? 0 : value.AsInteger();
}

double TField::AsFloat() const {
    const rtl::Variant value = Value();
    return value.IsEmptyOrNull() ? 0.0 : value.AsDouble();
}

bool TField::AsBoolean() const {
    const rtl::Variant value = Value();
    return !value.IsEmptyOrNull() && value.AsBoolean();
}

rtl::TDateTime TField::AsDateTime() const {
    const rtl::Variant value = Value();
    return value.IsEmptyOrNull() ? rtl::TDateTime() : value.AsDate();
}

// An assigned OnGetText replaces AsString completely; text starts empty, so a handler that writes
// nothing yields "". The handler takes a non-const field, hence the const_cast.
std::string TField::GetText(bool displayText) const {
    if (!OnGetText) return AsString();
    std::string text;
    OnGetText(const_cast<TField*>(this), text, displayText);
    return text;
}

// An assigned OnSetText replaces parsing, so the handler must store the value itself, for example
// through SetAsString.
void TField::SetText(const std::string& text) {
    if (OnSetText) OnSetText(this, text);
    else SetAsString(text);
}

// Requires all three: the field is not read-only, it is attached, and its dataset allows changes.
bool TField::CanModify() const {
    return !readOnly_ && dataSet_ && dataSet_->CanModify();
}

// ---- TFields and TFieldDefs -------------------------------------------------------------------------

TField* TFields::Fields(int index) const {
    // Bounds-checked access that raises with the bad index rather than reading past the vector.
    if (index < 0 || index >= Count()) throw EDatabaseError("Field index out of range (" + std::to_string(index) + ")");
    return fields_[index];
}

// Case-insensitive; the first field with a matching name wins. FieldByName raises where this
// returns null.
TField* TFields::FindField(std::string_view name) const {
    for (TField* field : fields_) {
        if (rtl::SameText(field->FieldName(), name)) return field;
    }
    return nullptr;
}

TField* TFields::FieldByName(std::string_view name) const {
    TField* field = FindField(name);
    if (!field) throw EDatabaseError("Field '" + std::string(name) + "' not found");
    return field;
}

// Matches by pointer identity, not by name.
int TFields::IndexOf(const TField* field) const {
    const auto it = std::find(fields_.begin(), fields_.end(), field);
    return it == fields_.end() ? -1 : static_cast<int>(it - fields_.begin());
}

const TFieldDef& TFieldDefs::Items(int index) const {
    if (index < 0 || index >= Count()) throw EDatabaseError("Field index out of range (" + std::to_string(index) + ")");
    return defs_[index];
}

// Rejects a name that equals an existing one without regard to case, so "ID" and "id" cannot both
// be defined.
void TFieldDefs::Add(const std::string& name, TFieldType type, int size, bool required) {
    if (IndexOf(name) >= 0) throw EDatabaseError("Duplicate field name '" + name + "'");
    defs_.push_back({name, type, size, required});
}

int TFieldDefs::IndexOf(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        if (rtl::SameText(defs_[i].Name, name)) return i;
    }
    return -1;
}

// ---- TDataSet ---------------------------------------------------------------------------------------

const TClassInfo& TDataSet::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TDataSet>(
        "TDataSet", &TComponent::StaticClass(), [](TPropertyTable<TDataSet>& p) {
            p.Property("Active", &TDataSet::Active, &TDataSet::SetActive);
            p.Property("AfterCancel", &TDataSet::AfterCancel);
            p.Property("AfterClose", &TDataSet::AfterClose);
            p.Property("AfterDelete", &TDataSet::AfterDelete);
            p.Property("AfterEdit", &TDataSet::AfterEdit);
            p.Property("AfterInsert", &TDataSet::AfterInsert);
            p.Property("AfterOpen", &TDataSet::AfterOpen);
            p.Property("AfterPost", &TDataSet::AfterPost);
            p.Property("AfterScroll", &TDataSet::AfterScroll);
            p.Property("BeforeCancel", &TDataSet::BeforeCancel);
            p.Property("BeforeClose", &TDataSet::BeforeClose);
            p.Property("BeforeDelete", &TDataSet::BeforeDelete);
            p.Property("BeforeEdit", &TDataSet::BeforeEdit);
            p.Property("BeforeInsert", &TDataSet::BeforeInsert);
            p.Property("BeforeOpen", &TDataSet::BeforeOpen);
            p.Property("BeforePost", &TDataSet::BeforePost);
            p.Property("BeforeScroll", &TDataSet::BeforeScroll);
            p.Property("OnNewRecord", &TDataSet::OnNewRecord);
        });
    return info;
}

TDataSet::TDataSet(TComponent* owner) : TComponent(owner) {}

// Forces the state inactive without close events, then detaches every data source over a copy,
// because SetDataSet erases from dataSources_. Fields are removed from the back; with the state
// inactive, RemoveField sends no layout change.
TDataSet::~TDataSet() {
    state_ = dsInactive;
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->SetDataSet(nullptr);
    while (!fields_.fields_.empty()) RemoveField(fields_.fields_.back());
}

void TDataSet::BeforeDestruction() {
    // Going away closes quietly: the fields and data sources learn of it as components.
    state_ = dsInactive;
    TComponent::BeforeDestruction();
}

void TDataSet::CheckActive() const {
    if (!Active()) throw EDatabaseError(ClosedDataSet);
}

// Notifies only on a real change, through deUpdateState, which links turn into StateChanged.
void TDataSet::SetState(TDataSetState state) {
    if (state == state_) return;
    state_ = state;
    DataEvent(deUpdateState);
}

// Closing cancels rather than posts a pending edit, changes state before InternalClose, and frees
// default fields. Opening that fails in InternalOpen or BindFields releases fields and records and
// rethrows, leaving the state dsInactive. After a successful open the cursor is on the first
// record, bof is true and eof is true only when there are no records; the state changes before
// deLayoutChange, so links see the dataset active first.
void TDataSet::SetActive(bool active) {
    if (active == Active()) return;
    if (!active) {
        if (state_ == dsEdit || state_ == dsInsert) Cancel();
        BeforeClose(this);
        SetState(dsInactive);
        InternalClose();
        ReleaseFields();
        current_ = -1;
        bof_ = eof_ = true;
        AfterClose(this);
        return;
    }
    BeforeOpen(this);
    try {
        InternalOpen();
        BindFields();
    } catch (...) {
        ReleaseFields();
        records_.clear();
        throw;
    }
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    SetState(dsBrowse);
    DataEvent(deLayoutChange);
    AfterOpen(this);
}

void TDataSet::InternalClose() {
    records_.clear();
}

// Runs while the state is still dsInactive, which lets AddField and SetFieldName pass their open
// checks. Default fields are made only when no fields exist, one per definition, and are kept in
// defaultFields_ so closing frees them.
void TDataSet::BindFields() {
    if (fields_.Count() == 0) {
        for (int i = 0; i < fieldDefs_.Count(); ++i) {
            const TFieldDef& def = fieldDefs_.Items(i);
            auto* field = new TField(this);
            field->SetFieldName(def.Name);
            field->SetDataType(def.DataType);
            field->SetSize(def.Size);
            field->SetRequired(def.Required);
            AddField(field);
            defaultFields_.push_back(field);
        }
    }
    for (TField* field : fields_.fields_) {
        // A field whose name has no definition raises here, and SetActive then undoes the open.
        field->fieldNo_ = fieldDefs_.IndexOf(field->FieldName());
        if (field->fieldNo_ < 0) throw EDatabaseError("Field '" + field->FieldName() + "' not found");
    }
    // Sizes every record to the definition count, so each bound fieldNo_ is a valid index; extra
    // values are cut off and missing ones are default-constructed.
    for (Record& record : records_) record.resize(fieldDefs_.Count());
}

// Frees from a moved-out copy because freeing a field reaches RemoveField, which erases from
// defaultFields_; clearing afterwards leaves the moved-from vector in a known empty state.
void TDataSet::ReleaseFields() {
    for (TField* field : fields_.fields_) field->fieldNo_ = -1;
    const std::vector<TField*> made = std::move(defaultFields_);
    defaultFields_.clear();
    for (TField* field : made) field->Free();
}

// Sets the field's back pointer and registers for free notification; TField::SetDataSet and
// BindFields are the callers here.
void TDataSet::AddField(TField* field) {
    if (Active()) throw EDatabaseError(OpenDataSet);
    fields_.fields_.push_back(field);
    field->dataSet_ = this;
    field->FreeNotification(this);
}

// Also drops the field from defaultFields_, so a default field freed by user code is not freed
// again at close; the layout event fires only while open.
void TDataSet::RemoveField(TField* field) {
    auto& fields = fields_.fields_;
    fields.erase(std::remove(fields.begin(), fields.end(), field), fields.end());
    defaultFields_.erase(std::remove(defaultFields_.begin(), defaultFields_.end(), field), defaultFields_.end());
    field->dataSet_ = nullptr;
    field->fieldNo_ = -1;
    RemoveFreeNotification(field);
    if (Active()) DataEvent(deLayoutChange);
}

// Every removed component is erased from dataSources_; components that are not sources simply
// match nothing.
void TDataSet::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove) {
        dataSources_.erase(std::remove(dataSources_.begin(), dataSources_.end(), component), dataSources_.end());
    }
    TComponent::Notification(component, operation);
}

// While editing or inserting, reads the buffer so values not yet posted are visible; in browse
// mode reads the current record. An empty dataset (current_ -1) or an unbound field yields Null.
const rtl::Variant& TDataSet::FieldData(const TField& field) const {
    CheckActive();
    const Record* record = nullptr;
    if (state_ == dsEdit || state_ == dsInsert) record = &buffer_;
    else if (current_ >= 0) record = &records_[current_];
    if (!record || field.fieldNo_ < 0 || field.fieldNo_ >= static_cast<int>(record->size())) return NullValue();
    return (*record)[field.fieldNo_];
}

// Checks only the field's own ReadOnly flag; Edit and Insert check CanModify for the dataset.
// buffer_.at throws when the field is unbound (fieldNo_ -1).
void TDataSet::SetFieldData(TField& field, const rtl::Variant& value) {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
    if (field.ReadOnly()) throw EDatabaseError("Field '" + field.FieldName() + "' cannot be modified");
    rtl::Variant& slot = buffer_.at(field.fieldNo_);
    const rtl::Variant previous = slot;
    slot = value;
    // OnValidate sees the new value already in place; if it throws, the old value is restored and
    // modified_, OnChange and the change event are skipped.
    try {
        field.OnValidate(&field);
    } catch (...) {
        slot = previous;
        throw;
    }
    modified_ = true;
    field.OnChange(&field);
    DataEvent(deFieldChange, &field);
}

// Does nothing, and fires no scroll events, when there are no records or the cursor is already
// there. Indexes clamp: 10 with 3 records goes to 2. Callers set bof_ and eof_ themselves.
void TDataSet::MoveTo(int index) {
    if (records_.empty() || index == current_) return;
    BeforeScroll(this);
    current_ = std::clamp(index, 0, static_cast<int>(records_.size()) - 1);
    AfterScroll(this);
    DataEvent(deDataSetScroll);
}

// First and Last post or cancel a pending edit before moving; on an empty dataset MoveTo returns
// early and both flags end up true.
void TDataSet::First() {
    CheckBrowseMode();
    MoveTo(0);
    bof_ = true;
    eof_ = records_.empty();
}

void TDataSet::Last() {
    CheckBrowseMode();
    MoveTo(static_cast<int>(records_.size()) - 1);
    eof_ = true;
    bof_ = records_.empty();
}

// At the last record the cursor stays and only eof_ is set; bof_ is cleared only when the cursor
// actually moves.
void TDataSet::Next() {
    CheckBrowseMode();
    if (current_ + 1 < static_cast<int>(records_.size())) {
        MoveTo(current_ + 1);
        bof_ = false;
    } else {
        eof_ = true;
    }
}

void TDataSet::Prior() {
    CheckBrowseMode();
    if (current_ > 0) {
        MoveTo(current_ - 1);
        eof_ = false;
    } else {
        bof_ = true;
    }
}

// Steps one record at a time, so every step fires scroll events, and stops at eof or bof. With 3
// records and the cursor at index 1, MoveBy(5) moves to 2, sets eof on the next try, stops, and
// returns 1.
int TDataSet::MoveBy(int distance) {
    const int start = current_;
    for (; distance > 0 && !eof_; --distance) Next();
    for (; distance < 0 && !bof_; ++distance) Prior();
    return current_ - start;
}

int TDataSet::RecordCount() const {
    return static_cast<int>(records_.size());
}

// One-based; 0 while inserting and 0 when empty (current_ -1).
int TDataSet::RecNo() const {
    return state_ == dsInsert ? 0 : current_ + 1;
}

// Out-of-range numbers are clamped by MoveTo, and both flags are cleared even when the cursor did
// not move.
void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    MoveTo(recNo - 1);
    bof_ = eof_ = false;
}

// A no-op when already editing or inserting; on an empty dataset it starts an append instead. The
// current record is copied into buffer_, and changes stay there until Post.
void TDataSet::Edit() {
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (records_.empty()) {
        Append();
        return;
    }
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
    BeforeEdit(this);
    buffer_ = records_[current_];
    modified_ = false;
    SetState(dsEdit);
    AfterEdit(this);
}

void TDataSet::Append() {
    CheckBrowseMode();
    StartInsert(static_cast<int>(records_.size()));
}

void TDataSet::Insert() {
    CheckBrowseMode();
    // Inserts at the cursor, or at 0 when the dataset is empty and current_ is -1.
    StartInsert(std::max(current_, 0));
}

// Fills the buffer with one Null per field definition. OnNewRecord fires after the state is
// dsInsert, so its handlers can set defaults through SetValue, which marks the record modified.
void TDataSet::StartInsert(int position) {
    if (!CanModify()) throw EDatabaseError("Cannot modify a read-only dataset");
    BeforeInsert(this);
    buffer_.assign(fieldDefs_.Count(), rtl::Variant::Null());
    insertAt_ = position;
    modified_ = false;
    SetState(dsInsert);
    OnNewRecord(this);
    AfterInsert(this);
}

// IsNull reads through FieldData, so during Post this checks the buffer, not the stored record.
void TDataSet::CheckRequired() const {
    for (TField* field : fields_.fields_) {
        if (field->Required() && field->IsNull())
            throw EDatabaseError("Field '" + field->DisplayName() + "' must have a value");
    }
}

// deUpdateRecord goes first so links push control edits into the buffer before BeforePost and the
// required check. InternalPost runs before records_ changes, so if it throws, the records, buffer
// and edit state stay as they were.
void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) throw EDatabaseError("Dataset not in edit or insert mode");
    DataEvent(deUpdateRecord);
    BeforePost(this);
    CheckRequired();
    const bool inserted = state_ == dsInsert;
    const int index = inserted ? insertAt_ : current_;
    InternalPost(index, buffer_, inserted);
    if (inserted) records_.insert(records_.begin() + index, buffer_);
    else records_[index] = buffer_;
    // ArrangeRecords may re-sort, so the cursor follows the posted record to its new index;
    // inserting at 1 among 3 records leaves 4 records with the cursor at 1 when no index is
    // active.
    current_ = ArrangeRecords(index);
    buffer_.clear();
    bof_ = eof_ = false;
    modified_ = false;
    SetState(dsBrowse);
    AfterPost(this);
    DataEvent(deDataSetChange);
}

// Discards the buffer only; records_ and the cursor are untouched, so a cancelled insert leaves
// the cursor where it was.
void TDataSet::Cancel() {
    if (state_ != dsEdit && state_ != dsInsert) return;
    BeforeCancel(this);
    buffer_.clear();
    modified_ = false;
    SetState(dsBrowse);
    AfterCancel(this);
    DataEvent(deDataSetChange);
}

// While inserting, this only cancels; while editing, it deletes the current record and drops the
// edit. The cursor keeps its index, stepping back at the end: deleting index 2 of 3 leaves 1,
// deleting the only record leaves -1.
void TDataSet::Delete() {
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (records_.empty()) throw EDatabaseError("Cannot perform this operation on an empty dataset");
    BeforeDelete(this);
    InternalDelete(current_, records_[current_]);
    records_.erase(records_.begin() + current_);
    buffer_.clear();
    modified_ = false;
    SetState(dsBrowse);
    current_ = std::min(current_, static_cast<int>(records_.size()) - 1);
    bof_ = records_.empty();
    eof_ = records_.empty();
    AfterDelete(this);
    DataEvent(deDataSetChange);
}

// Values go to fields in Fields() order; extra values are ignored and fields without a value stay
// Null. If Post throws, the dataset stays in insert mode.
void TDataSet::AppendRecord(const std::vector<rtl::Variant>& values) {
    Append();
    for (int i = 0; i < std::min(static_cast<int>(values.size()), FieldCount()); ++i) fields_[i]->SetValue(values[i]);
    Post();
}

// Posts a modified edit and cancels an unmodified one. deUpdateRecord fires first because links
// flushing control edits can set modified_.
void TDataSet::CheckBrowseMode() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DataEvent(deUpdateRecord);
    if (modified_) Post();
    else Cancel();
}

// Scans from the first record and compares the AsString text of values, not their types;
// loCaseInsensitive upper-cases both sides and loPartialKey matches prefixes. A hit moves the
// cursor with scroll events and clears bof and eof; a miss leaves the cursor unchanged.
bool TDataSet::Locate(std::string_view keyFields, const std::vector<rtl::Variant>& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    std::vector<TField*> fields;
    for (const std::string& name : SplitNames(keyFields)) fields.push_back(FieldByName(name));
    if (fields.size() != keyValues.size())
        throw EDatabaseError("Locate needs one value per key field (" + std::to_string(fields.size()) + ")");
    auto normal = [&](std::string text) { return options.Contains(loCaseInsensitive) ? rtl::AnsiUpperCase(text) : text; };
    for (int index = 0; index < RecordCount(); ++index) {
        bool matches = true;
        for (std::size_t k = 0; k < fields.size() && matches; ++k) {
            const std::string value = normal(KeyText(records_[index][fields[k]->fieldNo_]));
            const std::string wanted = normal(KeyText(keyValues[k]));
            matches = options.Contains(loPartialKey) ? value.starts_with(wanted) : value == wanted;
        }
        if (!matches) continue;
        MoveTo(index);
        bof_ = eof_ = false;
        return true;
    }
    return false;
}

// Runs after records_ has been replaced or reordered: the requested index is clamped to the
// records (so -1 with records present becomes 0), bof is set and one deDataSetChange is sent.
void TDataSet::RecordsReplaced(int current) {
    current_ = records_.empty() ? -1 : std::clamp(current, 0, static_cast<int>(records_.size()) - 1);
    bof_ = true;
    eof_ = records_.empty();
    DataEvent(deDataSetChange);
}

// A call at zero is ignored. Only the call that brings the count back to zero fires, and it fires
// a single deDataSetChange, only if events were dropped while controls were disabled.
void TDataSet::EnableControls() {
    if (disableCount_ == 0 || --disableCount_ > 0 || !changedWhileDisabled_) return;
    changedWhileDisabled_ = false;
    DataEvent(deDataSetChange);
}

// While controls are disabled, events are dropped and only remembered as a flag. Sources are
// iterated over a copy because handlers can detach them.
void TDataSet::DataEvent(TDataEvent event, TField* field) {
    if (ControlsDisabled()) {
        changedWhileDisabled_ = true;
        return;
    }
    for (TDataSource* source : std::vector<TDataSource*>(dataSources_)) source->DataEvent(event, field);
}

// ---- TCustomClientDataSet ----------------------------------------------------------------------------

const TClassInfo& TCustomClientDataSet::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TCustomClientDataSet>(
        "TCustomClientDataSet", &TDataSet::StaticClass(), [](TPropertyTable<TCustomClientDataSet>& p) {
            p.Property("IndexFieldNames", &TCustomClientDataSet::IndexFieldNames,
                       &TCustomClientDataSet::SetIndexFieldNames);
        });
    return info;
}

TCustomClientDataSet::TCustomClientDataSet(TComponent* owner) : TDataSet(owner) {}

// Closes first and builds field definitions from the current fields only when none exist; existing
// definitions take precedence. An empty packet makes Open produce zero records.
void TCustomClientDataSet::CreateDataSet() {
    Close();
    if (FieldDefs().Count() == 0) {
        for (int i = 0; i < Fields().Count(); ++i) {
            const TField* field = Fields()[i];
            FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
        }
    }
    packet_.clear();
    hasPacket_ = true;
    Open();
}

// Consumes the packet, and InternalClose clears hasPacket_, so every reopen needs a new packet
// through SetPacket, SetData or CreateDataSet. Sorting happens here, before BindFields.
void TCustomClientDataSet::InternalOpen() {
    if (!hasPacket_) throw EDatabaseError("Missing data provider or data packet");
    Records() = std::move(packet_);
    packet_.clear();
    SortRecords();
}

// Stores records for the next open; it neither opens nor sorts.
void TCustomClientDataSet::SetPacket(std::vector<Record> records) {
    packet_ = std::move(records);
    hasPacket_ = true;
}

void TCustomClientDataSet::InternalClose() {
    hasPacket_ = false;
    TDataSet::InternalClose();
}

// Cancels any pending edit and clears records without InternalDelete or delete events;
// RecordsReplaced sends one deDataSetChange and sets the cursor to -1.
void TCustomClientDataSet::EmptyDataSet() {
    CheckActive();
    Cancel();
    Records().clear();
    RecordsReplaced(-1);
}

// Copies the stored records as an array of row arrays; a pending edit buffer is not included, and
// a closed dataset gives Null.
rtl::Variant TCustomClientDataSet::Data() const {
    if (!Active()) return rtl::Variant::Null();
    std::vector<rtl::Variant> rows;
    for (const Record& record : Records()) rows.push_back(rtl::Variant::ArrayOf(record));
    return rtl::Variant::ArrayOf(std::move(rows));
}

// The shape is checked before Close, so malformed data leaves the dataset as it was. Each row is
// padded with Null or cut to the definition count, then the dataset reopens, rebinding fields and
// cancelling any pending edit.
void TCustomClientDataSet::SetData(const rtl::Variant& data) {
    if (!data.IsArray() || data.DimCount() != 1) throw EDatabaseError("A data packet is an array of records");
    std::vector<Record> records;
    for (const rtl::Variant& row : data.Elements()) {
        if (!row.IsArray()) throw EDatabaseError("A data packet is an array of records");
        Record record(row.Elements().begin(), row.Elements().end());
        record.resize(FieldDefs().Count(), rtl::Variant::Null());
        records.push_back(std::move(record));
    }
    Close();
    SetPacket(std::move(records));
    Open();
}

// The names are kept even while closed and applied at the next open. While open, a pending edit is
// posted or cancelled first, then the records re-sort and the cursor follows its record through
// the moved map.
void TCustomClientDataSet::SetIndexFieldNames(const std::string& names) {
    indexFieldNames_ = names;
    if (!Active()) return;
    CheckBrowseMode();
    const std::vector<int> moved = SortRecords();
    RecordsReplaced(CurrentIndex() < 0 ? -1 : moved[CurrentIndex()]);
}

// Sorts indices with a stable sort, so records with equal keys keep their order, and no index
// names leave the order unchanged. Returns moved[old] = new: keys [B, A, C] give order [1, 0, 2]
// and moved [1, 0, 2], so the record at 0 is now at 1.
std::vector<int> TCustomClientDataSet::SortRecords() {
    std::vector<Record>& records = Records();
    std::vector<int> order(records.size());
    std::iota(order.begin(), order.end(), 0);
    // By the field definitions, so that the records sort before their fields are bound.
    std::vector<int> columns;
    for (const std::string& name : SplitNames(indexFieldNames_)) {
        const int column = FieldDefs().IndexOf(name);
        if (column < 0) throw EDatabaseError("Field '" + name + "' not found");
        columns.push_back(column);
    }
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        for (int column : columns) {
            const int result = CompareValues(records[a][column], records[b][column]);
            if (result != 0) return result < 0;
        }
        return false;
    });
    std::vector<Record> sorted;
    std::vector<int> moved(records.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        sorted.push_back(std::move(records[order[i]]));
        moved[order[i]] = static_cast<int>(i);
    }
    records.swap(sorted);
    return moved;
}

// With no index active, or no posted index, the position is unchanged; otherwise the records
// re-sort and the posted record's new index is returned.
int TCustomClientDataSet::ArrangeRecords(int posted) {
    if (indexFieldNames_.empty() || posted < 0) return posted;
    return SortRecords()[posted];
}

// Matches the index fields with Locate's default options, one value per index field, in
// IndexFieldNames order.
bool TCustomClientDataSet::FindKey(const std::vector<rtl::Variant>& values) {
    if (indexFieldNames_.empty()) throw EDatabaseError("No index currently active");
    return Locate(indexFieldNames_, values);
}

// ---- TDataSource ---------------------------------------------------------------------------------------

const TClassInfo& TDataSource::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TDataSource>(
        "TDataSource", &TComponent::StaticClass(), [](TPropertyTable<TDataSource>& p) {
            p.Property("AutoEdit", &TDataSource::AutoEdit, &TDataSource::SetAutoEdit);
            p.Property("DataSet", &TDataSource::DataSet, &TDataSource::SetDataSet);
            p.Property("Enabled", &TDataSource::Enabled, &TDataSource::SetEnabled);
            p.Property("OnDataChange", &TDataSource::OnDataChange);
            p.Property("OnStateChange", &TDataSource::OnStateChange);
            p.Property("OnUpdateData", &TDataSource::OnUpdateData);
        });
    return info;
}

TDataSource::TDataSource(TComponent* owner) : TComponent(owner) {}

// Clears the links' back pointers without callbacks and leaves the dataset's list directly rather
// than through SetDataSet, so no state callbacks run here.
TDataSource::~TDataSource() {
    for (TDataLink* link : links_) link->dataSource_ = nullptr;
    if (dataSet_) {
        auto& sources = dataSet_->dataSources_;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
    }
}

// Detaches through the setters, so links receive StateChanged while the source is still whole;
// links are walked over a copy because SetDataSource erases from links_.
void TDataSource::BeforeDestruction() {
    SetDataSet(nullptr);
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
    TComponent::BeforeDestruction();
}

void TDataSource::Notification(TComponent* component, TOperation operation) {
    if (operation == opRemove && component == dataSet_) SetDataSet(nullptr);
    TComponent::Notification(component, operation);
}

// Keeps both sides consistent: the dataset's dataSources_ list and the free notification follow
// dataSet_. ActiveChanged runs even when the new dataset is null, so links can see they went
// inactive.
void TDataSource::SetDataSet(TDataSet* dataSet) {
    if (dataSet == dataSet_) return;
    if (dataSet_) {
        auto& sources = dataSet_->dataSources_;
        sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
        RemoveFreeNotification(dataSet_);
    }
    dataSet_ = dataSet;
    if (dataSet_) {
        dataSet_->dataSources_.push_back(this);
        FreeNotification(dataSet_);
    }
    ActiveChanged();
}

// A disabled source drops data events in DataEvent, but enabling or disabling still runs
// ActiveChanged for its links.
void TDataSource::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    ActiveChanged();
}

// Starts editing only when AutoEdit is set and the dataset is browsing; otherwise nothing happens.
void TDataSource::Edit() {
    if (autoEdit_ && State() == dsBrowse) dataSet_->Edit();
}

// Each link compares its cached active and editing flags, so only real transitions reach its
// callbacks.
void TDataSource::ActiveChanged() {
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->StateChanged();
    OnStateChange(this);
}

// Links hear the event first, then the source's own handler: deUpdateState goes to OnStateChange,
// deUpdateRecord to OnUpdateData, deFieldChange to OnDataChange with the field, and every other
// event to OnDataChange with nullptr.
void TDataSource::DataEvent(TDataEvent event, TField* field) {
    if (!enabled_) return;
    for (TDataLink* link : std::vector<TDataLink*>(links_)) link->DataEvent(event, field);
    switch (event) {
    case deUpdateState: OnStateChange(this); break;
    case deUpdateRecord: OnUpdateData(this); break;
    case deFieldChange: OnDataChange(this, field); break;
    default: OnDataChange(this, nullptr); break;
    }
}

// ---- TDataLink and TFieldDataLink ----------------------------------------------------------------------

TDataLink::~TDataLink() {
    // A source that was destroyed first has already nulled dataSource_, so nothing is erased then.
    if (!dataSource_) return;
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
}

// Moves the link between the sources' links_ lists, then StateChanged reports only real changes in
// active or editing.
void TDataLink::SetDataSource(TDataSource* dataSource) {
    if (dataSource == dataSource_) return;
    if (dataSource_) {
        auto& links = dataSource_->links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    dataSource_ = dataSource;
    if (dataSource_) dataSource_->links_.push_back(this);
    StateChanged();
}

bool TDataLink::Editing() const {
    const TDataSetState state = dataSource_ ? dataSource_->State() : dsInactive;
    return state == dsEdit || state == dsInsert;
}

// Asks the source to start editing, honouring AutoEdit, and returns whether the dataset is editing
// afterwards, which can also be true because it already was.
bool TDataLink::Edit() {
    if (!readOnly_ && dataSource_) dataSource_->Edit();
    return Editing();
}

// The updating_ flag stops re-entry while UpdateData runs, for example when it leads to a Post
// that sends deUpdateRecord again.
void TDataLink::UpdateRecord() {
    if (updating_) return;
    const TScopedValue updating(updating_, true);
    UpdateData();
}

// Active is checked before editing, so ActiveChanged binds the field before EditingChanged runs.
void TDataLink::StateChanged() {
    if (Active() != active_) {
        active_ = Active();
        ActiveChanged();
    }
    if (Editing() != editing_) {
        editing_ = Editing();
        EditingChanged();
    }
}

// Field, record, dataset and scroll changes all become RecordChanged; only deFieldChange passes a
// specific field.
void TDataLink::DataEvent(TDataEvent event, TField* field) {
    switch (event) {
    case deUpdateState: StateChanged(); break;
    case deUpdateRecord: UpdateRecord(); break;
    case deFieldChange: RecordChanged(field); break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll: RecordChanged(nullptr); break;
    case deLayoutChange: LayoutChanged(); break;
    }
}

// Rebinds at once, so an active link picks up the new field without waiting for a state change.
void TFieldDataLink::SetFieldName(const std::string& name) {
    fieldName_ = name;
    UpdateField();
}

bool TFieldDataLink::CanModify() const {
    return !ReadOnly() && field_ && field_->CanModify();
}

void TFieldDataLink::Reset() {
    RecordChanged(nullptr);
}

// Finds the field by name only while active; an unknown or empty name leaves field_ null.
// modified_ is reset because the control now shows the new field.
void TFieldDataLink::UpdateField() {
    field_ = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::ActiveChanged() {
    UpdateField();
    if (OnActiveChange) OnActiveChange();
}

// A change to another field is ignored; a nullptr change such as a scroll refreshes the control
// and discards its unsaved edit by clearing modified_.
void TFieldDataLink::RecordChanged(TField* field) {
    if (field && field != field_) return;
    modified_ = false;
    if (OnDataChange) OnDataChange();
}

void TFieldDataLink::EditingChanged() {
    if (OnEditingChange) OnEditingChange();
}

// Writes back only when modified_ is set. The flag is cleared after OnUpdateData, so if the
// handler throws, the edit stays marked modified.
void TFieldDataLink::UpdateData() {
    if (!modified_) return;
    if (OnUpdateData) OnUpdateData();
    modified_ = false;
}

}  // namespace vcl
