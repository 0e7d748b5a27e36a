// What the viewer's window shows, as toolkit-free models the views write into and the window binds
// its widgets to: the structure pane, the notes pane, the 16 segment memos and the listing (each a
// platform::TextModel), the 16 tab captions, the active tab, the two status texts and the structure
// tree with one reference per node the program adds.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/text_model.h"
#include "platform/text_selection.h"

namespace peview {

// The tree nodes the window keeps references to; a node is added only while its reference is empty.
enum class TNode {
    Root, Dos, Signature, FileHeader, OptionalHeader, Directory, Sections, CodeBase, Export,
    ExportEntry, Import, Resource, ResourceDetail, Relocation, BeginPoint, EntryPoint,
    Section0,  // Section0 + i for sections 0 to 15
    Count = Section0 + 16,
};
inline TNode SectionNode(int i) { return static_cast<TNode>(static_cast<int>(TNode::Section0) + i); }

// Told about every change that is not a memo's own (memos have their own observers).
class TPanesObserver {
public:
    virtual ~TPanesObserver() = default;
    virtual void CaptionChanged(int /*tab*/) {}
    virtual void ActiveTabChanged(int /*tab*/) {}
    virtual void StatusChanged(int /*panel*/) {}
    virtual void TreeNodeAdded(TNode /*node*/) {}
    virtual void TreeNodeRemoved(TNode /*node*/) {}
};

class TStructTree {
public:
    struct Node {
        TNode ref;
        std::optional<TNode> parent;  // none for a top-level node
        std::string text;
        int image = -1;  // index into the tree's image list; -1 none
    };

    // Adds a node under `parent` when `ref` is empty (a missing parent makes it top-level).
    bool Add(TNode ref, std::optional<TNode> parent, std::string text, int image = -1);
    const Node* Get(TNode ref) const;
    bool Has(TNode ref) const { return Get(ref) != nullptr; }
    // Deletes every node (and empties every reference), children before their parents.
    void Clear();
    // The nodes in the order they were added.
    std::vector<const Node*> Nodes() const;
    // The children of a node (or the top-level nodes) in the order they were added.
    std::vector<const Node*> Children(std::optional<TNode> parent) const;

    void SetObserver(TPanesObserver* observer) { observer_ = observer; }

private:
    std::array<std::optional<Node>, static_cast<size_t>(TNode::Count)> nodes_;
    std::vector<TNode> order_;
    TPanesObserver* observer_ = nullptr;
};

class TViewerPanes {
public:
    static constexpr int kTabs = 16;

    TViewerPanes() = default;
    TViewerPanes(const TViewerPanes&) = delete;
    TViewerPanes& operator=(const TViewerPanes&) = delete;

    platform::TextModel Struct;       // the structure pane
    platform::TextModel EtcMemo;      // the notes pane below it
    platform::TextModel AssembleOut;  // the listing
    platform::TextSelection AssembleOutSel{AssembleOut};  // the listing's selection, which its memo shows
    std::array<platform::TextModel, kTabs> Segm;  // Segm[i] is the memo of tab i + 1
    TStructTree Tree;

    // Tab i (0 to 15) is the tab sheet Seg(i + 1); other values do nothing.
    void SetTabCaption(int i, std::string text);
    const std::string& TabCaption(int i) const;
    void ClearTabCaptions();
    void ClearSegmentMemos();
    void ClearSegmentMemo(int i);
    void SetActiveTab(int i);
    int ActiveTab() const { return active_tab_; }
    void SetStatus(int panel, std::string text);  // panel 0 or 1
    const std::string& Status(int panel) const;

    void SetObserver(TPanesObserver* observer) {
        observer_ = observer;
        Tree.SetObserver(observer);
    }

private:
    std::array<std::string, kTabs> captions_;
    std::array<std::string, 2> status_;
    int active_tab_ = 0;
    TPanesObserver* observer_ = nullptr;
};

}  // namespace peview
