// Related execution: the active document is saved (asking first) and the saved file is handed to the
// desktop's opener (Shell::OpenDocument), which opens it with the program chosen for its type. The
// file is never started by us, whatever its extension (".bat" included) or execute bit.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell.h"
#include "shared/document_tabs.h"

namespace editor {

namespace msg {
inline constexpr std::string_view kExecCancelled =
    "\x8e\xc0\x8ds\x82\xcd\x83L\x83\x83\x83\x93\x83Z\x83\x8b\x82\xb3\x82\xea\x82\xdc\x82\xb5\x82\xbd\x81" "B";  // "実行はキャンセルされました。"
inline constexpr std::string_view kSaveAndRun =
    " \x82\xf0\x95\xdb\x91\xb6\x82\xb5\x82\xc4\x8e\xc0\x8ds\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81H";  // " を保存して実行しますか？"
inline constexpr std::string_view kExecFileMissing =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81" "B";  // "ファイルが存在していません。"
}  // namespace msg

// What related execution asks of the window.
class RelExecUi {
public:
    virtual ~RelExecUi() = default;
    // BatchForm with the question; true for "保存", false for "いいえ" or a close.
    virtual bool AskSaveAndRun(const std::string& question) = 0;
    // BatchSaveDialog in the folder; the chosen file, nothing when cancelled.
    virtual std::optional<std::string> ChooseExecFile(const std::string& initial_dir) = 0;
    // The error box with the single button Abort.
    virtual void AbortBox(std::string_view message) = 0;
    // The framework's error box (a file that cannot be written).
    virtual void ErrorBox(std::string_view message) = 0;
};

// Runs the command on the active tab. `exec_file_dir` is the setting ExecFileDir: the dialog's folder,
// changed to the folder of the file saved there. Paths are native. Returns the message for status
// panel 1 (empty when there is none; the open-failed message when the opener refused the file).
std::string RelatedExecution(shared::TDocumentTabs& tabs, std::string& exec_file_dir, RelExecUi& ui,
                             platform::Shell& shell);

}  // namespace editor
