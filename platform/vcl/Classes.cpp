/*
 * Provides the core runtime classes. Rectangle and UTF-8 helpers sit alongside the TObject and
 * TPersistent root, whose Assign hands copying to the source's AssignTo. TComponent keeps an
 * ownership tree and mutual free-notification links: freeing a component frees its owned
 * components last-first, tells every linked component through Notification, then leaves its owner.
 * TCollection owns its items, gives each a running id and batches change updates. TStrings builds
 * Put, Move, text and comma formats and name=value access on a few virtual primitives, wrapping
 * multi-step edits in BeginUpdate and EndUpdate; TStringList stores text and object pairs,
 * optionally sorted and owning its objects.
 */
#include "platform/vcl/Classes.h"

#include "platform/rtl/StrUtils.h"

#include <algorithm>
#include <numeric>

namespace vcl {

// The overlap of two rectangles. Disjoint ones, such as {0,0,10,10} and {20,0,30,10}, give Left 20
// past Right 10, which is empty and collapses to the empty rectangle.
TRect TRect::Intersect(const TRect& other) const {
    TRect result{std::max(Left, other.Left), std::max(Top, other.Top), std::min(Right, other.Right),
                 std::min(Bottom, other.Bottom)};
    if (result.IsEmpty()) return {};
    return result;
}

std::u32string Utf8ToCodePoints(std::string_view text) {
    std::u32string codePoints;
    for (std::size_t pos = 0; pos < text.size();) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        // The sequence length comes from the lead byte's high bits: 0xxxxxxx gives 1, 110xxxxx
        // gives 2, 1110xxxx gives 3 and 11110xxx gives 4. Any other lead, such as a continuation
        // byte, gives 0 and is treated as invalid.
        const int length =
            lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        // 0x7F >> length keeps the lead's payload bits: mask 0x1F for 2 bytes, 0x0F for 3 and 0x07
        // for 4.
        char32_t code = length <= 1 ? lead : lead & (0x7F >> length);
        // A sequence cut off by the end of the text is invalid.
        bool valid = length > 0 && pos + length <= text.size();
        for (int i = 1; valid && i < length; ++i) {
            const auto next = static_cast<unsigned char>(text[pos + i]);
            valid = (next & 0xC0) == 0x80;
            code = (code << 6) | (next & 0x3F);
        }
        // An invalid lead passes through as its own byte value, so a stray 0x80 becomes U+0080,
        // and decoding resumes at the next byte.
        codePoints += valid ? code : char32_t{lead};
        pos += valid ? length : 1;
    }
    return codePoints;
}

std::string CodePointToUtf8(char32_t codePoint) {
    std::string text;
    // The UTF-8 length is chosen by range. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then
    // 0x80|(0xE9&0x3F) = 0xA9.
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return text;
}

// ---- TObject and TPersistent ---------------------------------------------------------

const TClassInfo& TObject::StaticClass() {
    static const TClassInfo info("TObject", nullptr);
    return info;
}

bool TObject::ClassNameIs(std::string_view name) const {
    // The class name is compared without regard to case.
    return rtl::SameText(ClassName(), name);
}

const TClassInfo& TPersistent::StaticClass() {
    static const TClassInfo info("TPersistent", &TObject::StaticClass());
    return info;
}

void TPersistent::Assign(const TPersistent* source) {
    // The source's AssignTo decides how to copy, so a class can copy itself into types that know
    // nothing of it. A nil source raises EConvertError.
    if (source) {
        source->AssignTo(this);
        return;
    }
    throw rtl::EConvertError("Cannot assign a nil to a " + ClassName());
}

void TPersistent::AssignTo(TPersistent* destination) const {
    // Reached when no class on either side handled the copy; it raises EConvertError naming both
    // classes.
    throw rtl::EConvertError("Cannot assign a " + ClassName() + " to a " + destination->ClassName());
}

// ---- TComponent ------------------------------------------------------------------------

namespace {

bool IsValidIdent(std::string_view name) {
    // An empty name is allowed (an unnamed component). Otherwise the first character must be an
    // ASCII letter or underscore, and the rest letters, digits or underscores.
    if (name.empty()) return true;
    auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (!letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || digit(c); });
}

void EraseValue(std::vector<TComponent*>& list, const TComponent* value) {
    // Removes every occurrence, not just the first.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

}  // namespace

