#pragma once
// A chat room shows the points of a character record just received without
// announcing the character again: the record is every copy's already.

namespace veld {

class ReceivedStatsDisplay {
public:
    virtual ~ReceivedStatsDisplay() = default;
    // RefreshStats with the point boxes' change handlers quiet.
    virtual void ShowReceivedStats() = 0;
};

} // namespace veld
