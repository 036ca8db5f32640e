#pragma once

#include <cstdint>

// Where a phrase of a run came from, as indices into the run's inputs: a result row keeps this
// instead of copies of the texts it was made of.
struct RowOrigin {
    static constexpr int kNoRegion = -1;     // no region was put in
    static constexpr int kSingleRegion = -2; // the one region chosen, not an entry of a list

    std::uint32_t keyword = 0; // index into the run's keywords
    std::uint32_t templ = 0;   // 0: the keyword's own row; t: the run's template t - 1
    int region = kNoRegion;    // entry of the list the run went over, or one of the above

    bool operator==(const RowOrigin&) const = default;
};
