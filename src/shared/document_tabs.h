// The document tabs of a main window: one open text file per tab, in tab-row order, with the active
// tab. A tab has a caption (the file name, or "新規" for a new document), the full path as it was given
// (empty for a new document) and, as a rule, a memo holding the text with the selection its view
// shows. A script tab whose file the workbench does not edit has no memo; every memo operation passes
// such a tab over.
//
// The model is toolkit-free; a window shows it through TabsObserver and feeds user actions back.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace shared {

class TDocumentTab {
public:
    TDocumentTab(uint64_t id, std::string caption, std::string path, bool with_memo);

    // A number no other tab of the program's run has had; hits and views name tabs by it.
    uint64_t Id() const { return id_; }
    const std::string& Caption() const { return caption_; }
    const std::string& Path() const { return path_; }
    void SetPath(std::string path) { path_ = std::move(path); }
    // Null for a tab without memo.
    platform::TextModel* Memo() { return memo_.get(); }
    const platform::TextModel* Memo() const { return memo_.get(); }
    // The selection in the memo (null without memo), which the tab's view shows.
    platform::TextSelection* Selection() { return selection_.get(); }
    const platform::TextSelection* Selection() const { return selection_.get(); }

private:
    friend class TDocumentTabs;
    uint64_t id_;
    std::string caption_;
    std::string path_;
    std::unique_ptr<platform::TextModel> memo_;
    std::unique_ptr<platform::TextSelection> selection_;  // after the memo: it leaves the memo first
};

class TabsObserver {
public:
    virtual ~TabsObserver() = default;
    virtual void TabInserted(int index) = 0;
    virtual void TabRemoved(int index) = 0;
    virtual void TabMoved(int from, int to) = 0;
    virtual void ActiveChanged(int index) = 0;  // -1: no tab
    virtual void CaptionChanged(int index) = 0;
};

class TDocumentTabs {
public:
    int Count() const { return static_cast<int>(tabs_.size()); }
    TDocumentTab& Tab(int index) { return *tabs_[static_cast<size_t>(index)]; }
    const TDocumentTab& Tab(int index) const { return *tabs_[static_cast<size_t>(index)]; }

    int ActiveIndex() const { return active_; }  // -1 when there is no tab
    TDocumentTab* Active() { return active_ < 0 ? nullptr : tabs_[static_cast<size_t>(active_)].get(); }
    platform::TextModel* ActiveMemo() { return active_ < 0 ? nullptr : Active()->Memo(); }
    platform::TextSelection* ActiveSelection() { return active_ < 0 ? nullptr : Active()->Selection(); }

    // Appends a tab at the end of the row. The first tab of an empty row becomes active by itself;
    // later ones do not.
    TDocumentTab& Add(std::string caption, std::string path, bool with_memo = true);
    void SetActive(int index);  // ignored out of range
    // Removes a tab. When it was the active one, the tab that takes its place (the next one, or the
    // one before when it was the last) becomes active.
    void Remove(int index);
    // Gives the tab at `from` the page index `to`; the tabs between shift by one place.
    void Move(int from, int to);
    void SetCaption(int index, std::string caption);

    int IndexOf(const TDocumentTab* tab) const;
    int IndexOfId(uint64_t id) const;  // -1 when no such tab is open

    void SetObserver(TabsObserver* observer) { observer_ = observer; }

private:
    std::vector<std::unique_ptr<TDocumentTab>> tabs_;
    int active_ = -1;
    uint64_t next_id_ = 1;
    TabsObserver* observer_ = nullptr;
};

}  // namespace shared
