// The three variable stores of a script: numbers, strings and text positions. Every (name, index)
// pair is a variable of its own, created by its first SetValue and removed by Clear or by Delete of
// its name. Lookups are hashed on the name and then on the index, so thousands of variables stay as
// cheap as a few; nothing in the language can observe the order in which variables were created.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine {

struct TTextPos {
    int32_t Line = 0;    // from 0
    int32_t Column = 1;  // from 1
    bool operator==(const TTextPos&) const = default;
};

namespace detail {

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
class SparseStore {
public:
    void Clear() { names_.clear(); }

    // The element, or nullptr.
    const V* Lookup(std::string_view name, int32_t index) const {
        auto it = names_.find(name);
        if (it == names_.end()) return nullptr;
        auto el = it->second.find(index);
        return el == it->second.end() ? nullptr : &el->second;
    }
    bool Find(std::string_view name, int32_t index) const { return Lookup(name, index) != nullptr; }

    void SetValue(std::string_view name, int32_t index, V value) {
        auto it = names_.find(name);
        if (it == names_.end()) it = names_.emplace(std::string(name), Elements{}).first;
        it->second.insert_or_assign(index, std::move(value));
    }

    void Delete(std::string_view name) {
        auto it = names_.find(name);
        if (it != names_.end()) names_.erase(it);
    }

private:
    using Elements = std::unordered_map<int32_t, V>;
    std::unordered_map<std::string, Elements, NameHash, std::equal_to<>> names_;
};

}  // namespace detail

class TNumArray {
public:
    void Clear() { store_.Clear(); }
    bool Find(std::string_view name, int32_t index) const { return store_.Find(name, index); }
    // False and 0 when the variable does not exist.
    bool GetValue(std::string_view name, int32_t index, int32_t& value) const {
        const int32_t* v = store_.Lookup(name, index);
        value = v ? *v : 0;
        return v != nullptr;
    }
    void SetValue(std::string_view name, int32_t index, int32_t value) { store_.SetValue(name, index, value); }
    void Delete(std::string_view name) { store_.Delete(name); }

private:
    detail::SparseStore<int32_t> store_;
};

class TStringArray {
public:
    void Clear() { store_.Clear(); }
    bool Find(std::string_view name, int32_t index) const { return store_.Find(name, index); }
    // False and the empty text when the variable does not exist.
    bool GetValue(std::string_view name, int32_t index, std::string& value) const {
        const std::string* v = store_.Lookup(name, index);
        if (v) value = *v; else value.clear();
        return v != nullptr;
    }
    // The value without a copy, or nullptr.
    const std::string* Lookup(std::string_view name, int32_t index) const { return store_.Lookup(name, index); }
    void SetValue(std::string_view name, int32_t index, std::string value) {
        store_.SetValue(name, index, std::move(value));
    }
    void Delete(std::string_view name) { store_.Delete(name); }

private:
    detail::SparseStore<std::string> store_;
};

class TLineArray {
public:
    void Clear() { store_.Clear(); }
    bool Find(std::string_view name, int32_t index) const { return store_.Find(name, index); }
    // False, and the caller's value untouched, when the variable does not exist.
    bool GetValue(std::string_view name, int32_t index, TTextPos& value) const {
        const TTextPos* v = store_.Lookup(name, index);
        if (v) value = *v;
        return v != nullptr;
    }
    void SetValue(std::string_view name, int32_t index, TTextPos value) { store_.SetValue(name, index, value); }
    void Delete(std::string_view name) { store_.Delete(name); }

private:
    detail::SparseStore<TTextPos> store_;
};

}  // namespace engine
