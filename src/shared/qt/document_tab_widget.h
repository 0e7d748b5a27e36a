// PageControl1: the tab control that shows a TDocumentTabs model, one page per document with the
// document's memo, and reports the mouse on its tab row for the tab drag.
#pragma once

#include <QTabWidget>

#include <functional>

#include "shared/document_tabs.h"
#include "shared/memo_helpers.h"

namespace platform {
class QtMemo;
}

namespace shared {

class TDocumentTabWidget : public QTabWidget, private TabsObserver {
    Q_OBJECT

public:
    explicit TDocumentTabWidget(TDocumentTabs& tabs, QWidget* parent = nullptr);
    ~TDocumentTabWidget() override;

    // Sets up each memo as it is created (font, colours, handlers).
    void SetMemoSetup(std::function<void(platform::QtMemo&)> setup) { memo_setup_ = std::move(setup); }
    // The memo widget of a tab; null for a tab without memo.
    platform::QtMemo* MemoWidget(int index) const;
    // Shows a cursor of the tab drag on the tab row.
    void ShowCursor(TTabDrag::Cursor cursor);
    // The tab under a point of this widget, -1 for none.
    int TabAt(QPoint pos) const;

signals:
    // Positions are in this widget's coordinates.
    void TabMousePressed(Qt::MouseButton button, QPoint pos, QPoint global_pos);
    void TabMouseMoved(QPoint pos);
    void TabMouseReleased(Qt::MouseButton button, QPoint pos, int hit_index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void TabInserted(int index) override;
    void TabRemoved(int index) override;
    void TabMoved(int from, int to) override;
    void ActiveChanged(int index) override;
    void CaptionChanged(int index) override;

    TDocumentTabs& tabs_;
    std::function<void(platform::QtMemo&)> memo_setup_;
    bool syncing_ = false;
};

}  // namespace shared
