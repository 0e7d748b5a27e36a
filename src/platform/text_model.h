// The text of a memo: code page 932 byte lines separated by CR LF.
//
// A text with n line breaks has n + 1 rows; the last row is the bytes after the final break (empty
// when the text ends with a break). Count() is the line count that users and scripts see: it leaves
// out an empty last row, so an empty text has no lines, and "ab" and "ab" CR LF both have one.
//
// Positions are character offsets from 0 in which every byte counts one and every line break two.
// Only a CR LF pair breaks a line inside the model; a lone CR or LF put in by a program stays a byte
// of its line. Loading a file (LoadText) also splits at lone CR and lone LF, as reading a text file
// line by line does.
//
// Storage: a text given to SetText or LoadText stays in one buffer (the rvalue forms adopt the
// caller's, a file's ByteBuffer too), with eight bytes of index a row; a large text is split into rows
// by several threads at once, each over a run of whole rows. Rows added in bulk (AddRows) go to large
// stores of the model in the same way, written once. Rows written by edits go to small append areas of
// their blocks, and the next edits of a row that ends its block's area change it there, so typing in a
// long row keeps one copy of it; the loaded buffer and the stores are given back only when the whole
// text is replaced.
// Rows are kept in blocks of a few hundred in a balanced tree. Finding a row by number costs a walk
// from the root, logarithmic in the number of rows; an offset, that walk plus a scan of one block's
// row entries. An edit costs the bytes of the rows it writes, the row entries of the blocks it touches
// and that walk, which edits one after another in one block share (splitting, joining and tidying
// blocks adds a constant on average); it never copies or walks the whole text. A row holds less than
// 1 GB.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_buffer.h"

namespace platform {

// Told about every change, so a view can follow the model at the cost of what changed.
class TextObserver {
public:
    virtual ~TextObserver() = default;
    // Rows [first, first + removed) were replaced by `added` rows.
    virtual void RowsReplaced(int first, int removed, int added) = 0;
    // The whole text was set anew (SetText, LoadText, Clear), not edited: told just before the
    // RowsReplaced of that change.
    virtual void TextReset() {}
};

class TextModel {
public:
    TextModel();
    explicit TextModel(std::string_view text);
    ~TextModel();
    TextModel(const TextModel&) = delete;
    TextModel& operator=(const TextModel&) = delete;

    // ---- the whole text
    std::string Text() const;  // rows joined with CR LF
    // Hands the text (rows joined with CR LF) to sink in pieces of about a megabyte, or a long row
    // whole; stops and returns false as soon as sink does.
    bool WriteText(const std::function<bool(std::string_view)>& sink) const;
    // The same for a memo saved as lines: every line (Count() of them) followed by CR LF, the last one
    // too, so "abc" is written as "abc" CR LF and an empty text as nothing.
    bool WriteLines(const std::function<bool(std::string_view)>& sink) const;
    // Splits at CR LF only; clears Modified. The rvalue form keeps the given buffer as
    // the text's storage instead of copying it.
    void SetText(std::string&& text);
    void SetText(std::string_view text);
    void SetText(const char* text) { SetText(std::string_view(text)); }
    // Splits at CR LF, lone CR, lone LF; clears Modified. The rvalue form keeps the
    // given buffer as the text's storage instead of copying it.
    void LoadText(std::string&& bytes);
    void LoadText(ByteBuffer&& bytes);  // a file's bytes as ReadNativeFile gives them for a model
    void LoadText(std::string_view bytes);
    void LoadText(const char* bytes) { LoadText(std::string_view(bytes)); }
    int64_t Length() const;  // in characters: bytes plus two per line break
    bool Empty() const { return Length() == 0; }

    // ---- lines
    int Count() const;  // rows, less an empty last row
    int RowCount() const;  // always at least 1
    std::string_view Line(int i) const;  // empty for i < 0 or i >= RowCount(); valid until the next edit

    // The memo's Lines operations. A text given to them is split at CR LF.
    void Put(int i, std::string_view s);  // replaces row i (0 <= i < RowCount()), keeps its break
    void Add(std::string_view s);  // see below
    void Insert(int i, std::string_view s);  // a new row before row i; i == RowCount() appends a row
    void Delete(int i);  // removes row i with its break; the last row is only emptied
    void Clear();  // empties the text

    // The two edits a program writing lines makes over and over (build a line, break it, go on): each
    // finds its row once, and a row written last in its block grows where it is, so writing a line
    // into the empty row a break left and breaking after it cost the bytes written and no copy of a row.
    // InsertInRow: s goes into row i before its byte `at` (at the row's end when `at` is past it); the
    // text and the notification are those of Put(i, the row with s there).
    void InsertInRow(int i, size_t at, std::string_view s);
    // SplitRow: row i keeps its bytes before `at` and the rest of them becomes a new row right after it
    // (an empty row when `at` is at or past the row's end). Told as Put(i, kept) and Insert(i + 1, rest)
    // are, one after the other; only the Insert when the row keeps all its bytes.
    void SplitRow(int i, size_t at);

    // Add: a text that is empty or ends with CR LF gets s followed by CR LF; a text whose last line has
    // no break gets CR LF followed by s.

    // Add for a writer that knows its lines: `text` is lengths.size() rows joined by CR LF, row k
    // being lengths[k] bytes with no CR LF pair in it. The text, rows and notification are Add(text)'s;
    // the rows' bytes are copied once and not scanned for breaks. (Lengths that do not add up to
    // the text make it an Add.)
    void AddRows(std::string_view text, std::span<const uint32_t> lengths);
    // Room for rows written in place: at least n writable bytes at the end of the model's storage for
    // added rows. An AddRows whose text lies in the room takes the bytes where they are, without a
    // copy. The room stays the writer's until then, whatever else happens to the text; a second
    // RowRoom meanwhile gives a room of its own.
    std::span<char> RowRoom(size_t n);

    // ---- offsets
    int64_t RowOffset(int row) const;  // offset of the row's first character; -1 past the last row
    int RowFromOffset(int64_t offset) const;  // the row holding offset (clamped to the text)
    std::string Range(int64_t offset, int64_t length) const;  // the text between two offsets
    // Replaces the characters [offset, offset + length) by text (split at CR LF). An offset inside a
    // CR LF pair counts as the end of that row. Offsets are clamped to the text.
    void Replace(int64_t offset, int64_t length, std::string_view text);

    // ---- Modified: set by every edit, cleared by SetText and LoadText and by the owner
    bool Modified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }

    // Several views may watch one model; each is told in the order it was added. An observer may
    // remove itself (or another) while it is being told.
    void AddObserver(TextObserver* observer);
    void RemoveObserver(TextObserver* observer);

    // The bytes the model holds for the text (the loaded buffer, what the stores of added rows hold, the
    // blocks' own areas and row entries, the blocks themselves), for measuring; walks every block.
    size_t StorageBytes() const;

private:
    struct Rows;
    void Notify(int first, int removed, int added, bool reset = false);

    std::unique_ptr<Rows> rows_;
    bool modified_ = false;
    std::vector<TextObserver*> observers_;  // a removed one is null until the telling is over
    int telling_ = 0;                       // notifications running
};

// Splits bytes into rows at CR LF only (the model's own rule).
std::vector<std::string> SplitAtCrLf(std::string_view text);
// Splits bytes into rows at CR LF, lone CR and lone LF (reading a text file).
std::vector<std::string> SplitAtAnyBreak(std::string_view text);

}  // namespace platform
