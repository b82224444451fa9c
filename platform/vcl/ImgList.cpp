/*
 * Keeps a list of equally sized pictures, each paired with a monochrome mask, and the weak link
 * through which a control points at such a list. Add, AddMasked and Replace all pass through Cut,
 * which copies one Width-wide frame of the source picture and of its mask into a new record.
 * SetSize, Add, Replace, Delete, Move and Clear call Change, which raises OnChange. Draw reads the
 * stored mask pixel by pixel. TImageListLink registers its holder for free notification on the
 * linked list, so that Forget can clear the pointer once that list is freed.
 */
#include "platform/vcl/ImgList.h"

#include <algorithm>

namespace vcl {

const TClassInfo& TCustomImageList::StaticClass() {
    // The static local builds the property table once, on the first call; each property is
    // registered by name with its getter and setter.
    static const TClassInfo info = TClassInfo::Define<TCustomImageList>(
        "TCustomImageList", &TComponent::StaticClass(), [](TPropertyTable<TCustomImageList>& p) {
            p.Property("BkColor", &TCustomImageList::BkColor, &TCustomImageList::SetBkColor);
            p.Property("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight);
            p.Property("Masked", &TCustomImageList::Masked, &TCustomImageList::SetMasked);
            p.Property("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth);
            p.Property("OnChange", &TCustomImageList::OnChange);
        });
    return info;
}

TCustomImageList::TCustomImageList(TComponent* owner) : TComponent(owner) {}

TCustomImageList::~TCustomImageList() = default;

void TCustomImageList::Change() {
    OnChange(this);
}

void TCustomImageList::SetSize(int width, int height) {
    if (width < 1 || height < 1) throw EInvalidOperation("Invalid image size");
    // An unchanged size returns early, so the list keeps its pictures and OnChange is not raised.
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    images_.clear();
    Change();
}

void TCustomImageList::CheckIndex(int index) const {
    if (index < 0 || index >= Count()) throw EInvalidOperation("Image index out of bounds (" + std::to_string(index) + ")");
}

std::unique_ptr<TCustomImageList::Image> TCustomImageList::Cut(const TBitmap& image, const TBitmap* mask,
                                                               int frame) const {
    auto cut = std::make_unique<Image>();
    // Frame n starts at x = n * Width: with Width 16, frame 2 copies columns 32 to 47.
    const TRect source = Bounds(frame * width_, 0, width_, height_);
    cut->picture.SetSize(width_, height_);
    cut->picture.Canvas().CopyRect({0, 0, width_, height_}, image, source);
    cut->mask.SetSize(width_, height_);
    cut->mask.SetMonochrome(true);
    if (mask) {
        cut->mask.Canvas().CopyRect({0, 0, width_, height_}, *mask, source);
    } else {
        // No mask: every pixel is drawn.
        cut->mask.Canvas().Brush().SetColor(clBlack);
        cut->mask.Canvas().FillRect({0, 0, width_, height_});
    }
    return cut;
}

int TCustomImageList::Add(const TBitmap* image, const TBitmap* mask) {
    if (!image || image->Height() != height_ || image->Width() < width_) throw EInvalidOperation("Invalid image size");
    const int first = Count();
    // Frames are counted by integer division, so a 40-wide picture with Width 16 adds 2 pictures
    // and drops columns 32 to 39.
    for (int frame = 0; frame < image->Width() / width_; ++frame) images_.push_back(Cut(*image, mask, frame));
    Change();
    return first;
}

int TCustomImageList::AddMasked(const TBitmap* image, TColor maskColor) {
    if (!image) throw EInvalidOperation("Invalid image size");
    TBitmap mask;
    // The mask is built from a copy, so the caller's image is not changed.
    mask.Assign(image);
    mask.Mask(maskColor);
    return Add(image, &mask);
}

void TCustomImageList::Replace(int index, const TBitmap* image, const TBitmap* mask) {
    CheckIndex(index);
    if (!image || image->Height() != height_ || image->Width() < width_) throw EInvalidOperation("Invalid image size");
    // Only frame 0 is cut, so a wider picture is replaced by its leftmost Width columns.
    images_[index] = Cut(*image, mask, 0);
    Change();
}

void TCustomImageList::Delete(int index) {
    CheckIndex(index);
    images_.erase(images_.begin() + index);
    Change();
}

void TCustomImageList::Move(int currentIndex, int newIndex) {
    CheckIndex(currentIndex);
    CheckIndex(newIndex);
    if (currentIndex == newIndex) return;
    // The picture is erased, then inserted at the new index: moving 0 to 2 in A, B, C gives B, C,
    // A.
    std::unique_ptr<Image> moved = std::move(images_[currentIndex]);
    images_.erase(images_.begin() + currentIndex);
    images_.insert(images_.begin() + newIndex, std::move(moved));
    Change();
}

void TCustomImageList::Clear() {
    // An empty list returns without raising OnChange.
    if (images_.empty()) return;
    images_.clear();
    Change();
}

bool TCustomImageList::GetBitmap(int index, TBitmap* image) const {
    // Unlike CheckIndex, a bad index or null bitmap returns false instead of throwing.
    if (!image || index < 0 || index >= Count()) return false;
    image->Assign(&images_[index]->picture);
    return true;
}

bool TCustomImageList::GetMask(int index, TBitmap* mask) const {
    if (!mask || index < 0 || index >= Count()) return false;
    mask->Assign(&images_[index]->mask);
    return true;
}

void TCustomImageList::Draw(TCanvas& canvas, int x, int y, int index, bool enabled) const {
    if (index < 0 || index >= Count()) return;
    const Image& image = *images_[index];
    for (int row = 0; row < height_; ++row) {
        for (int column = 0; column < width_; ++column) {
            // A white mask pixel is transparent; a disabled picture paints every opaque pixel in
            // the shadow colour.
            if (image.mask.Pixel(column, row) == clWhite) continue;
            canvas.SetPixel(x + column, y + row, enabled ? image.picture.Pixel(column, row) : ColorToRGB(clBtnShadow));
        }
    }
}

const TClassInfo& TImageList::StaticClass() {
    static const TClassInfo info("TImageList", &TCustomImageList::StaticClass());
    return info;
}

// ---- TImageListLink -------------------------------------------------------------------------------

void TImageListLink::Set(TCustomImageList* images) {
    if (images == images_) return;
    // The old list's notification is removed first, so the holder is not told when that list is
    // freed later.
    if (images_) holder_.RemoveFreeNotification(images_);
    images_ = images;
    if (images_) holder_.FreeNotification(images_);
}

bool TImageListLink::Forget(const TComponent* component) {
    // Any other component returns false, so the holder can handle that notification itself.
    if (!component || component != images_) return false;
    images_ = nullptr;
    return true;
}

}  // namespace vcl
