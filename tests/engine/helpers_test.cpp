#include <map>
#include <vector>

#include "engine/script_files.h"
#include "engine/textops.h"
#include "engine/support/engine_fixture.h"
#include "engine/var_stores.h"

namespace engine_test {
namespace {

TEST(VarStores, KeysAreNameAndIndex) {
    engine::TNumArray n;
    n.SetValue("a", 0, 5);
    int32_t v = -1;
    EXPECT_TRUE(n.GetValue("a", 0, v));
    EXPECT_EQ(v, 5);
    EXPECT_FALSE(n.GetValue("A", 0, v));
    EXPECT_EQ(v, 0);
    EXPECT_FALSE(n.GetValue("a", 1, v));
    n.SetValue("a", 0, 6);
    EXPECT_TRUE(n.GetValue("a", 0, v));
    EXPECT_EQ(v, 6);

    engine::TStringArray s;
    s.SetValue("s", 1, "x");
    s.SetValue("s", 2, "y");
    s.SetValue("st", 0, "z");
    s.Delete("s");
    s.Delete("nothing");
    std::string t = "old";
    EXPECT_FALSE(s.GetValue("s", 1, t));
    EXPECT_EQ(t, "");
    EXPECT_FALSE(s.Find("s", 2));
    EXPECT_TRUE(s.Find("st", 0));
    s.Clear();
    s.Clear();
    EXPECT_FALSE(s.Find("st", 0));

    engine::TLineArray l;
    engine::TTextPos p{7, 8};
    EXPECT_FALSE(l.GetValue("p", 0, p));
    EXPECT_EQ(p, (engine::TTextPos{7, 8}));  // untouched when missing
    l.SetValue("p", 0, {1, 2});
    EXPECT_TRUE(l.GetValue("p", 0, p));
    EXPECT_EQ(p, (engine::TTextPos{1, 2}));
}

// The stores remember recently used elements: after any mix of sets, deletes and clears over more
// variables than they remember, every read must still agree with a plain map.
TEST(VarStores, AgreeWithAPlainMapThroughSetsDeletesAndClears) {
    engine::TStringArray store;
    std::map<std::pair<std::string, int32_t>, std::string> model;
    const std::vector<std::string> names = {"a", "b", "ab", "ba", "name", "n1", "n2", "x.y", "^z", "long_name"};
    uint32_t seed = 12345;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (int step = 0; step < 20000; ++step) {
        const std::string& name = names[next() % names.size()];
        const auto index = static_cast<int32_t>(next() % 5);
        const std::string value = std::to_string(step);
        switch (next() % 20) {
        case 0:  // Free of one name
            store.Delete(name);
            std::erase_if(model, [&](const auto& e) { return e.first.first == name; });
            break;
        case 1:
            if (next() % 50 == 0) {
                store.Clear();
                model.clear();
            }
            break;
        case 2: case 3: case 4: case 5:
            store.SetValue(name, index, value);
            model[{name, index}] = value;
            break;
        case 6: case 7: case 8: {
            const std::string longer = value + std::string(next() % 40, 'x');  // past a short buffer or not
            store.Assign(name, index, longer);
            model[{name, index}] = longer;
            break;
        }
        default: {
            const auto it = model.find({name, index});
            const std::string* got = store.Lookup(name, index);
            ASSERT_EQ(got != nullptr, it != model.end()) << name << "[" << index << "] at step " << step;
            if (got) {
                ASSERT_EQ(*got, it->second) << name << "[" << index << "] at step " << step;
            }
        }
        }
    }
}

// Assign copies short values by hand into the buffer a variable has: every pair of old and new
// lengths around the word sizes, and a value taken from the variable's own bytes (which the copy
// must not overwrite before it has read them), must give what std::string's assign gives.
TEST(VarStores, AssignGivesEveryLengthAndTakesTheVariablesOwnBytes) {
    const std::string bytes = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJ";
    for (size_t before = 0; before <= 40; ++before) {
        for (size_t after = 0; after <= 40; ++after) {
            engine::TStringArray store;
            engine::VarSlot<std::string> slot;
            store.Assign("v", 0, std::string(before, '-'), slot);
            const std::string_view value = std::string_view(bytes).substr(after % 7, after);
            store.Assign("v", 0, value, slot);
            ASSERT_EQ(*store.Lookup("v", 0), value) << before << " -> " << after;
        }
    }
    for (size_t from = 0; from <= 20; ++from) {
        for (size_t length = 0; from + length <= 20; ++length) {
            engine::TStringArray store;
            store.Assign("v", 0, bytes.substr(0, 20));
            const std::string* own = store.Lookup("v", 0);
            store.Assign("v", 0, std::string_view(*own).substr(from, length));
            ASSERT_EQ(*store.Lookup("v", 0), bytes.substr(from, length)) << from << ", " << length;
        }
    }
}

// FindByte tests words of eight bytes at once, where a byte one above the wanted one, or a byte with
// its high bit set, can look like a hit beside a real one: lines of such bytes, the wanted byte
// anywhere or nowhere, searched from every offset (and one past the end), and longer than the words
// tested inline, must give what the library's search gives.
TEST(TextOps, FindByteAgreesWithTheLibrarySearch) {
    uint32_t seed = 7;
    const auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
    for (const char b : {',', '\0', '\x01', '\x7F', '\x80', '\xFF'}) {
        const char fillers[] = {static_cast<char>(b ^ 1), static_cast<char>(b + 1), static_cast<char>(b - 1),
                                static_cast<char>(b ^ 0x80), '\0', '\xFF', 'x'};
        for (size_t length = 0; length <= 70; ++length) {
            for (int trial = 0; trial < 12; ++trial) {
                std::string line(length, ' ');
                for (char& c : line) c = fillers[next() % sizeof(fillers)];
                for (int hits = trial % 3; hits > 0 && length > 0; --hits) line[next() % length] = b;
                const std::string_view view(line);
                for (size_t from = 0; from <= length + 1; ++from) {
                    ASSERT_EQ(engine::textops::FindByte(view, from, b), view.find(b, from))
                        << "byte " << int(b) << ", length " << length << ", from " << from;
                }
            }
        }
    }
}

class PaneHelpers : public EngineFixture {};

TEST_F(PaneHelpers, IsLineOver) {
    EXPECT_FALSE(eng.Panes.IsLineOver(0, 1));  // line 0 of an empty text is in range
    EXPECT_TRUE(eng.Panes.IsLineOver(1, 1));
    EXPECT_TRUE(eng.Panes.IsLineOver(-1, 1));
    host.Source().SetText("a\r\nb\r\nc\r\n");  // three lines; the empty last row does not count
    EXPECT_FALSE(eng.Panes.IsLineOver(2, 0));
    EXPECT_TRUE(eng.Panes.IsLineOver(3, 0));
    EXPECT_TRUE(eng.Panes.IsLineOver(1, 7));  // any other selector has no lines
}

TEST_F(PaneHelpers, TextOffset) {
    host.Output().SetText("abcde\r\n\r\nxyz");
    EXPECT_EQ(eng.Panes.TextOffset(2, 1, 1), 9);
    EXPECT_EQ(eng.Panes.TextOffset(0, 4, 1), 3);
    EXPECT_EQ(eng.Panes.TextOffset(1, 1, 1), 7);
    EXPECT_EQ(eng.Panes.TextOffset(5, 1, 1), 14 + 2 + 2);  // lines beyond the text add only a break
    EXPECT_EQ(eng.Panes.TextOffset(0, 1, 0), 0);                   // empty Source
    EXPECT_EQ(eng.Panes.TextOffset(2, 3, 0), 6);
}

TEST(ScriptFiles, LinesFoldersAndFolderParts) {
    using V = std::vector<std::string>;
    EXPECT_EQ(engine::SplitScriptLines(""), V{});
    EXPECT_EQ(engine::SplitScriptLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
    EXPECT_EQ(engine::SplitScriptLines("a\r\n"), V{"a"});
    EXPECT_EQ(engine::SplitScriptLines("\r\n\r\n"), (V{"", ""}));
    EXPECT_TRUE(engine::HasFolderPart("C:sub.txt"));
    EXPECT_TRUE(engine::HasFolderPart("lib\\sub.txt"));
    EXPECT_FALSE(engine::HasFolderPart("sub.txt"));
    EXPECT_EQ(engine::FolderOf("C:\\S\\lib\\sub.txt"), "C:\\S\\lib");
    EXPECT_EQ(engine::FolderOf("C:\\sub.txt"), "C:\\");
    EXPECT_EQ(engine::FolderOf("/tmp/x/a.txt"), "/tmp/x");
    EXPECT_EQ(engine::FolderOf("/a.txt"), "/");
}

}  // namespace
}  // namespace engine_test
