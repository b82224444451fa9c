#pragma once
// Image lists: pictures of one size, kept by index, for list views, tool
// bars and menus.

#include "platform/vcl/Controls.h"

#include <memory>
#include <vector>

namespace vcl {

// A list of Width x Height pictures. Each picture has a mask (white where
// it is transparent): given with it, made from a transparent colour
// (AddMasked), or none (fully opaque). Every change raises OnChange.
class TCustomImageList : public TComponent {
public:
    explicit TCustomImageList(TComponent* owner);
    ~TCustomImageList() override;

    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Changing the size empties the list.
    void SetWidth(int width) { SetSize(width, height_); }
    void SetHeight(int height) { SetSize(width_, height); }
    void SetSize(int width, int height);
    int Count() const { return static_cast<int>(images_.size()); }
    TColor BkColor() const { return bkColor_; }
    void SetBkColor(TColor color) { bkColor_ = color; }
    bool Masked() const { return masked_; }
    void SetMasked(bool masked) { masked_ = masked; }

    // Adds the picture, cut into Width-wide pictures when it is wider; the
    // mask (optional) is cut the same way. Returns the index of the first
    // picture added. A picture of another height, or narrower than Width,
    // raises EInvalidOperation "Invalid image size".
    int Add(const TBitmap* image, const TBitmap* mask);
    // The same with a mask made from the colour.
    int AddMasked(const TBitmap* image, TColor maskColor);
    void Replace(int index, const TBitmap* image, const TBitmap* mask);
    void Delete(int index);
    void Move(int currentIndex, int newIndex);
    void Clear();

    // Copies picture `index` into the bitmap (sized Width x Height); false
    // for an index outside the list.
    bool GetBitmap(int index, TBitmap* image) const;
    // The mask of the picture: white where it is transparent.
    bool GetMask(int index, TBitmap* mask) const;
    // Draws the picture without its transparent pixels; a disabled picture is
    // drawn as a grey silhouette.
    void Draw(TCanvas& canvas, int x, int y, int index, bool enabled = true) const;

    TNotifyEvent OnChange;

protected:
    virtual void Change();

private:
    struct Image {
        TBitmap picture;
        TBitmap mask;
    };
    void CheckIndex(int index) const;
    std::unique_ptr<Image> Cut(const TBitmap& image, const TBitmap* mask, int frame) const;

    int width_ = 16;
    int height_ = 16;
    TColor bkColor_ = clNone;
    bool masked_ = true;
    std::vector<std::unique_ptr<Image>> images_;
};

class TImageList : public TCustomImageList {
public:
    using TCustomImageList::TCustomImageList;
    static const TClassInfo& StaticClass();
    const TClassInfo& ClassType() const override { return StaticClass(); }
};

// A weak link from a control to an image list, cleared when the list is freed.
// The holder passes its Notification calls on to Forget.
class TImageListLink {
public:
    explicit TImageListLink(TComponent& holder) : holder_(holder) {}
    TImageListLink(const TImageListLink&) = delete;
    TImageListLink& operator=(const TImageListLink&) = delete;

    TCustomImageList* Get() const { return images_; }
    void Set(TCustomImageList* images);
    // True when the freed component was the linked list (now forgotten).
    bool Forget(const TComponent* component);

private:
    TComponent& holder_;
    TCustomImageList* images_ = nullptr;
};

}  // namespace vcl
