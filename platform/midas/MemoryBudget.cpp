/*
 * Shares a byte budget through an atomic counter: TryTake reserves only what fits, and
 * TBudgetShare gives back all it took.
 */
#include "platform/midas/MemoryBudget.h"

#include "platform/midas/WireProtocol.h"

#include <string>

namespace midas {

bool TMemoryBudget::TryTake(std::size_t bytes) {
    std::size_t used = inUse_.load();
    do {
        // Comparing with capacity_ - used cannot overflow as used + bytes could; a failed exchange
        // reloads used and the check repeats.
        if (bytes > capacity_ - used) return false;
    } while (!inUse_.compare_exchange_weak(used, used + bytes));
    return true;
}

void TMemoryBudget::Give(std::size_t bytes) { inUse_ -= bytes; }

void TBudgetShare::Take(std::size_t bytes) {
    if (budget_ && !budget_->TryTake(bytes))
        throw EFrameRefused("The application server has no memory to spare for this request now (its budget of " +
                            std::to_string(budget_->Capacity()) +
                            " bytes for requests is in use); the call was not run, try it again later");
    size_ += bytes;
}

void TBudgetShare::Release() {
    if (budget_) budget_->Give(size_);
    size_ = 0;
}

}  // namespace midas
