/*
 * Mirrors a TDocumentTabs model as tab pages and sends the user's actions back. The model reports
 * its changes through the observer methods, which insert, delete, move and rename pages; a page
 * switch inside Qt goes the other way, through SetActive. syncing_ is set while a model change is
 * being applied, so the currentChanged signals it causes do not return to the model. An event
 * filter turns the mouse on the tab row into signals for the tab drag. The model must outlive the
 * widget, whose destructor still calls it.
 */
#include "shared/qt/document_tab_widget.h"

#include <QMouseEvent>
#include <QTabBar>

#include "platform/qt/qt_memo.h"
#include "platform/qt/qt_paths.h"
#include "shared/qt/qt_text.h"

namespace shared {

TDocumentTabWidget::TDocumentTabWidget(TDocumentTabs& tabs, QWidget* parent) : QTabWidget(parent), tabs_(tabs) {
    setObjectName("PageControl1");
    tabBar()->installEventFilter(this);
    installEventFilter(this);
    tabBar()->setCursor(Qt::PointingHandCursor);
    // Qt also sends index -1 here when the last page goes; that names no tab and is dropped.
    connect(this, &QTabWidget::currentChanged, this, [this](int index) {
        if (!syncing_ && index >= 0) tabs_.SetActive(index);
    });
    // Tabs already in the model get their pages before the widget registers as observer. The
    // inserts leave Qt's own choice, the first page, current, so the model's active tab is applied
    // last.
    for (int i = 0; i < tabs_.Count(); ++i) TabInserted(i);
    tabs_.SetObserver(this);
    if (tabs_.ActiveIndex() >= 0) ActiveChanged(tabs_.ActiveIndex());
}

TDocumentTabWidget::~TDocumentTabWidget() { tabs_.SetObserver(nullptr); }

// Null also for an index out of range, since widget() returns null there and the cast passes it
// on.
platform::QtMemo* TDocumentTabWidget::MemoWidget(int index) const {
    return qobject_cast<platform::QtMemo*>(widget(index));
}

void TDocumentTabWidget::ShowCursor(TTabDrag::Cursor cursor) {
    if (cursor == TTabDrag::Cursor::Unchanged) return;
    const Qt::CursorShape shape = cursor == TTabDrag::Cursor::HSplit ? Qt::SplitHCursor : Qt::PointingHandCursor;
    tabBar()->setCursor(shape);
}

int TDocumentTabWidget::TabAt(QPoint pos) const { return tabBar()->tabAt(tabBar()->mapFrom(this, pos)); }

bool TDocumentTabWidget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != tabBar() && watched != this) return QTabWidget::eventFilter(watched, event);
    QEvent::Type type = event->type();
    // The second press of a double click is a press like the first.
    if (type == QEvent::MouseButtonDblClick) type = QEvent::MouseButtonPress;
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) {
        return QTabWidget::eventFilter(watched, event);
    }
    auto* me = static_cast<QMouseEvent*>(event);
    // The position is relative to the watched widget. With the bar at (2, 0), a press at (5, 3) on
    // it becomes (7, 3) here.
    const QPoint pos = static_cast<QWidget*>(watched)->mapTo(this, me->position().toPoint());
    // Presses on the pages themselves are the memos' business.
    if (watched == this && type == QEvent::MouseButtonPress && currentWidget() != nullptr &&
        QRect(currentWidget()->mapTo(this, QPoint(0, 0)), currentWidget()->size()).contains(pos)) {
        return false;
    }
    switch (type) {
        case QEvent::MouseButtonPress:
            if (me->button() == Qt::LeftButton) {
                // The press makes the pressed tab active before the drag starts from it.
                const int hit = TabAt(pos);
                if (hit >= 0) tabs_.SetActive(hit);
            }
            emit TabMousePressed(me->button(), pos, me->globalPosition().toPoint());
            // The press ends here and does not reach QTabBar, so the tab switch depends on
            // SetActive above.
            return true;
        case QEvent::MouseMove:
            emit TabMouseMoved(pos);
            return false;
        // Only a release can get here; the test above let just three types through.
        default:
            emit TabMouseReleased(me->button(), pos, TabAt(pos));
            return true;
    }
}

void TDocumentTabWidget::TabInserted(int index) {
    TDocumentTab& tab = tabs_.Tab(index);
    QWidget* page = nullptr;
    if (tab.Memo() != nullptr) {
        auto* memo = new platform::QtMemo(*tab.Selection());
        memo->setObjectName("Memo");
        memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        if (memo_setup_) memo_setup_(*memo);
        page = memo;
    } else {
        page = new QWidget;
    }
    // The first page inserted becomes current at once, and Qt would report it in the middle of the
    // model's own insert. The old flag is put back, not false, so nested use stays correct.
    const bool was = syncing_;
    syncing_ = true;
    insertTab(index, page, platform::LabelToQ(tab.Caption()));
    syncing_ = was;
}

void TDocumentTabWidget::TabRemoved(int index) {
    // Deleting the page drops its tab and makes Qt pick another current page, a choice that must
    // not reach the model.
    const bool was = syncing_;
    syncing_ = true;
    // The memo lets go of its model and selection now: they are freed right after this.
    delete widget(index);
    syncing_ = was;
}

void TDocumentTabWidget::TabMoved(int from, int to) {
    const bool was = syncing_;
    syncing_ = true;
    // QTabWidget follows its bar and moves the page along with the tab.
    tabBar()->moveTab(from, to);
    syncing_ = was;
    ActiveChanged(tabs_.ActiveIndex());
}

void TDocumentTabWidget::ActiveChanged(int index) {
    const bool was = syncing_;
    syncing_ = true;
    // An index without a page, such as -1 for no active tab, leaves the current page as it is.
    if (index >= 0 && index < count()) setCurrentIndex(index);
    syncing_ = was;
}

void TDocumentTabWidget::CaptionChanged(int index) { setTabText(index, platform::LabelToQ(tabs_.Tab(index).Caption())); }

}  // namespace shared
