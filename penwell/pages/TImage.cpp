/*
 * Loads a picture file and draws it, stepping through the frames of an animated one. SetFile has
 * ReadFrames work out the frame count and start times; Draw then chooses the frame by the clock
 * and sets a timer on the owner window for the time left. No timer message is handled here, so the
 * animation moves on only when the owner calls Draw again. Timer ids come from one process-wide,
 * mutex-guarded set, which lets IsFrameTimer recognise them.
 */
#include "TImage.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "GdiplusUtils.h"
#include "PageFiles.h"
#include "VantleApi.h"

namespace {

constexpr UINT_PTR kFirstFrameTimer = 10000010;
constexpr PROPID kFrameDelayTag = 0x5100;  // GIF frame delays, in hundredths of a second
constexpr int kDefaultDelay = 10;          // a frame without a usable delay stays 100 ms

// The counter only goes up, so pictures sharing an owner window do not replace each other's
// timers.
struct FrameTimerIds {
    std::mutex lock;
    UINT_PTR next = kFirstFrameTimer;
    std::set<UINT_PTR> inUse;
};
// Built on first use, so a TImage constructed during static initialization finds it ready.
FrameTimerIds& Ids() {
    static FrameTimerIds ids;
    return ids;
}

UINT_PTR TakeTimerId() {
    FrameTimerIds& ids = Ids();
    std::lock_guard<std::mutex> hold(ids.lock);
    const UINT_PTR id = ids.next++;
    ids.inUse.insert(id);
    return id;
}

// Repeating either change is harmless, as the set ignores a second insert or erase.
void MarkInUse(UINT_PTR id, bool inUse) {
    FrameTimerIds& ids = Ids();
    std::lock_guard<std::mutex> hold(ids.lock);
    if (inUse)
        ids.inUse.insert(id);
    else
        ids.inUse.erase(id);
}

// The frames of the image's first frame dimension; 1 for an image without one.
int FramesOf(Gdiplus::Image& image) {
    const UINT dims = image.GetFrameDimensionsCount();
    if (dims == 0) return 1;
    std::vector<GUID> list(dims);
    if (image.GetFrameDimensionsList(list.data(), dims) != Gdiplus::Ok) return 1;
    return static_cast<int>(image.GetFrameCount(&list[0]));
}

// The frame delays stored in the image, read only within the property's own length.
std::vector<LONG> DelaysOf(Gdiplus::Image& image) {
    std::vector<LONG> delays;
    // The size covers the PropertyItem header and the data that its value pointer refers to, so
    // one buffer holds both.
    const UINT size = image.GetPropertyItemSize(kFrameDelayTag);
    if (size < sizeof(Gdiplus::PropertyItem)) return delays;
    std::vector<BYTE> buffer(size);
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (image.GetPropertyItem(kFrameDelayTag, size, item) != Gdiplus::Ok || !item->value) return delays;
    const BYTE* begin = static_cast<const BYTE*>(item->value);
    const BYTE* end = buffer.data() + buffer.size();
    if (begin < buffer.data() || begin > end) return delays;
    // Only whole entries count: 10 usable bytes hold two 4-byte delays.
    const size_t available = std::min<size_t>(item->length, static_cast<size_t>(end - begin)) / sizeof(LONG);
    delays.resize(available);
    std::copy(begin, begin + available * sizeof(LONG), reinterpret_cast<BYTE*>(delays.data()));
    return delays;
}

}  // namespace

TImage::TImage() : timerId_(TakeTimerId()), ticks_([] { return ::GetTickCount(); }) {}

TImage::~TImage() { Clear(); }

bool TImage::IsFrameTimer(UINT_PTR id) {
    FrameTimerIds& ids = Ids();
    std::lock_guard<std::mutex> hold(ids.lock);
    return ids.inUse.count(id) != 0;
}

void TImage::SetFile(HWND owner, const std::wstring& path) {
    owner_ = owner;
    // Clear took the id out of the set, so it goes back in before the early return for an
    // unchanged path.
    MarkInUse(timerId_, true);
    if (SameTextNoCase(path, path_)) return;
    path_ = path;
    ReadFrames();
    if (frameCount_ <= 1) kept_.reset();
}

