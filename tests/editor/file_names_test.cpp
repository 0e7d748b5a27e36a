// Documents whose names hold characters outside code page 932, or bytes that are not UTF-8 at all:
// they open, save, save as, meet the overwrite question and show in the hit list under their own
// names, and two names that show alike never meet. The window's labels (caption, status texts, the
// question) carry the name's own bytes; the hit list shows its code page 932 form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "editor/editor_model.h"
#include "editor/support/fake_ui.h"
#include "platform/cp932.h"
#include "platform/paths.h"
#include "platform/support/size_limit.h"
#include "platform/support/temp_dir.h"

namespace editor {
namespace {

namespace fs = std::filesystem;
using testing::FakeUi;

struct NameCase {
    const char* label;
    std::string name;   // the file's bytes on disk
    std::string shown;  // in the hit list (code page 932)
};

// How a label carries a name that code page 932 cannot show: the system's bytes between two marks.
std::string Marked(const std::string& native) { return platform::kNameMark + native + platform::kNameMark; }

// "〜メモ한", "café", an emoji and bytes that are not UTF-8; "メモ" is "\x83\x81\x83\x82".
const NameCase kNames[] = {
    {"wave dash and hangul", "\xE3\x80\x9C\xE3\x83\xA1\xE3\x83\xA2\xED\x95\x9C.txt", "\x81\x60\x83\x81\x83\x82?.txt"},
    {"latin accent", "caf\xC3\xA9.txt", "caf?.txt"},
    {"emoji", "\xF0\x9F\x98\x80.txt", "?.txt"},
    {"not UTF8", "\xFF\xFE.txt", "??.txt"},
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class FileNamesTest : public ::testing::TestWithParam<NameCase> {
protected:
    std::string Path(const std::string& name) const { return temp_.path() + "/" + name; }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(Path(name), std::ios::binary) << bytes;
        return Path(name);
    }
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    TEditorModel& Start(const std::vector<std::string>& args) {
        registry_.keys["Software\\Corvane\\Scrivant"] = {{"ExecStartMode", int32_t(0)}};
        model_ = std::make_unique<TEditorModel>(ui_, clipboard_, registry_);
        model_->FormShow(args);
        return *model_;
    }

    test::TempDir temp_;
    FakeUi ui_;
    platform::MemoryClipboard clipboard_;
    platform::MemoryRegistryStore registry_;
    std::unique_ptr<TEditorModel> model_;
};

TEST_P(FileNamesTest, OpenSaveAndHitListUnderTheOwnName) {
    const NameCase& c = GetParam();
    // The name the file used to be turned into, on disk beside it: the two never meet.
    const std::string twin = "?" + c.name.substr(c.name.size() - 4);
    const std::string own = Write(c.name, "needle own\r\n");
    Write(twin, "needle twin\r\n");
    TEditorModel& m = Start({own, Path(twin)});
    ASSERT_EQ(m.PageControl1.Count(), 2);
    EXPECT_EQ(m.Status(0), "2");
    EXPECT_EQ(m.PageControl1.Tab(0).Caption(), Marked(c.name));
    EXPECT_EQ(m.PageControl1.Tab(0).Path(), own);
    EXPECT_EQ(m.PageControl1.Tab(0).Memo()->Line(0), "needle own");

    // the hit list shows the caption and leads back to the right document
    ui_.searches.push_back(SearchChoice{"needle", 1, 0});
    m.SearchStrMenuClick();
    ASSERT_EQ(m.WMemo.Count() >= 2, true);
    EXPECT_EQ(m.WMemo.Line(0).substr(0, c.shown.size()), c.shown);
    m.WMemoSel.Select(0, 0);
    m.PageControl1.SetActive(1);
    m.WMemoDblClick();
    EXPECT_EQ(m.PageControl1.ActiveIndex(), 0);

    // save writes the file of that name, and no other
    m.PageControl1.Tab(0).Memo()->Put(0, "saved");
    m.FileSaveMenuClick();
    EXPECT_EQ(m.Status(1), msg::kSaved);
    EXPECT_EQ(Read(c.name), "saved\r\n");
    EXPECT_EQ(Read(twin), "needle twin\r\n");

    // opening it again is noticed by its own name
    ui_.open_files.push_back(std::vector<std::string>{own});
    m.FileOpenMenuClick();
    EXPECT_EQ(m.Status(1), Marked(own) + std::string(msg::kAlreadyOpen));
    EXPECT_EQ(m.Settings.OpenFileDir, temp_.path());

    // the path goes to the clipboard with its own characters
    m.FileNameCopyMenuClick();
    EXPECT_EQ(clipboard_.Native(), own);
}

TEST_P(FileNamesTest, SaveAsAndTheOverwriteQuestion) {
    const NameCase& c = GetParam();
    // The dialog returns the name without an extension; the txt filter adds ".txt", which names a
    // file that is there: the question names it, and No leaves it alone.
    const std::string bare = c.name.substr(0, c.name.size() - 4);
    Write(c.name, "existing\r\n");
    Write("?.txt", "other\r\n");  // what a lossy name would have hit
    TEditorModel& m = Start({});
    m.NewMenuClick();
    m.PageControl1.Active()->Memo()->SetText("new text");
    ui_.save_as.push_back(SaveChoice{Path(bare), 2});
    ui_.yes_no.push_back(false);
    m.RenameSaveMenuClick();
    ASSERT_EQ(ui_.questions.size(), 1u);
    EXPECT_EQ(ui_.questions[0], Marked(Path(c.name)) + std::string(msg::kReplaceExisting));
    EXPECT_EQ(Read(c.name), "existing\r\n");

    ui_.save_as.push_back(SaveChoice{Path(bare), 2});
    ui_.yes_no.push_back(true);
    m.RenameSaveMenuClick();
    EXPECT_EQ(Read(c.name), "new text\r\n");
    EXPECT_EQ(Read("?.txt"), "other\r\n");
    EXPECT_EQ(m.PageControl1.Active()->Caption(), Marked(c.name));
    EXPECT_EQ(m.PageControl1.Active()->Path(), Path(c.name));
    EXPECT_EQ(m.Status(1), msg::kSaved);
    // Nothing but the files named is left in the folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(temp_.path())) ++entries;
    EXPECT_EQ(entries, 2u);
}

INSTANTIATE_TEST_SUITE_P(Names, FileNamesTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             std::string n = info.param.label;
                             for (char& ch : n)
                                 if (ch == ' ') ch = '_';  // names of letters, digits and "_" only
                             return n;
                         });

class SaveFailureTest : public FileNamesTest {};

// A save that fails part-way (the file-size limit here; a full disk alike) leaves the old file whole,
// keeps the document modified and shows the error.
TEST_F(SaveFailureTest, ASaveCutShortKeepsTheOldFileAndSaysSo) {
    const std::string name = kNames[0].name;
    const std::string old_text(4000, 'o');
    const std::string path = Write(name, old_text);
    const std::string report = test::ReportUnderSizeLimit(2048, [this, &path] {
        TEditorModel& m = Start({path});
        m.PageControl1.Active()->Memo()->Put(0, std::string(100000, 'n'));
        m.FileSaveMenuClick();
        std::string r = m.PageControl1.Active()->Memo()->Modified() ? "modified|" : "clean|";
        r += m.Status(1) + "|";
        for (const std::string& e : ui_.errors) r += e;
        return r;
    });
    EXPECT_EQ(report, "modified||" + platform::cp932::FromUtf8("ファイル \"") + Marked(path) +
                          platform::cp932::FromUtf8("\" に書き込めません。ファイルが大きすぎます。"));
    EXPECT_EQ(Read(name), old_text);
}

}  // namespace
}  // namespace editor
