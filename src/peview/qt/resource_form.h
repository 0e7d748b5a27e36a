// TResourceForm: the resource dialog. It shows TResourceViewer's tree, labels, information lines and
// picture; a picture that cannot be decoded ends the click with the error box.
#pragma once

#include <QDialog>

#include <memory>

#include "peview/resource_viewer.h"

class QLabel;
class QTabWidget;
class QTreeWidget;

namespace platform {
class QtMemo;
}

namespace peview {

class TResourceForm : public QDialog {
    Q_OBJECT

public:
    explicit TResourceForm(QWidget* parent = nullptr);
    ~TResourceForm() override;

    // Builds the tree of the directory at that offset and RVA and shows the dialog modally.
    void Run(const TFileBytes& file, int32_t offset, uint32_t rva, TViewerHost& host);
    // FormShow's part once the model is set (tests call it without the modal loop).
    void Fill(const TFileBytes& file, int32_t offset, uint32_t rva, TViewerHost& host);
    // A mouse release over a tree node (null: none).
    void ResourcesMouseUp(int node);
    TResourceViewer* Model() { return model_.get(); }

    QLabel* AddressLabel;
    QLabel* Label_Type;
    QLabel* ResObjLabel;
    QLabel* OffSetLabel;
    QLabel* SizeLabel;
    QLabel* CodePageLabel;
    QLabel* ReservedLabel;
    QTreeWidget* Resources;
    QTabWidget* PageControl1;
    platform::QtMemo* StringRes;
    QLabel* Image1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowLabels();
    std::unique_ptr<TResourceViewer> model_;
};

}  // namespace peview
