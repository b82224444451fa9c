#pragma once
// The foundation of the component model: the root object with its class
// chain, events as comparable values, persistent objects, components with
// owners, names and free notification, collections and string lists.

#include "platform/rtl/SysUtils.h"
#include "platform/vcl/TypInfo.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vcl {

// ---- Small value types --------------------------------------------------------

// A set of the elements of an enumeration with at most 32 elements, numbered from 0.
template <class E>
class TSet {
public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> elements) {
        for (E element : elements) Include(element);
    }
    static constexpr TSet FromInt(std::uint32_t bits) {
        TSet set;
        set.bits_ = bits;
        return set;
    }
    constexpr std::uint32_t ToInt() const { return bits_; }

    constexpr bool Contains(E element) const { return (bits_ & Bit(element)) != 0; }
    constexpr bool Empty() const { return bits_ == 0; }
    constexpr TSet& Include(E element) { bits_ |= Bit(element); return *this; }
    constexpr TSet& Exclude(E element) { bits_ &= ~Bit(element); return *this; }

    constexpr TSet operator+(TSet other) const { return FromInt(bits_ | other.bits_); }
    constexpr TSet operator-(TSet other) const { return FromInt(bits_ & ~other.bits_); }
    constexpr TSet operator*(TSet other) const { return FromInt(bits_ & other.bits_); }
    constexpr bool operator==(const TSet&) const = default;

private:
    static constexpr std::uint32_t Bit(E element) { return std::uint32_t{1} << static_cast<unsigned>(element); }
    std::uint32_t bits_ = 0;
};

namespace detail {
template <class E>
struct IsSetType<TSet<E>> : std::true_type {};
}  // namespace detail

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A rectangle; Right and Bottom lie just outside it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint point) const {
        return point.X >= Left && point.X < Right && point.Y >= Top && point.Y < Bottom;
    }
    TRect Intersect(const TRect& other) const;
    TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    TRect Inflate(int dx, int dy) const { return {Left - dx, Top - dy, Right + dx, Bottom + dy}; }
    bool operator==(const TRect&) const = default;
};

inline TRect Bounds(int left, int top, int width, int height) {
    return {left, top, left + width, top + height};
}

// Gives a variable a value for the lifetime of the scope and restores the
// previous value at its end, also when an exception leaves the scope (a
// re-entrance flag, the target of a change under way).
template <class T>
class TScopedValue {
public:
    TScopedValue(T& variable, T value) : variable_(variable), previous_(std::exchange(variable, std::move(value))) {}
    ~TScopedValue() { variable_ = std::move(previous_); }
    TScopedValue(const TScopedValue&) = delete;
    TScopedValue& operator=(const TScopedValue&) = delete;

private:
    T& variable_;
    T previous_;
};

// UTF-8 text as code points; a byte that starts no valid sequence stands for itself.
std::u32string Utf8ToCodePoints(std::string_view text);
// A code point as UTF-8.
std::string CodePointToUtf8(char32_t codePoint);

// ---- Objects and their class chain ----------------------------------------------

// The root of every class of the model. Each class defines its own
//   static const TClassInfo& StaticClass();
//   const TClassInfo& ClassType() const override { return StaticClass(); }
// so that its name, parent class and published properties are known at run time.
class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClass();
    virtual const TClassInfo& ClassType() const { return StaticClass(); }

    const std::string& ClassName() const { return ClassType().ClassName(); }
    const TClassInfo* ClassParent() const { return ClassType().ClassParent(); }
    bool ClassNameIs(std::string_view name) const;
    bool InheritsFrom(std::string_view className) const { return ClassType().InheritsFrom(className); }
    bool InheritsFrom(const TClassInfo& ancestor) const { return ClassType().InheritsFrom(ancestor); }
};

// ---- Events ---------------------------------------------------------------------

// The address by which an object is identified as an event target: its most
// derived object, so that pointers to different bases of one object agree.
template <class T>
const void* TargetAddress(const T* target) {
    if constexpr (std::is_polymorphic_v<T>) return dynamic_cast<const void*>(target);
    else return static_cast<const void*>(target);
}

