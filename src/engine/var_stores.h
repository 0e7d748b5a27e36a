// The three variable stores of a script: numbers, strings and text positions. Every (name, index)
// pair is a variable of its own, created by its first SetValue and removed by Clear or by Delete of
// its name. Lookups are hashed on the name and then on the index, so thousands of variables stay as
// cheap as a few; nothing in the language can observe the order in which variables were created.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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

// A store element remembered by a compiled variable reference: valid while the store's generation is
// the one recorded (elements stay where they are until an element is removed).
template <class V>
struct VarSlot {
    V* value = nullptr;
    uint64_t generation = 0;
};

namespace detail {

// Copies n bytes, one to two words of them, as the word at the start and the word at the end (which
// overlap unless n is two words): both are read before either is written.
template <class Word>
inline void CopyEnds(char* to, const char* from, size_t n) {
    Word head = 0, tail = 0;
    std::memcpy(&head, from, sizeof(Word));
    std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
    std::memcpy(to, &head, sizeof(Word));
    std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

// Copies value over s, as s.assign(value) does. The library's assign takes one general path (any
// overlap, any growth, a call to copy the bytes) that costs several times the copy of a short field,
// and the field commands assign one at every step: a value that fits the buffer s has and does not
// lie in it is copied here, the length set first (a resize within the buffer) and then the bytes,
// up to 16 of them in two overlapping moves. Always inline, as a call would cost what it saves.
[[gnu::always_inline]] inline void AssignBytes(std::string& s, std::string_view value) {
    const size_t n = value.size();
    const auto at = reinterpret_cast<uintptr_t>(value.data());
    const auto buffer = reinterpret_cast<uintptr_t>(s.data());
    if (n > s.capacity() || (at <= buffer + s.capacity() && at + n >= buffer)) {
        s.assign(value);
        return;
    }
    s.resize(n);
    char* const to = s.data();
    const char* const from = value.data();
    if (n > 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        CopyEnds<uint64_t>(to, from, n);
    } else if (n >= 4) {
        CopyEnds<uint32_t>(to, from, n);
    } else if (n > 0) {
        to[0] = from[0];
        to[n / 2] = from[n / 2];
        to[n - 1] = from[n - 1];
    }
}

struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

template <class V>
class SparseStore {
public:
    void Clear() {
        names_.clear();
        Forget();
    }

    // Changes whenever an element may have been removed; an element pointer taken under one
    // generation stays valid while the generation is the same.
    uint64_t Generation() const { return generation_; }

    // The element, or nullptr.
    const V* Lookup(std::string_view name, int32_t index) const { return Locate(name, index); }
    bool Find(std::string_view name, int32_t index) const { return Lookup(name, index) != nullptr; }

    void SetValue(std::string_view name, int32_t index, V value) {
        if (V* v = Locate(name, index)) {
            *v = std::move(value);
            return;
        }
        auto it = names_.find(name);
        if (it == names_.end()) it = names_.emplace(std::string(name), Elements{}).first;
        V& stored = it->second.insert_or_assign(index, std::move(value)).first->second;
        Remember(it->first, index, &stored);
    }

    // The element through a slot that remembers it, or nullptr when it does not exist.
    V* Lookup(std::string_view name, int32_t index, VarSlot<V>& slot) const {
        if (slot.value != nullptr && slot.generation == generation_) return slot.value;
        V* v = Locate(name, index);
        if (v != nullptr) slot = {v, generation_};
        return v;
    }
    // The element through a slot that remembers it, created empty when missing.
    V& Element(std::string_view name, int32_t index, VarSlot<V>& slot) {
        if (slot.value != nullptr && slot.generation == generation_) return *slot.value;
        V& v = Element(name, index);
        slot = {&v, generation_};
        return v;
    }

    // The element, created empty when missing.
    V& Element(std::string_view name, int32_t index) {
        if (V* v = Locate(name, index)) return *v;
        auto it = names_.find(name);
        if (it == names_.end()) it = names_.emplace(std::string(name), Elements{}).first;
        V& stored = it->second[index];
        Remember(it->first, index, &stored);
        return stored;
    }

    void Delete(std::string_view name) {
        auto it = names_.find(name);
        if (it != names_.end()) {
            names_.erase(it);
            Forget();
        }
    }

private:
    using Elements = std::unordered_map<int32_t, V>;

    // A script touches a few variables over and over: the last elements found are remembered in a
    // small direct-mapped table, so that most accesses skip both hash lookups. The entries point
    // into the maps' nodes, which stay where they are until an erase; every erase forgets them all.
    struct Recent {
        const std::string* name = nullptr;  // the key in names_
        int32_t index = 0;
        V* value = nullptr;
    };
    static constexpr size_t kRecent = 16;
    static size_t SlotOf(std::string_view name, int32_t index) {
        size_t h = name.size() + static_cast<uint32_t>(index) * 0x9E3779B1u;
        for (const char c : name) h = h * 31 + static_cast<unsigned char>(c);
        return (h ^ (h >> 7)) & (kRecent - 1);
    }
    // Names are a few bytes long: a plain loop beats a library call here.
    static bool SameName(const std::string& a, std::string_view b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < b.size(); ++i) {
            if (a[i] != b[i]) return false;
        }
        return true;
    }
    void Remember(const std::string& name, int32_t index, V* value) const {
        recent_[SlotOf(name, index)] = Recent{&name, index, value};
    }
    void Forget() {
        recent_.fill(Recent{});
        ++generation_;
    }

    V* Locate(std::string_view name, int32_t index) const {
        Recent& r = recent_[SlotOf(name, index)];
        if (r.value != nullptr && r.index == index && SameName(*r.name, name)) return r.value;
        auto it = names_.find(name);
        if (it == names_.end()) return nullptr;
        auto el = it->second.find(index);
        if (el == it->second.end()) return nullptr;
        r = Recent{&it->first, index, &el->second};
        return &el->second;
    }

    mutable std::unordered_map<std::string, Elements, NameHash, std::equal_to<>> names_;
    mutable std::array<Recent, kRecent> recent_{};
    uint64_t generation_ = 1;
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
    // The element through a slot that remembers it (one slot always names one variable), or
    // nullptr when the variable does not exist.
    int32_t* Lookup(std::string_view name, int32_t index, VarSlot<int32_t>& slot) const {
        return store_.Lookup(name, index, slot);
    }
    void SetValue(std::string_view name, int32_t index, int32_t value, VarSlot<int32_t>& slot) {
        store_.Element(name, index, slot) = value;
    }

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
    // Stores a copy of value, reusing the element's buffer when it exists.
    void Assign(std::string_view name, int32_t index, std::string_view value) {
        detail::AssignBytes(store_.Element(name, index), value);
    }
    void Delete(std::string_view name) { store_.Delete(name); }
    // The same through a slot that remembers the element (one slot always names one variable).
    const std::string* Lookup(std::string_view name, int32_t index, VarSlot<std::string>& slot) const {
        return store_.Lookup(name, index, slot);
    }
    void Assign(std::string_view name, int32_t index, std::string_view value, VarSlot<std::string>& slot) {
        detail::AssignBytes(store_.Element(name, index, slot), value);
    }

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