void TImage::ReadFrames() {
    // A new file starts its animation over.
    kept_.reset();
    frameTimes_.clear();
    currentFrame_ = 0;
    lastAdvance_ = 0;
    currentDuration_ = 0;
    if (owner_ && ::IsWindow(owner_)) ::KillTimer(owner_, timerId_);
    std::unique_ptr<Gdiplus::Image> image = path_.empty() ? nullptr : LoadImageDetached(path_);
    if (!image) {
        frameCount_ = 0;  // nothing to draw: the picture shows its fallback
        return;
    }
    frameCount_ = std::max(0, FramesOf(*image));
    // A still image is released here, and Draw loads it from the path each time.
    if (frameCount_ < 2) return;
    const std::vector<LONG> delays = DelaysOf(*image);
    frameTimes_.assign(1, 0);
    for (int k = 0; k + 1 < frameCount_; ++k) {
        // Three frames with delays 5, 0 and 20 get start times 0, 50 and 150 ms: the zero becomes
        // the default 10, and the last delay is not used.
        const LONG delay = k < static_cast<int>(delays.size()) && delays[k] > 0 ? delays[k] : kDefaultDelay;
        // The cap keeps the conversion to milliseconds within int, at 10,000,000 ms for one frame.
        frameTimes_.push_back(frameTimes_.back() + static_cast<int>(std::min<LONG>(delay, 1000000)) * 10);
    }
    kept_ = std::move(image);
}

void TImage::StartFrameTimer(DWORD wait) {
    // Setting a timer with the same window and id replaces the pending one, so repeated draws do
    // not pile up timers. Without a callback the owner receives WM_TIMER.
    if (wait > 0 && owner_ && ::IsWindow(owner_)) ::SetTimer(owner_, timerId_, wait, nullptr);
}

BOOL TImage::Draw(HDC dc, int left, int top, int right, int bottom) {
    if (frameCount_ <= 0 || path_.empty() || !EnsureGdiplus()) return FALSE;
    if (frameCount_ == 1 || !kept_) {
        // A still image is read again for every drawing: a changed file shows at the next one.
        std::unique_ptr<Gdiplus::Image> image = LoadImageDetached(path_);
        if (!image) return FALSE;
        return TGdiPlusDrawImage(dc, image.get(), left, top, right - left, bottom - top, FALSE, FALSE);
    }
    DWORD wait = 0;
    const DWORD now = ticks_();
    if (frameTimes_.size() > 1) {
        // Unsigned subtraction stays right when the tick count wraps past zero.
        const DWORD spent = now - lastAdvance_;
        if (lastAdvance_ != 0 && spent < static_cast<DWORD>(currentDuration_)) {
            // Early: the frame stays, and the timer comes back for the rest of its time.
            wait = static_cast<DWORD>(currentDuration_) - spent;
        } else {
            // Zero means that no frame has been timed yet, so a clock reading of 0 is stored as 1.
            lastAdvance_ = now ? now : 1;
            // The last frame has no following start time, so the duration already set stays in
            // force.
            if (currentFrame_ + 1 < frameCount_ && currentFrame_ + 1 < static_cast<int>(frameTimes_.size()))
                currentDuration_ = frameTimes_[currentFrame_ + 1] - frameTimes_[currentFrame_];
            currentFrame_ = (currentFrame_ + 1) % frameCount_;
            wait = static_cast<DWORD>(std::max(0, currentDuration_));
        }
    }
    if (kept_->GetLastStatus() == Gdiplus::Ok) {
        const UINT dims = kept_->GetFrameDimensionsCount();
        std::vector<GUID> list(std::max<UINT>(dims, 1));
        if (dims > 0 && kept_->GetFrameDimensionsList(list.data(), dims) == Gdiplus::Ok)
            kept_->SelectActiveFrame(&list[0], static_cast<UINT>(currentFrame_));
    }
    StartFrameTimer(wait);
    return TGdiPlusDrawImage(dc, kept_.get(), left, top, right - left, bottom - top, FALSE, FALSE);
}

void TImage::Clear() {
    // The timer must be stopped while owner_ is still known; the window may already have been
    // destroyed.
    if (owner_ && ::IsWindow(owner_)) ::KillTimer(owner_, timerId_);
    kept_.reset();
    MarkInUse(timerId_, false);
    frameTimes_.clear();
    frameCount_ = 0;
    currentFrame_ = 0;
    lastAdvance_ = 0;
    currentDuration_ = 0;
    owner_ = nullptr;
    path_.clear();
}