// An event handler as a value: empty, or a target object with a member
// function, or a callable with a target and a named identity. Copies call the
// same handler; two handlers are equal when their targets and codes are, so a
// handler can be saved, replaced, restored and recognised.
template <class... Args>
class TEvent {
public:
    using Function = std::function<void(Args...)>;

    TEvent() = default;
    TEvent(std::nullptr_t) {}

    // A member function of an object, e.g. TNotifyEvent(this, &TMyForm::btnOkClick).
    template <class T, class M>
        requires std::is_base_of_v<M, T>
    TEvent(T* target, void (M::*member)(Args...))
        : data_(TargetAddress(target)),
          code_(TMethodCode::Member(member)),
          function_([target, member](Args... args) { (static_cast<M*>(target)->*member)(std::forward<Args>(args)...); }) {}

    // A callable identified by its target and a token name; handlers with the
    // same target and token compare equal.
    template <class T>
    TEvent(const T* target, std::string token, Function function)
        : data_(TargetAddress(target)), code_(TMethodCode::Token(std::move(token))), function_(std::move(function)) {}
    TEvent(std::nullptr_t, std::string token, Function function)
        : code_(TMethodCode::Token(std::move(token))), function_(std::move(function)) {}

    bool Assigned() const { return static_cast<bool>(function_); }
    explicit operator bool() const { return Assigned(); }

    // Calls the handler; an empty event does nothing.
    void operator()(Args... args) const {
        if (function_) function_(std::forward<Args>(args)...);
    }

    const void* Data() const { return data_; }
    const TMethodCode& Code() const { return code_; }

    bool operator==(const TEvent& other) const {
        return Assigned() == other.Assigned() && data_ == other.data_ && code_ == other.code_;
    }
    bool operator==(std::nullptr_t) const { return !Assigned(); }

    TMethod ToMethod() const {
        TMethod method;
        if (!Assigned()) return method;
        method.Data = data_;
        method.Code = code_;
        method.Handler = *this;
        return method;
    }
    // An empty method gives an empty event; a handler of another event type raises EPropertyError.
    static TEvent FromMethod(const TMethod& method) {
        if (!method.Assigned()) return TEvent();
        if (const auto* event = std::any_cast<TEvent>(&method.Handler)) return *event;
        throw EPropertyError("Incompatible event handler type");
    }

private:
    const void* data_ = nullptr;
    TMethodCode code_;
    Function function_;
};

template <class... Args>
struct TTypeInfoOf<TEvent<Args...>> {
    static const TTypeInfo& Get() {
        static const TTypeInfo info("TMethod", tkMethod);
        return info;
    }
};

using TNotifyEvent = TEvent<TObject*>;

// ---- Persistent objects -------------------------------------------------------------

// An object whose state can be copied from another with Assign and whose
// published properties can be read and written by name.
class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Copies the source's state; raises rtl::EConvertError "Cannot assign a
    // <source class> to a <this class>" when neither side knows the other.
    virtual void Assign(const TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* destination) const;
};

// An operation the object's state does not allow (an index out of bounds,
// focusing a hidden control).
class EInvalidOperation : public rtl::Exception {
public:
    using Exception::Exception;
};

// ---- Components -----------------------------------------------------------------

class EComponentError : public rtl::Exception {
public:
    using Exception::Exception;
};

enum TOperation { opInsert, opRemove };

// A persistent object with an owner, a name unique among the owner's
// components, and notifications when related components go away.
//
// An owner frees the components it owns, the last created first. Components
// are created with new and freed with Free() (or by their owner); Free() lets
// every level of the class run its clean-up while the object is still whole.
class TComponent : public TPersistent {
public:
    explicit TComponent(TComponent* owner);
    ~TComponent() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    // Frees the component (and what it owns); does nothing while it is already being freed.
    void Free();
    bool Destroying() const { return destroying_; }

    TComponent* Owner() const { return owner_; }

