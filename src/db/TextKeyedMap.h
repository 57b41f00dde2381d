#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

// A hash map keyed by text that is looked up by a view of a text (the bytes of
// a column SQLite gives) without copying the text first.
struct TextViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

template <typename T> using TextKeyedMap = std::unordered_map<std::string, T, TextViewHash, std::equal_to<>>;