const TClassInfo& TComponent::StaticClass() {
    static const TClassInfo info = TClassInfo::Define<TComponent>(
        "TComponent", &TPersistent::StaticClass(), [](TPropertyTable<TComponent>& p) {
            p.Property("Name", &TComponent::Name, &TComponent::SetName);
            p.Property("Tag", &TComponent::Tag, &TComponent::SetTag);
        });
    return info;
}

TComponent::TComponent(TComponent* owner) {
    // Joining the owner checks the name for a clash and sends opInsert through the owner's tree.
    if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
    destroying_ = true;
    // This Detach does the work for components deleted without Free. After Free it finds the lists
    // empty and owner_ cleared, so it does nothing more.
    Detach();
}

void TComponent::Free() {
    // A second Free, or a Free while the component is already being destroyed, returns at once.
    if (destroying_) return;
    destroying_ = true;
    // BeforeDestruction runs before the destructor starts, while virtual calls still reach the
    // full dynamic type, so overrides of Notification see the object intact.
    BeforeDestruction();
    delete this;
}

void TComponent::BeforeDestruction() {
    Detach();
}

void TComponent::Detach() {
    // Owned components go first. Then each linked component is unlinked on both sides before its
    // Notification, so the callback cannot find this component in the list again. Last, the owner
    // drops this one and tells its own tree.
    DestroyComponents();
    while (!freeNotifies_.empty()) {
        TComponent* interested = freeNotifies_.back();
        freeNotifies_.pop_back();
        EraseValue(interested->freeNotifies_, this);
        interested->Notification(this, opRemove);
    }
    if (owner_) owner_->RemoveComponent(this);
}

void TComponent::SetName(const std::string& name) {
    if (name == name_) return;
    // The name is checked first, then the owner checks for a clash, and only then is it stored;
    // either check throws and leaves the old name.
    if (!IsValidIdent(name)) throw EComponentError("\"" + name + "\" is not a valid component name");
    if (owner_) owner_->ValidateRename(this, name);
    name_ = name;
}

void TComponent::ValidateRename(TComponent* component, std::string_view newName) const {
    if (newName.empty()) return;
    TComponent* existing = FindComponent(newName);
    if (existing && existing != component)
        throw EComponentError("A component named " + std::string(newName) + " already exists");
}

TComponent* TComponent::Components(int index) const {
    // Indices outside 0..ComponentCount-1 raise EComponentError.
    if (index < 0 || index >= ComponentCount())
        throw EComponentError("List index out of bounds (" + std::to_string(index) + ")");
    return components_[index];
}

int TComponent::ComponentIndex() const {
    // This is a linear search in the owner's list; a component without an owner gives -1.
    if (!owner_) return -1;
    auto it = std::find(owner_->components_.begin(), owner_->components_.end(), this);
    return static_cast<int>(it - owner_->components_.begin());
}