    const std::string& Name() const { return name_; }
    // Raises EComponentError for a name that is not an identifier ("\"X\" is not a
    // valid component name") or that another component of the owner has
    // ("A component named X already exists"; compared without regard to case).
    virtual void SetName(const std::string& name);

    int Tag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }

    // Owned components in creation order.
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const;
    // The position of this component among its owner's; -1 without owner.
    int ComponentIndex() const;
    // The owned component of that name (without regard to case), or nullptr.
    TComponent* FindComponent(std::string_view name) const;

    // Moves a component into (or out of) this component's ownership.
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, the last created first.
    void DestroyComponents();

    // Asks to be told (Notification with opRemove) when the component is freed;
    // the interest is mutual, so each side forgets the other when either goes.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

protected:
    // Told when a component is inserted into or removed from this component's
    // owner, or when a component this one asked about is freed. The base
    // passes the news on to every owned component, and on removal clears every
    // published event of this component whose target is the removed component.
    // Descendants clear their own weak links here and call the base.
    virtual void Notification(TComponent* component, TOperation operation);

    // Runs at the start of Free(), while every level of the object is whole:
    // descendants release what depends on their state and call the base, which
    // frees the owned components, tells the components that asked, and leaves
    // the owner.
    virtual void BeforeDestruction();

private:
    void Detach();
    void ClearEventsTargeting(const TComponent* component);
    void ValidateRename(TComponent* component, std::string_view newName) const;
    void NotifyOwnerSiblings(TComponent* component, TOperation operation);

    TComponent* owner_ = nullptr;
    std::string name_;
    int tag_ = 0;
    bool destroying_ = false;
    std::vector<TComponent*> components_;
    std::vector<TComponent*> freeNotifies_;
};

// A deleter that frees a component, for owning smart pointers.
struct TFreeDeleter {
    void operator()(TComponent* component) const {
        if (component) component->Free();
    }
};
template <class T>
using TOwnedPtr = std::unique_ptr<T, TFreeDeleter>;

// ---- Collections ------------------------------------------------------------------------

class TCollection;

// An item of a collection (a list column, a status panel). Its published
// properties are reached by name like a component's.
class TCollectionItem : public TPersistent {
public:
    explicit TCollectionItem(TCollection& collection) : collection_(&collection) {}

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    TCollection* Collection() const { return collection_; }
    // The position in the collection; setting it moves the item.
    int Index() const;
    void SetIndex(int index);
    // A number unique within the collection, kept when the item moves.
    int ID() const { return id_; }

protected:
    // Tells the collection that this item (or, with allItems, every item) changed.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* collection_;
    int id_ = 0;
};

// An ordered list of items of one class, owned by the collection. Changes
// are announced through Update (once per BeginUpdate / EndUpdate).
class TCollection : public TPersistent {
public:
    ~TCollection() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Count() const { return static_cast<int>(items_.size()); }
    TCollectionItem* Items(int index) const;
    TCollectionItem* Add();
    TCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }
    // The object the collection belongs to.
    TPersistent* Owner() const { return owner_; }
    // Copies the items of another collection (item by item, with Assign).
    void Assign(const TPersistent* source) override;

protected:
    explicit TCollection(TPersistent* owner) : owner_(owner) {}
    // A new item of the collection's class.
    virtual std::unique_ptr<TCollectionItem> NewItem() = 0;
    // An item (nullptr: the collection as a whole) changed.
    virtual void Update(TCollectionItem* item) {}
    void Changed(TCollectionItem* item);

private:
    friend class TCollectionItem;
    void Move(int currentIndex, int newIndex);
    int IndexOf(const TCollectionItem* item) const;

    TPersistent* owner_;
    std::vector<std::unique_ptr<TCollectionItem>> items_;
    int nextId_ = 0;
    int updateCount_ = 0;
};

