/*
 * Keeps a row of owned tabs with the index of the active one, and reports changes to one optional
 * observer. Changes asked for with an index out of range are ignored. Reports follow the change,
 * except TabRemoved, which is sent while the tab is still in the row. The active index follows its
 * tab through moves and removals, and is -1 for an empty row.
 */
#include "shared/document_tabs.h"

#include <algorithm>

namespace shared {

TDocumentTab::TDocumentTab(uint64_t id, std::string caption, std::string path, bool with_memo)
    : id_(id), caption_(std::move(caption)), path_(std::move(path)) {
    if (with_memo) {
        memo_ = std::make_unique<platform::TextModel>();
        // The selection registers itself with the memo as an observer, so the memo has to exist
        // first.
        selection_ = std::make_unique<platform::TextSelection>(*memo_);
    }
}

TDocumentTab& TDocumentTabs::Add(std::string caption, std::string path, bool with_memo) {
    tabs_.push_back(std::make_unique<TDocumentTab>(next_id_++, std::move(caption), std::move(path), with_memo));
    const int index = Count() - 1;
    if (observer_ != nullptr) observer_->TabInserted(index);
    // While TabInserted runs for the first tab, ActiveIndex() is still -1; the tab becomes active
    // only here.
    if (active_ < 0) {
        active_ = index;
        if (observer_ != nullptr) observer_->ActiveChanged(active_);
    }
    return *tabs_.back();
}

void TDocumentTabs::SetActive(int index) {
    if (index < 0 || index >= Count() || index == active_) return;
    active_ = index;
    if (observer_ != nullptr) observer_->ActiveChanged(active_);
}

void TDocumentTabs::Remove(int index) {
    if (index < 0 || index >= Count()) return;
    // The view lets go of the tab's widgets before the memo they show is freed.
    if (observer_ != nullptr) observer_->TabRemoved(index);
    tabs_.erase(tabs_.begin() + index);
    const int old_active = active_;
    if (tabs_.empty()) {
        active_ = -1;
    } else if (index < active_) {
        active_ = active_ - 1;  // the same tab, one place further left
    } else if (index == active_) {
        active_ = std::min(index, Count() - 1);
    }
    // Removing the active tab can leave the number unchanged: with three tabs and tab 1 active,
    // removing 1 gives min(1, 1) = 1, which is now another tab. Hence the test on index as well.
    if (observer_ != nullptr && (index == old_active || active_ != old_active)) observer_->ActiveChanged(active_);
}

void TDocumentTabs::Move(int from, int to) {
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return;
    auto tab = std::move(tabs_[static_cast<size_t>(from)]);
    tabs_.erase(tabs_.begin() + from);
    // With the tab taken out, `to` is its final index: A B C D with from 0 and to 2 becomes B C D,
    // then B C A D. An active B goes from 1 to 0 below.
    tabs_.insert(tabs_.begin() + to, std::move(tab));
    // The active tab keeps being the same tab wherever it went.
    if (active_ == from) {
        active_ = to;
    } else if (from < active_ && active_ <= to) {
        --active_;
    } else if (to <= active_ && active_ < from) {
        ++active_;
    }
    if (observer_ != nullptr) observer_->TabMoved(from, to);
}

void TDocumentTabs::SetCaption(int index, std::string caption) {
    if (index < 0 || index >= Count()) return;
    tabs_[static_cast<size_t>(index)]->caption_ = std::move(caption);
    if (observer_ != nullptr) observer_->CaptionChanged(index);
}

int TDocumentTabs::IndexOf(const TDocumentTab* tab) const {
    for (int i = 0; i < Count(); ++i) {
        if (tabs_[static_cast<size_t>(i)].get() == tab) return i;
    }
    return -1;
}

int TDocumentTabs::IndexOfId(uint64_t id) const {
    for (int i = 0; i < Count(); ++i) {
        if (tabs_[static_cast<size_t>(i)]->Id() == id) return i;
    }
    return -1;
}

}  // namespace shared