TComponent* TComponent::FindComponent(std::string_view name) const {
    // Names match without regard to case. An empty name never matches, which lets several unnamed
    // components share one owner.
    if (name.empty()) return nullptr;
    for (TComponent* component : components_) {
        if (rtl::SameText(component->name_, name)) return component;
    }
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component) {
    // The clash is checked before anything moves, so a failed insert leaves the component with its
    // old owner.
    ValidateRename(component, component->name_);
    if (component->owner_) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
    Notification(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component) {
    // A component that this one does not own is left alone.
    if (component->owner_ != this) return;
    EraseValue(components_, component);
    component->owner_ = nullptr;
    Notification(component, opRemove);
}

void TComponent::DestroyComponents() {
    // Components are freed last to first. Each Free removes itself from components_ through Detach
    // and RemoveComponent, so the loop shrinks the list.
    while (!components_.empty()) {
        TComponent* last = components_.back();
        if (last->destroying_) {
            // Already on its way out (it removes itself when it gets there).
            components_.pop_back();
            // Its own Detach will then find owner_ null and will not look for this list.
            last->owner_ = nullptr;
            continue;
        }
        last->Free();
    }
}

void TComponent::FreeNotification(TComponent* component) {
    // The link is mutual and stored at most once on each side; a null or self argument is ignored.
    // Whichever end is freed first tells the other through Notification.
    if (!component || component == this) return;
    if (std::find(freeNotifies_.begin(), freeNotifies_.end(), component) == freeNotifies_.end())
        freeNotifies_.push_back(component);
    if (std::find(component->freeNotifies_.begin(), component->freeNotifies_.end(), this) ==
        component->freeNotifies_.end())
        component->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* component) {
    if (!component) return;
    // Both directions are removed, so neither side is told later.
    EraseValue(freeNotifies_, component);
    EraseValue(component->freeNotifies_, this);
}

void TComponent::Notification(TComponent* component, TOperation operation) {
    // On removal the link is dropped, and method properties aimed at the removed component are
    // reset. That reset is skipped while this component, or its owner, is itself being torn down.
    if (operation == opRemove && component) {
        EraseValue(freeNotifies_, component);
        // A component on its way out (itself or with its owner) keeps its events as they are.
        if (!destroying_ && !(owner_ && owner_->destroying_)) ClearEventsTargeting(component);
    }
    // Passed on from the last owned component to the first; the list may
    // shrink while it is told.
    for (std::size_t i = components_.size(); i > 0; --i) {
        // An earlier owned component's Notification may have shortened the list; indices past its
        // new end are skipped.
        if (i > components_.size()) continue;
        TComponent* owned = components_[i - 1];
        if (owned != component) owned->Notification(component, operation);
    }
}

void TComponent::ClearEventsTargeting(const TComponent* component) {
    // Resets each writable method-typed property whose data pointer equals the component's
    // TargetAddress, by writing an empty TMethod into it.
    const void* target = TargetAddress(component);
    for (const TPropInfo* prop : ClassType().Properties()) {
        if (prop->Kind() == tkMethod && prop->IsWritable() && prop->GetMethodData(*this) == target)
            prop->SetMethod(*this, TMethod());
    }
}

// ---- Collections -------------------------------------------------------------------------------

const TClassInfo& TCollectionItem::StaticClass() {
    static const TClassInfo info("TCollectionItem", &TPersistent::StaticClass());
    return info;
}

int TCollectionItem::Index() const {
    // A linear search in the owning collection.
    return collection_->IndexOf(this);
}

void TCollectionItem::SetIndex(int index) {
    collection_->Move(Index(), index);
}

void TCollectionItem::Changed(bool allItems) {
    // allItems passes nullptr, which Update takes as a change to the whole collection.
    collection_->Changed(allItems ? nullptr : this);
}

const TClassInfo& TCollection::StaticClass() {
    static const TClassInfo info("TCollection", &TPersistent::StaticClass());
    return info;
}

TCollection::~TCollection() = default;

TCollectionItem* TCollection::Items(int index) const {
    if (index < 0 || index >= Count())
        throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    return items_[index].get();
}

TCollectionItem* TCollection::Add() {
    return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index) {
    // index may equal Count, which appends. Each new item takes the next value of nextId_, so its
    // id stays with it across moves and for FindItemID.
    if (index < 0 || index > Count())
        throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
    std::unique_ptr<TCollectionItem> item = NewItem();
    item->id_ = nextId_++;
    TCollectionItem* inserted = item.get();
    items_.insert(items_.begin() + index, std::move(item));
    Changed(nullptr);
    return inserted;
}

void TCollection::Delete(int index) {
    // Items is called only for its bounds check; it throws before anything is erased.
    Items(index);
    items_.erase(items_.begin() + index);
    Changed(nullptr);
}

void TCollection::Clear() {
    if (items_.empty()) return;
    items_.clear();
    Changed(nullptr);
}

TCollectionItem* TCollection::FindItemID(int id) const {
    for (const auto& item : items_) {
        if (item->id_ == id) return item.get();
    }
    return nullptr;
}

void TCollection::EndUpdate() {
    // Only the outermost EndUpdate fires one whole-collection Update. An extra EndUpdate at zero
    // does nothing.
    if (updateCount_ > 0 && --updateCount_ == 0) Update(nullptr);
}

void TCollection::Changed(TCollectionItem* item) {
    // While updating, changes are held back; EndUpdate reports them together.
    if (!Updating()) Update(item);
}

void TCollection::Move(int currentIndex, int newIndex) {
    Items(currentIndex);
    // newIndex is clamped, so Move(0, 99) in a 3-item collection moves the first item to index 2.
    newIndex = std::clamp(newIndex, 0, Count() - 1);
    if (newIndex == currentIndex) return;
    std::unique_ptr<TCollectionItem> item = std::move(items_[currentIndex]);
    items_.erase(items_.begin() + currentIndex);
    items_.insert(items_.begin() + newIndex, std::move(item));
    Changed(nullptr);
}

int TCollection::IndexOf(const TCollectionItem* item) const {
    for (int i = 0; i < Count(); ++i) {
        if (items_[i].get() == item) return i;
    }
    return -1;
}

void TCollection::Assign(const TPersistent* source) {
    const auto* other = dynamic_cast<const TCollection*>(source);
    // Non-collections go to TPersistent::Assign, which hands the copy to the source.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    if (other == this) return;
    BeginUpdate();
    // The guard ends the update even if an item's Assign throws, so the collection is not left
    // updating.
    struct End {
        TCollection& collection;
        ~End() { collection.EndUpdate(); }
    } end{*this};
    Clear();
    // Each new item comes from this collection's NewItem and copies its counterpart through
    // Assign.
    for (int i = 0; i < other->Count(); ++i) Add()->Assign(other->Items(i));
}

// ---- TStrings -------------------------------------------------------------------------

const TClassInfo& TStrings::StaticClass() {
    static const TClassInfo info("TStrings", &TPersistent::StaticClass());
    return info;
}

void TStrings::IndexError(int index) const {
    throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

void TStrings::Put(int index, const std::string& text) {
    // The base Put replaces a line by deleting and reinserting it, keeping its object, inside one
    // update.
    TObject* object = GetObject(index);
    BeginUpdate();
    Delete(index);
    InsertObject(index, text, object);
    EndUpdate();
}

TObject* TStrings::GetObject(int index) const {
    // The index is bounds-checked; the base keeps no objects and returns nullptr.
    if (index < 0 || index >= Count()) IndexError(index);
    return nullptr;
}

void TStrings::PutObject(int index, TObject*) {
    // A list that keeps no objects ignores them.
    if (index < 0 || index >= Count()) IndexError(index);
}

void TStrings::InsertObject(int index, const std::string& text, TObject* object) {
    // Insert then PutObject, inside one update, so listeners see one change.
    BeginUpdate();
    Insert(index, text);
    PutObject(index, object);
    EndUpdate();
}

int TStrings::Add(const std::string& text) {
    const int index = Count();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const std::string& text, TObject* object) {
    BeginUpdate();
    const int index = Add(text);
    PutObject(index, object);
    EndUpdate();
    return index;
}

void TStrings::AddStrings(const TStrings& strings) {
    BeginUpdate();
    for (int i = 0; i < strings.Count(); ++i) AddObject(strings.Get(i), strings.GetObject(i));
    EndUpdate();
}

void TStrings::Exchange(int index1, int index2) {
    // Swaps through Put and PutObject inside one update, carrying each line's object with it.
    BeginUpdate();
    const std::string text1 = Get(index1);
    TObject* object1 = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, text1);
    PutObject(index2, object1);
    EndUpdate();
}

void TStrings::Move(int currentIndex, int newIndex) {
    // Delete happens first, so newIndex counts positions after removal: in a,b,c, Move(0,2) gives
    // b,c,a.
    if (currentIndex == newIndex) return;
    BeginUpdate();
    const std::string text = Get(currentIndex);
    TObject* object = GetObject(currentIndex);
    Delete(currentIndex);
    InsertObject(newIndex, text, object);
    EndUpdate();
}

int TStrings::IndexOf(std::string_view text) const {
    for (int i = 0; i < Count(); ++i) {
        if (CompareStrings(Get(i), text) == 0) return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const {
    for (int i = 0; i < Count(); ++i) {
        if (GetObject(i) == object) return i;
    }
    return -1;
}

std::string TStrings::Names(int index) const {
    const std::string line = Get(index);
    // Only the first separator splits the line, so "a=b=c" has name "a" and value "b=c". A line
    // without a separator has an empty name and an empty value.
    const std::size_t separator = line.find(nameValueSeparator_);
    return separator == std::string::npos ? std::string() : line.substr(0, separator);
}

std::string TStrings::ValueFromIndex(int index) const {
    const std::string line = Get(index);
    const std::size_t separator = line.find(nameValueSeparator_);
    return separator == std::string::npos ? std::string() : line.substr(separator + 1);
}

int TStrings::IndexOfName(std::string_view name) const {
    for (int i = 0; i < Count(); ++i) {
        const std::string line = Get(i);
        const std::size_t separator = line.find(nameValueSeparator_);
        // Names are compared with CompareStrings, so the lookup follows the list's case rule.
        if (separator != std::string::npos && CompareStrings(std::string_view(line).substr(0, separator), name) == 0)
            return i;
    }
    return -1;
}

std::string TStrings::Values(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStrings::SetValue(std::string_view name, std::string_view value) {
    const int index = IndexOfName(name);
    const std::string line = std::string(name) + nameValueSeparator_ + std::string(value);
    // An empty value deletes the name's line. An unknown name appends a new line, and a known name
    // has its line replaced in place.
    if (value.empty()) {
        if (index >= 0) Delete(index);
    } else if (index < 0) {
        Add(line);
    } else {
        Put(index, line);
    }
}

std::string TStrings::Text() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        text += Get(i);
        // Every line, the last included, ends with CR LF.
        text += "\r\n";
    }
    return text;
}

void TStrings::SetText(std::string_view text) {
    BeginUpdate();
    Clear();
    std::size_t start = 0;
    while (start < text.size()) {
        // A line ends at CR, LF or CR LF. So "a\r\nb" gives a and b, "a\n\nb" keeps the empty
        // middle line, and a trailing line break adds no empty last line.
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = text.size();
        Add(std::string(text.substr(start, end - start)));
        start = end;
        if (start < text.size() && text[start] == '\r') ++start;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    EndUpdate();
}

std::string TStrings::CommaText() const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        const std::string line = Get(i);
        // A line is quoted when it is empty or holds a control character, space, comma or double
        // quote. Inner quotes are doubled, so a "hi" becomes "a ""hi""".
        const bool quote = line.empty() || std::any_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) <= ' ' || c == ',' || c == '"';
        });
        if (i > 0) text += ',';
        if (!quote) {
            text += line;
            continue;
        }
        text += '"';
        for (char c : line) {
            if (c == '"') text += '"';
            text += c;
        }
        text += '"';
    }
    return text;
}

