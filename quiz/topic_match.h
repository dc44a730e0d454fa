// Telling which topic of the list a bank's $CATEGORY meant when it does not name one
// exactly: the same letters but for ё, letter case, the kind of blank, invisible
// characters or extra blanks. Topics are still matched exactly; this only explains.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace normodoc {

struct NearTopic {
    std::string topic;       // empty when no topic is near
    std::string difference;  // what differs, in Russian, for the user
};

// The topic of `topics` that `written` nearly names, and how it differs.
NearTopic nearTopic(std::string_view written, std::span<const std::string_view> topics);

}  // namespace normodoc