// A collection whose items are of class Item (made from the collection),
// reached without casts.
template <class Item>
class TCollectionOf : public TCollection {
public:
    Item* Add() { return static_cast<Item*>(TCollection::Add()); }
    Item* Insert(int index) { return static_cast<Item*>(TCollection::Insert(index)); }
    Item* Items(int index) const { return static_cast<Item*>(TCollection::Items(index)); }

protected:
    using TCollection::TCollection;
    std::unique_ptr<TCollectionItem> NewItem() override { return std::make_unique<Item>(*this); }
};

// ---- String lists -----------------------------------------------------------------

class EStringListError : public rtl::Exception {
public:
    using Exception::Exception;
};

// An ordered list of text lines, each with an optional object. Lines compare
// without regard to case unless a list says otherwise. Text joins the lines
// with CR LF; name=value lines are reached by name.
class TStrings : public TPersistent {
public:
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    virtual int Count() const = 0;
    virtual std::string Get(int index) const = 0;
    virtual void Put(int index, const std::string& text);
    virtual TObject* GetObject(int index) const;
    virtual void PutObject(int index, TObject* object);
    virtual void Insert(int index, const std::string& text) = 0;
    virtual void InsertObject(int index, const std::string& text, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;

    std::string Strings(int index) const { return Get(index); }
    std::string operator[](int index) const { return Get(index); }

    virtual int Add(const std::string& text);
    int AddObject(const std::string& text, TObject* object);
    void Append(const std::string& text) { Add(text); }
    void AddStrings(const TStrings& strings);
    virtual void Exchange(int index1, int index2);
    void Move(int currentIndex, int newIndex);

    virtual int IndexOf(std::string_view text) const;
    int IndexOfObject(const TObject* object) const;

    // name=value lines: the name is the text before the first separator.
    char NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char separator) { nameValueSeparator_ = separator; }
    std::string Names(int index) const;
    std::string ValueFromIndex(int index) const;
    int IndexOfName(std::string_view name) const;
    std::string Values(std::string_view name) const;
    // Replaces the value of the first line of that name, or adds a line;
    // an empty value deletes the line.
    void SetValue(std::string_view name, std::string_view value);

    // Every line followed by CR LF.
    std::string Text() const;
    // Splits at CR LF, CR or LF; a final line break adds no empty line.
    virtual void SetText(std::string_view text);
    // Lines separated by commas; a line with blanks, commas or quotes is quoted.
    std::string CommaText() const;
    void SetCommaText(std::string_view text);

    // Changes between BeginUpdate and the matching EndUpdate are announced once.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return updateCount_ > 0; }

    bool Equals(const TStrings& other) const;
    void Assign(const TPersistent* source) override;

protected:
    // Told when an update starts (true) and when it ends (false).
    virtual void SetUpdateState(bool updating);
    // Zero when the two texts count as the same line.
    virtual int CompareStrings(std::string_view a, std::string_view b) const;
    [[noreturn]] void IndexError(int index) const;

private:
    int updateCount_ = 0;
    char nameValueSeparator_ = '=';
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A string list held in memory, optionally sorted.
class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Count() const override { return static_cast<int>(items_.size()); }
    std::string Get(int index) const override;
    void Put(int index, const std::string& text) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const std::string& text) override;
    void InsertObject(int index, const std::string& text, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    int Add(const std::string& text) override;
    void Exchange(int index1, int index2) override;
    int IndexOf(std::string_view text) const override;

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool caseSensitive);
    // The list frees the objects of deleted lines.
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool owns) { ownsObjects_ = owns; }

    // Sorted lists: true and the line's index when found, otherwise false and
    // the index where it would be inserted.
    bool Find(std::string_view text, int& index) const;
    virtual void Sort();
    void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

protected:
    void SetUpdateState(bool updating) override;
    int CompareStrings(std::string_view a, std::string_view b) const override;
    virtual void Changing();
    virtual void Changed();

private:
    struct Item {
        std::string text;
        TObject* object = nullptr;
    };
    void InsertItem(int index, const std::string& text, TObject* object);
    void CheckIndex(int index) const;
    void FreeObject(TObject* object) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
};

}  // namespace vcl
