#include "editor/related_execution.h"

#include "editor/document_files.h"
#include "editor/editor_model.h"
#include "platform/paths.h"
#include "shared/launchers.h"

namespace editor {

std::string RelatedExecution(shared::TDocumentTabs& tabs, std::string& exec_file_dir, RelExecUi& ui,
                             platform::Shell& shell) {
    shared::TDocumentTab* tab = tabs.Active();
    if (tab == nullptr) return std::string(msg::kNoFile);
    platform::TextModel* memo = tab->Memo();
    const std::string question = tab->Caption() + std::string(msg::kSaveAndRun);
    std::string file = tab->Path();

    if (!file.empty()) {
        if (memo != nullptr && memo->Modified()) {
            if (!ui.AskSaveAndRun(question)) return std::string(msg::kExecCancelled);
            // Writing also brings back a file that was deleted meanwhile.
            const std::string error = WriteMemoLines(*memo, file);
            if (!error.empty()) {
                ui.ErrorBox(error);
                return {};
            }
            memo->SetModified(false);
        }
        if (!RegularFileExists(file)) {
            ui.AbortBox(msg::kExecFileMissing);
            return {};
        }
    } else {
        // A new document is asked about even when it holds no change: it has never been written.
        if (!ui.AskSaveAndRun(question)) return std::string(msg::kExecCancelled);
        const std::optional<std::string> chosen = ui.ChooseExecFile(exec_file_dir);
        if (!chosen || chosen->empty()) return {};
        file = *chosen;
        exec_file_dir = ExtractFileDir(file);
        if (memo != nullptr) {
            const std::string error = WriteMemoLines(*memo, file);
            if (!error.empty()) {
                ui.ErrorBox(error);
                return {};
            }
            memo->SetModified(false);
        }
        // The tab stays a new document: its caption and empty path do not change.
    }
    // Handed to the desktop's opener: a document is shown by the program chosen for its type and is
    // never run here, whatever its execute bit says.
    if (!shell.OpenDocument(file)) return shared::OpenFailedMessage(platform::ShownPath(file));
    return {};
}

}  // namespace editor
