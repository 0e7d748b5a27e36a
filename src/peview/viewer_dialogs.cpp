/*
 * Turns text typed into the small dialogs into checked numbers, and keeps a list of label lines in
 * step with the label map. A check stops at the first bad field and returns that field's number,
 * so the values mean something only when `ok` is set. The list model uses one index for both its
 * lines and the map, and builds the lines once, so labels must not be added, removed or reordered
 * elsewhere while it is in use.
 */
#include "peview/viewer_dialogs.h"

#include "pe/common.h"
#include "platform/format.h"

namespace peview {

std::optional<int32_t> StrToInt(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && text[p] == ' ') ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '-' || text[p] == '+')) negative = text[p++] == '-';
    const bool hex = p < text.size() && text[p] == '$';
    if (hex) ++p;
    if (p == text.size()) return std::nullopt;
    uint64_t value = 0;
    // The limit applies to the magnitude, before the sign: "-2147483648" just fits 0x80000000,
    // while "2147483648" fails. Testing it after each digit also keeps the 64-bit value from
    // wrapping on long input.
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    for (; p < text.size(); ++p) {
        const char c = text[p];
        unsigned digit;
        if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<unsigned>(c - 'A' + 10);
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
        else return std::nullopt;
        value = value * (hex ? 16 : 10) + digit;
        if (value > limit) return std::nullopt;
    }
    const auto bits = static_cast<uint32_t>(value);
    // Negating as unsigned avoids signed overflow: 0x80000000 negated is itself, which gives
    // -2147483648.
    return static_cast<int32_t>(negative ? 0u - bits : bits);
}

namespace {
// With "$" ahead of the whole text, a leading blank or sign fails as a bad digit, and empty text
// fails as a lone "$".
std::optional<int32_t> Hex(std::string_view text) { return StrToInt("$" + std::string(text)); }
TDialogCheck Fail(const char* utf8, int focus) { return {false, utf8 ? Sjis(utf8) : std::string(), focus}; }
}  // namespace

TDialogCheck CheckIAsm(std::string_view address_text, std::string_view size_text) {
    if (address_text.empty()) return Fail("アドレスがありません。", 0);
    const auto address = Hex(address_text);
    if (!address) return Fail("アドレスエラー", 0);
    if (size_text.empty()) return Fail("サイズがありません。", 1);
    const auto size = Hex(size_text);
    if (!size) return Fail("サイズエラー", 1);
    // Sizes from 80000000 up are negative as int32_t, and the cast lets them pass; "9" is refused,
    // "A" (10) accepted.
    if (static_cast<uint32_t>(*size) < 10) return Fail("サイズを大きくしてください。", 1);
    return {true, {}, 0, *address, *size};
}

TDialogCheck CheckListingSize(std::string_view size_text, bool negative_allowed) {
    const auto size = StrToInt(size_text);
    if (!size || (*size < 0 && !negative_allowed)) return Fail(nullptr, 0);
    return {true, {}, 0, *size, 0};
}

TDialogCheck CheckLabel(std::string_view address_text, std::string_view name) {
    const auto address = Hex(address_text);
    if (!address) return Fail("アドレスエラー", 0);
    if (name.empty()) return Fail("ラベルエラー", 1);
    return {true, {}, 0, *address, 0};
}

std::string LabelListLine(int32_t address, std::string_view name) {
    return platform::Format("%8.8X  %s", static_cast<uint32_t>(address), name);
}

std::vector<std::string> LabelListLines(const TMap& labels) {
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(labels.Count()));
    for (int32_t i = 0; i < labels.Count(); ++i) out.push_back(LabelListLine(labels.AddressAt(i), labels.NameAt(i)));
    return out;
}

TMapFormModel::TMapFormModel(TMap& labels, const std::string& map_file)
    : MapPath(map_file), labels_(labels), lines_(LabelListLines(labels)) {}

std::string TMapFormModel::Click(int index) {
    selected_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
    return selected_ >= 0 ? lines_[static_cast<size_t>(selected_)] : std::string();
}

const std::string& TMapFormModel::SelectedName() const {
    // Static, so the returned reference stays valid when no line is selected.
    static const std::string kNone;
    return selected_ >= 0 ? labels_.NameAt(selected_) : kNone;
}

void TMapFormModel::Rename(std::string name) {
    if (selected_ < 0) return;
    // The line is built first because the next statement moves `name` away.
    lines_[static_cast<size_t>(selected_)] = LabelListLine(labels_.AddressAt(selected_), name);
    labels_.Rename(selected_, std::move(name));
}

bool TMapFormModel::SaveAs(const std::string& path, std::string* message) {
    const bool modified = labels_.Modified();
    const MapFileResult r = labels_.SaveToFile(path);
    // Restored before the result is tested, so a failed save keeps the flag too; MapPath changes
    // only on success.
    labels_.SetModified(modified);
    if (!r.ok) {
        *message = r.error;
        return false;
    }
    MapPath = path;
    *message = Sjis("ファイルを保存しました。");
    return true;
}

}  // namespace peview
