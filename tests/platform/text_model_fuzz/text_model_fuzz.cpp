// Fuzz target: the memo's text model keeps every byte that an edit does not touch.
//
// Input: a count byte n (edits: n % 8 + 1), then n edits of 8 bytes each (kind, offset and length as
// fractions of the text, the inserted text's length), the inserted texts, and the rest as the file.
// The file is loaded (its lone CR and LF become line breaks, as reading a file does) and the edits
// are made through Replace, through the selection, through whole rows and through the edits inside a
// row (InsertInRow, SplitRow); after each one the text
// around it must equal the same edit made on a plain byte string, and the text saved at the end
// (WriteText) must be exactly that string.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace {

// A text offset inside a CR LF pair counts as the end of its row (the model's rule).
int64_t OutsideBreak(const std::string& text, int64_t offset) {
    if (offset > 0 && offset < static_cast<int64_t>(text.size()) && text[offset - 1] == '\r' && text[offset] == '\n')
        return offset - 1;
    return offset;
}

// After an edit at offset: the length, and the bytes around the edit, agree with the plain string.
// (The whole text is compared once at the end, through the save.)
void Check(const platform::TextModel& model, const std::string& expected, int64_t offset, size_t length) {
    if (model.Length() != static_cast<int64_t>(expected.size())) std::abort();
    const int64_t from = std::clamp<int64_t>(offset - 16, 0, static_cast<int64_t>(expected.size()));
    const int64_t count = static_cast<int64_t>(length) + 32;
    if (model.Range(from, count) != std::string_view(expected).substr(static_cast<size_t>(from), static_cast<size_t>(count)))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t edits = data[0] % 8 + 1;
    size_t pos = 1;
    if (size < pos + edits * 8) return 0;
    const uint8_t* edit = data + pos;
    pos += edits * 8;
    // the inserted texts, one after another
    size_t inserted_total = 0;
    for (size_t i = 0; i < edits; ++i) inserted_total += edit[i * 8 + 7] % 16;
    if (size < pos + inserted_total) return 0;
    const char* inserted = reinterpret_cast<const char*>(data + pos);
    pos += inserted_total;

    platform::TextModel model;
    platform::TextSelection selection(model);
    model.LoadText(std::string(reinterpret_cast<const char*>(data + pos), size - pos));
    std::string expected = model.Text();
    // Loading keeps every byte that is not a line break, in order.
    {
        std::string kept;
        for (size_t i = pos; i < size; ++i)
            if (data[i] != '\r' && data[i] != '\n') kept += static_cast<char>(data[i]);
        std::string shown;
        for (char c : expected)
            if (c != '\r' && c != '\n') shown += c;
        if (kept != shown) std::abort();
    }

    for (size_t i = 0; i < edits; ++i, edit += 8) {
        const int64_t length = static_cast<int64_t>(expected.size());
        const int64_t at = length * (edit[1] | edit[2] << 8) / 65535;
        const int64_t count = (length - at) * (edit[3] | edit[4] << 8) / 65535;
        const std::string_view text(inserted, edit[7] % 16);
        inserted += text.size();
        const int64_t from = OutsideBreak(expected, at), to = OutsideBreak(expected, at + count);
        switch (edit[0] % 6) {
        case 0:  // Replace
            model.Replace(at, count, text);
            expected.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
            break;
        case 1:  // the selection typed over
            selection.Select(at, count);
            selection.SetSelText(text);
            expected.replace(static_cast<size_t>(from), static_cast<size_t>(to - from), text);
            break;
        case 2: {  // a row replaced (a text without CR LF, so it stays one row)
            if (text.find("\r\n") != std::string_view::npos) break;
            const int row = model.RowFromOffset(at);
            const int64_t start = model.RowOffset(row);
            const size_t old = model.Line(row).size();
            model.Put(row, text);
            expected.replace(static_cast<size_t>(start), old, text);
            break;
        }
        case 4: {  // text inserted into a row at a byte of it (clamped to its end)
            const int row = model.RowFromOffset(at);
            const int64_t start = model.RowOffset(row);
            const size_t into = std::min<size_t>(edit[5], model.Line(row).size());
            model.InsertInRow(row, edit[5], text);
            expected.insert(static_cast<size_t>(start) + into, text);
            break;
        }
        case 5: {  // a row broken in two at a byte of it (clamped to its end)
            const int row = model.RowFromOffset(at);
            const int64_t start = model.RowOffset(row);
            const size_t into = std::min<size_t>(edit[5], model.Line(row).size());
            model.SplitRow(row, edit[5]);
            expected.insert(static_cast<size_t>(start) + into, "\r\n");
            break;
        }
        default: {  // a row deleted with its break (the last row is only emptied)
            const int row = model.RowFromOffset(at);
            const int64_t start = model.RowOffset(row);
            const size_t old = model.Line(row).size();
            const bool last = row == model.RowCount() - 1;
            model.Delete(row);
            expected.erase(static_cast<size_t>(start), last ? old : old + 2);
            break;
        }
        }
        Check(model, expected, from, text.size());
    }
    // Saved, the text is exactly the edited bytes.
    std::string saved;
    const bool written = model.WriteText([&](std::string_view piece) {
        saved += piece;
        return true;
    });
    if (!written || saved != expected) std::abort();
    return 0;
}