void TStrings::SetCommaText(std::string_view text) {
    auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    BeginUpdate();
    Clear();
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && blank(text[i])) ++i;
    };
    skipBlanks();
    while (i < text.size()) {
        std::string item;
        // A quoted item keeps its blanks, a doubled quote becomes one quote, and a missing closing
        // quote ends the item at the end of the text.
        if (text[i] == '"') {
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        item += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                item += text[i++];
            }
        } else {
            while (i < text.size() && text[i] != ',' && !blank(text[i])) item += text[i++];
        }
        Add(item);
        skipBlanks();
        // One comma and the blanks around it are consumed, so "a,,b" gives a, an empty item and b,
        // while a trailing "a," gives only a.
        if (i < text.size() && text[i] == ',') {
            ++i;
            skipBlanks();
        }
    }
    EndUpdate();
}

void TStrings::BeginUpdate() {
    // Only the first, outermost call reaches SetUpdateState(true); nested calls just count.
    if (updateCount_++ == 0) SetUpdateState(true);
}

void TStrings::EndUpdate() {
    // The count is already back to zero when SetUpdateState(false) runs. An extra EndUpdate at
    // zero is ignored.
    if (updateCount_ > 0 && --updateCount_ == 0) SetUpdateState(false);
}

void TStrings::SetUpdateState(bool) {}

