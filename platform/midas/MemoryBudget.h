#pragma once
// The memory that frames being received and decoded may take together, shared
// by every connection of a server. A frame takes its share as its bytes arrive
// and as its values are decoded, and gives it back once its call has been
// answered; what does not fit is refused at once (EFrameRefused) instead of
// waiting, so that frames never wait for each other and the server cannot be
// starved by connections holding part of the budget.

#include <atomic>
#include <cstddef>

namespace midas {

class TMemoryBudget {
public:
    explicit TMemoryBudget(std::size_t capacity) : capacity_(capacity) {}
    TMemoryBudget(const TMemoryBudget&) = delete;
    TMemoryBudget& operator=(const TMemoryBudget&) = delete;

    std::size_t Capacity() const { return capacity_; }
    std::size_t InUse() const { return inUse_; }

    // True when the bytes fit and were taken.
    bool TryTake(std::size_t bytes);
    void Give(std::size_t bytes);

private:
    const std::size_t capacity_;
    std::atomic<std::size_t> inUse_ = 0;
};

// One frame's part of a budget (or of none: then it only counts), given back
// when it ends.
class TBudgetShare {
public:
    explicit TBudgetShare(TMemoryBudget* budget = nullptr) : budget_(budget) {}
    ~TBudgetShare() { Release(); }
    TBudgetShare(const TBudgetShare&) = delete;
    TBudgetShare& operator=(const TBudgetShare&) = delete;

    // Takes more of the budget; an EFrameRefused when it cannot hold them.
    void Take(std::size_t bytes);
    void Release();
    std::size_t Size() const { return size_; }

private:
    TMemoryBudget* budget_;
    std::size_t size_ = 0;
};

}  // namespace midas
