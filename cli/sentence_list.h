#pragma once
// How varnello-cli lists things in the sentences it writes to its user.

#include <span>
#include <string>
#include <string_view>

namespace cli {

// The words as the list of a sentence, each after the prefix: ".bmp, .png, .svg or .pdf" for the
// prefix ".".
inline std::string ListInSentence(std::span<const std::string_view> words,
                                  std::string_view prefix = {}) {
    std::string list;
    for (std::size_t k = 0; k < words.size(); ++k) {
        if (k > 0) list += k + 1 == words.size() ? " or " : ", ";
        list.append(prefix).append(words[k]);
    }
    return list;
}

}  // namespace cli
