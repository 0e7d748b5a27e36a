/*
 * Setters here store a value first and then notify the observer, if one is set, so a callback that
 * reads back sees the new state. The tree keeps nodes in fixed slots indexed by reference, plus a
 * list of the filled slots in insertion order that drives listing and teardown.
 */
#include "peview/panes.h"

#include <algorithm>

namespace peview {

namespace {
size_t Slot(TNode n) { return static_cast<size_t>(n); }
// Has static lifetime, so the getters can return a reference to it for an out-of-range index.
const std::string kEmpty;
}  // namespace

bool TStructTree::Add(TNode ref, std::optional<TNode> parent, std::string text, int image) {
    if (nodes_[Slot(ref)]) return false;
    // The node's own slot is still empty here, so naming itself as parent also makes it top-level.
    if (parent && !nodes_[Slot(*parent)]) parent.reset();
    nodes_[Slot(ref)] = Node{ref, parent, std::move(text), image};
    order_.push_back(ref);
    if (observer_) observer_->TreeNodeAdded(ref);
    return true;
}

const TStructTree::Node* TStructTree::Get(TNode ref) const {
    const auto& n = nodes_[Slot(ref)];
    return n ? &*n : nullptr;
}

void TStructTree::Clear() {
    // A parent must exist before its child is added, so removing from the back takes children
    // first. The slot is already empty when the observer is told, so Get(ref) then gives null.
    while (!order_.empty()) {
        const TNode ref = order_.back();
        order_.pop_back();
        nodes_[Slot(ref)].reset();
        if (observer_) observer_->TreeNodeRemoved(ref);
    }
}

std::vector<const TStructTree::Node*> TStructTree::Nodes() const {
    std::vector<const Node*> out;
    for (TNode ref : order_) out.push_back(Get(ref));
    return out;
}

std::vector<const TStructTree::Node*> TStructTree::Children(std::optional<TNode> parent) const {
    std::vector<const Node*> out;
    for (TNode ref : order_)
        if (Get(ref)->parent == parent) out.push_back(Get(ref));
    return out;
}

void TViewerPanes::SetTabCaption(int i, std::string text) {
    if (i < 0 || i >= kTabs) return;
    // An unchanged caption sends no notification, unlike SetActiveTab and SetStatus, which notify
    // on each valid call.
    if (captions_[static_cast<size_t>(i)] == text) return;
    captions_[static_cast<size_t>(i)] = std::move(text);
    if (observer_) observer_->CaptionChanged(i);
}

const std::string& TViewerPanes::TabCaption(int i) const {
    return i >= 0 && i < kTabs ? captions_[static_cast<size_t>(i)] : kEmpty;
}

void TViewerPanes::ClearTabCaptions() {
    for (int i = 0; i < kTabs; ++i) SetTabCaption(i, {});
}

void TViewerPanes::ClearSegmentMemos() {
    for (auto& m : Segm) m.Clear();
}

void TViewerPanes::ClearSegmentMemo(int i) {
    if (i >= 0 && i < kTabs) Segm[static_cast<size_t>(i)].Clear();
}

void TViewerPanes::SetActiveTab(int i) {
    if (i < 0 || i >= kTabs) return;
    active_tab_ = i;
    if (observer_) observer_->ActiveTabChanged(i);
}

void TViewerPanes::SetStatus(int panel, std::string text) {
    if (panel < 0 || panel > 1) return;
    status_[static_cast<size_t>(panel)] = std::move(text);
    if (observer_) observer_->StatusChanged(panel);
}

const std::string& TViewerPanes::Status(int panel) const {
    return panel >= 0 && panel <= 1 ? status_[static_cast<size_t>(panel)] : kEmpty;
}

}  // namespace peview
