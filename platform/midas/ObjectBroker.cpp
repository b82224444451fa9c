/*
 * Keeps the broker's server list. AddServer appends entries, and Candidates lists the indexes that
 * are enabled and not failed, in list order. SetFailed marks one entry by its index, and
 * ClearFailures clears the mark on every entry.
 */
#include "platform/midas/ObjectBroker.h"

#include <utility>

namespace midas {

const vcl::TClassInfo& TSimpleObjectBroker::StaticClass() {
    static const vcl::TClassInfo info("TSimpleObjectBroker", &TComponent::StaticClass());
    return info;
}

void TSimpleObjectBroker::AddServer(std::string computerName, int port) {
    TServerItem item;
    item.ComputerName = std::move(computerName);
    item.Port = port;
    servers_.push_back(std::move(item));
}

std::vector<int> TSimpleObjectBroker::Candidates() const {
    std::vector<int> indexes;
    for (std::size_t i = 0; i < servers_.size(); ++i)
        if (servers_[i].Enabled && !servers_[i].HasFailed) indexes.push_back(static_cast<int>(i));
    return indexes;
}

// at() checks the index, so a negative or past-the-end index throws std::out_of_range instead of
// writing outside the list.
void TSimpleObjectBroker::SetFailed(int index) { servers_.at(static_cast<std::size_t>(index)).HasFailed = true; }

void TSimpleObjectBroker::ClearFailures() {
    for (TServerItem& server : servers_) server.HasFailed = false;
}

}  // namespace midas