bool TStrings::Equals(const TStrings& other) const {
    // The comparison is exact and case-sensitive, line by line; objects are ignored.
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i) {
        if (Get(i) != other.Get(i)) return false;
    }
    return true;
}

void TStrings::Assign(const TPersistent* source) {
    const auto* strings = dynamic_cast<const TStrings*>(source);
    if (!strings) {
        TPersistent::Assign(source);
        return;
    }
    if (strings == this) return;
    BeginUpdate();
    Clear();
    // The separator is copied too, and AddStrings brings each line's object along.
    nameValueSeparator_ = strings->nameValueSeparator_;
    AddStrings(*strings);
    EndUpdate();
}

int TStrings::CompareStrings(std::string_view a, std::string_view b) const {
    // The base list compares without regard to case.
    return rtl::CompareText(a, b);
}

// ---- TStringList -----------------------------------------------------------------------

const TClassInfo& TStringList::StaticClass() {
    static const TClassInfo info("TStringList", &TStrings::StaticClass());
    return info;
}

TStringList::~TStringList() {
    // Objects are freed only when the list owns them.
    if (ownsObjects_) {
        for (const Item& item : items_) FreeObject(item.object);
    }
}

void TStringList::FreeObject(TObject* object) const {
    if (!ownsObjects_ || !object) return;
    // Owned components go through Free, so their owners and linked components are told. Other
    // objects are deleted.
    if (auto* component = dynamic_cast<TComponent*>(object)) component->Free();
    else delete object;
}

void TStringList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) IndexError(index);
}

void TStringList::Changing() {
    if (!Updating()) OnChanging(this);
}

void TStringList::Changed() {
    if (!Updating()) OnChange(this);
}

