// A program's settings as one table of (key, type, default, field), in their stored order, from which
// the defaults are set, the values read and written: each key is listed once.
//
// A row's type is that of its field (text, integer or flag); its default holds a value of that type.
// The reading rules are the program's own: whether a missing value ends the reading (rather than a
// text reading as empty), and per row whether a bad value ends it or only keeps the field as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "platform/registry.h"

namespace platform {

using SettingValue = std::variant<std::string, int32_t, bool>;
using SettingField = std::variant<std::string*, int32_t*, bool*>;

template <class T>
struct SettingRow {
    std::string key;
    SettingValue fallback;                 // the default, of the field's type
    std::function<SettingField(T&)> field;
    bool endsOnFailure = true;             // a bad value ends the reading; else the field keeps its value
};

// The field `member` of the settings object, and element `index` of an array member.
template <auto member, class T>
SettingField FieldOf(T& settings) {
    return &(settings.*member);
}
template <class T, auto member>
std::function<SettingField(T&)> ElementOf(size_t index) {
    return [index](T& settings) -> SettingField { return &(settings.*member)[index]; };
}

template <class T>
void SetSettingDefaults(const std::vector<SettingRow<T>>& rows, T& settings) {
    for (const SettingRow<T>& row : rows) {
        std::visit([&](auto* field) { *field = std::get<std::remove_pointer_t<decltype(field)>>(row.fallback); },
                   row.field(settings));
    }
}

struct SettingsReadResult {
    bool complete = true;  // every row was read, or kept its value by its rule
    std::string error;     // the registry error that ended the reading, if one did
};

// Reads the rows from the open key in order. A missing value ends the reading when `missingEnds`;
// else it reads as the framework reads it (a text as empty, a number or flag as an error).
template <class T>
SettingsReadResult ReadSettings(const Registry& reg, const std::vector<SettingRow<T>>& rows, T& settings,
                                bool missingEnds) {
    SettingsReadResult result;
    for (const SettingRow<T>& row : rows) {
        if (missingEnds && !reg.ValueExists(row.key)) {
            result.complete = false;
            return result;
        }
        bool ok = true;
        std::string error;
        std::visit(
            [&](auto* field) {
                using V = std::remove_pointer_t<decltype(field)>;
                RegistryRead<V> r;
                if constexpr (std::is_same_v<V, std::string>) {
                    r = reg.ReadString(row.key);
                } else if constexpr (std::is_same_v<V, int32_t>) {
                    r = reg.ReadInteger(row.key);
                } else {
                    r = reg.ReadBool(row.key);
                }
                ok = r.ok();
                if (ok) {
                    *field = std::move(r.value);
                } else {
                    error = std::move(r.message);
                }
            },
            row.field(settings));
        if (!ok && row.endsOnFailure) {
            result.complete = false;
            result.error = std::move(error);
            return result;
        }
    }
    return result;
}

template <class T>
void WriteSettings(Registry& reg, const std::vector<SettingRow<T>>& rows, const T& settings) {
    for (const SettingRow<T>& row : rows) {
        // (the field is only read)
        std::visit(
            [&](auto* field) {
                using V = std::remove_pointer_t<decltype(field)>;
                if constexpr (std::is_same_v<V, std::string>) {
                    reg.WriteString(row.key, *field);
                } else if constexpr (std::is_same_v<V, int32_t>) {
                    reg.WriteInteger(row.key, *field);
                } else {
                    reg.WriteBool(row.key, *field);
                }
            },
            row.field(const_cast<T&>(settings)));
    }
}

}  // namespace platform