void TStringList::SetUpdateState(bool updating) {
    // Called from BeginUpdate and EndUpdate at the outermost level; the end of a batch goes
    // through Changed.
    if (updating) Changing();
    else Changed();
}

std::string TStringList::Get(int index) const {
    CheckIndex(index);
    return items_[index].text;
}

void TStringList::Put(int index, const std::string& text) {
    // A sorted list refuses to place a string at a chosen index, since that could break its order.
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    CheckIndex(index);
    Changing();
    items_[index].text = text;
    Changed();
}

TObject* TStringList::GetObject(int index) const {
    CheckIndex(index);
    return items_[index].object;
}

void TStringList::PutObject(int index, TObject* object) {
    CheckIndex(index);
    Changing();
    items_[index].object = object;
    Changed();
}

void TStringList::Insert(int index, const std::string& text) {
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, const std::string& text, TObject* object) {
    if (sorted_) throw EStringListError("Operation not allowed on sorted list");
    if (index < 0 || index > Count()) IndexError(index);
    InsertItem(index, text, object);
}

void TStringList::InsertItem(int index, const std::string& text, TObject* object) {
    Changing();
    items_.insert(items_.begin() + index, Item{text, object});
    Changed();
}

int TStringList::Add(const std::string& text) {
    // An unsorted list appends. A sorted list lets Find choose the position.
    if (!sorted_) {
        InsertItem(Count(), text, nullptr);
        return Count() - 1;
    }
    int index = 0;
    if (Find(text, index)) {
        // On a match, dupIgnore returns the existing index and dupError throws. Any other setting
        // inserts before the first equal string.
        if (duplicates_ == dupIgnore) return index;
        if (duplicates_ == dupError) throw EStringListError("String list does not allow duplicates");
    }
    InsertItem(index, text, nullptr);
    return index;
}

void TStringList::Delete(int index) {
    CheckIndex(index);
    Changing();
    // The object is taken out before the item is erased and freed afterwards, so the list does not
    // hold it while it is freed.
    TObject* object = items_[index].object;
    items_.erase(items_.begin() + index);
    FreeObject(object);
    Changed();
}

void TStringList::Clear() {
    if (items_.empty()) return;
    Changing();
    // The items are swapped out first, so the list is already empty while their objects are freed.
    std::vector<Item> old;
    old.swap(items_);
    for (const Item& item : old) FreeObject(item.object);
    Changed();
}

void TStringList::Exchange(int index1, int index2) {
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(items_[index1], items_[index2]);
    Changed();
}

int TStringList::IndexOf(std::string_view text) const {
    if (!sorted_) return TStrings::IndexOf(text);
    int index = 0;
    return Find(text, index) ? index : -1;
}

bool TStringList::Find(std::string_view text, int& index) const {
    // A lower-bound binary search: index gets the first position whose string is not less than
    // text, which is the insertion point on a miss. In [a,c,e], searching d gives index 2 and
    // false. It needs the list ordered by the current CompareStrings.
    int low = 0;
    int high = Count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (CompareStrings(items_[middle].text, text) < 0) low = middle + 1;
        else high = middle;
    }
    index = low;
    return low < Count() && CompareStrings(items_[low].text, text) == 0;
}

void TStringList::SetSorted(bool sorted) {
    if (sorted == sorted_) return;
    // The list is sorted before the flag is set. Turning sorting off keeps the current order.
    if (sorted) Sort();
    sorted_ = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive) {
    if (caseSensitive == caseSensitive_) return;
    caseSensitive_ = caseSensitive;
    // A sorted list is re-sorted because Find depends on order under the current comparison.
    if (sorted_) Sort();
}

void TStringList::Sort() {
    CustomSort([](const TStringList& list, int a, int b) {
        return list.CompareStrings(list.items_[a].text, list.items_[b].text);
    });
}

void TStringList::CustomSort(const std::function<int(const TStringList&, int, int)>& compare) {
    // Sorts a permutation of indices stably, with the caller's compare reading the items in place,
    // then moves the items into that order in one step. Equal items keep their relative order.
    std::vector<int> order(items_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(*this, a, b) < 0; });
    Changing();
    std::vector<Item> sorted;
    sorted.reserve(items_.size());
    for (int index : order) sorted.push_back(std::move(items_[index]));
    items_.swap(sorted);
    Changed();
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
    // The case-sensitive comparison is a plain byte comparison, normalised to -1, 0 or 1.
    if (caseSensitive_) return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
    return rtl::CompareText(a, b);
}

}  // namespace vcl
