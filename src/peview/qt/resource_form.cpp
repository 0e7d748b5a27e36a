/*
 * Shows the resource directory of a PE file in a modal dialog, with a tree on the left and tabs
 * for text lines and the picture on the right. Run calls Fill, which builds a TResourceViewer and
 * turns its node list into tree items, then enters the modal loop. A mouse release in the tree
 * reaches eventFilter, which hands the node index to ResourcesMouseUp. That makes the model choose
 * the node and copies its labels, lines and picture into the widgets. Clicks need a live model_,
 * which Run drops once the dialog closes.
 */
#include "peview/qt/resource_form.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/dialogs.h"
#include "platform/qt/qt_memo.h"
#include "shared/qt/qt_text.h"

namespace peview {

using shared::ToQ;

TResourceForm::TResourceForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ResourceForm");
    setWindowTitle("Resources");
    resize(935, 704);
    QFont font(QString::fromUtf8("ＭＳ Ｐゴシック"));
    font.setPixelSize(12);
    setFont(font);
    auto* column = new QVBoxLayout(this);
    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* row = new QHBoxLayout(panel);
    auto label = [&](const char* name) {
        auto* l = new QLabel(panel);
        l->setObjectName(name);
        return l;
    };
    auto fixed = [&](const char* text) { row->addWidget(new QLabel(text, panel)); };
    AddressLabel = label("AddressLabel");
    Label_Type = label("Label_Type");
    // Stands only until the first click, when ShowLabels overwrites it with the model's type name.
    Label_Type->setText("Cursol");
    ResObjLabel = label("ResObjLabel");
    OffSetLabel = label("OffSetLabel");
    SizeLabel = label("SizeLabel");
    CodePageLabel = label("CodePageLabel");
    ReservedLabel = label("ReservedLabel");
    row->addWidget(AddressLabel);
    fixed("Type");
    row->addWidget(Label_Type);
    fixed("ResDataEnt");
    row->addWidget(ResObjLabel);
    fixed("( OffsetToData");
    row->addWidget(OffSetLabel);
    fixed("Size");
    row->addWidget(SizeLabel);
    fixed("CodePage");
    row->addWidget(CodePageLabel);
    fixed("Reserved");
    row->addWidget(ReservedLabel);
    fixed(")");
    row->addStretch();
    column->addWidget(panel);

    auto* split = new QSplitter(Qt::Horizontal, this);
    Resources = new QTreeWidget(split);
    Resources->setObjectName("Resources");
    Resources->setHeaderHidden(true);
    Resources->setIndentation(20);
    Resources->setRootIsDecorated(false);  // the top-level node has neither lines nor a button
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // miss the clicks.
    Resources->viewport()->installEventFilter(this);
    PageControl1 = new QTabWidget(split);
    PageControl1->setObjectName("PageControl1");
    StringRes = new platform::QtMemo(PageControl1);
    StringRes->setObjectName("StringRes");
    QFont fixed_pitch(QString::fromUtf8("ＭＳ ゴシック"));
    fixed_pitch.setPixelSize(12);
    StringRes->setFont(fixed_pitch);
    StringRes->setReadOnly(true);
    PageControl1->addTab(StringRes, "Information");
    auto* scroll = new QScrollArea(PageControl1);
    Image1 = new QLabel(scroll);
    Image1->setObjectName("Image1");
    scroll->setWidget(Image1);
    PageControl1->addTab(scroll, "Image");
    PageControl1->setCurrentIndex(1);
    split->setSizes({185, 935 - 185});
    split->setStretchFactor(1, 1);
    column->addWidget(split, 1);
}

TResourceForm::~TResourceForm() = default;

void TResourceForm::Fill(const TFileBytes& file, int32_t offset, uint32_t rva, TViewerHost& host) {
    model_ = std::make_unique<TResourceViewer>(file, offset, rva, host);
    // FormShow fills the node list and AddressLabel, so it has to run before either is read below.
    model_->FormShow();
    StringRes->Model().Clear();
    Image1->setPixmap(QPixmap());
    Image1->resize(0, 0);
    AddressLabel->setText(ToQ(model_->AddressLabel));
    Resources->clear();
    std::vector<QTreeWidgetItem*> items;
    items.reserve(model_->Nodes().size());
    for (size_t i = 0; i < model_->Nodes().size(); ++i) {
        const TResourceNode& n = model_->Nodes()[i];
        // A node's parent is always added to the model before the node itself, so items already
        // holds it. Only the root has a negative parent.
        auto* item = n.Parent < 0 ? new QTreeWidgetItem(Resources)
                                  : new QTreeWidgetItem(items[static_cast<size_t>(n.Parent)]);
        item->setText(0, ToQ(n.Text));
        // The item carries its index into Nodes(), which eventFilter reads back on a click.
        item->setData(0, Qt::UserRole, static_cast<int>(i));
        items.push_back(item);
    }
    // The root is drawn without an expand button, so it is opened here to bring the types into
    // view.
    if (!items.empty()) items.front()->setExpanded(true);
}

void TResourceForm::Run(const TFileBytes& file, int32_t offset, uint32_t rva, TViewerHost& host) {
    Fill(file, offset, rva, host);
    exec();
    // FormClose: the blocks and the nodes go with the dialog.
    Resources->clear();
    // From here on Model() gives null and ResourcesMouseUp returns at once, until the next Fill.
    model_.reset();
}

void TResourceForm::ShowLabels() {
    Label_Type->setText(ToQ(model_->LabelType));
    ResObjLabel->setText(ToQ(model_->ResObjLabel));
    OffSetLabel->setText(ToQ(model_->OffSetLabel));
    SizeLabel->setText(ToQ(model_->SizeLabel));
    CodePageLabel->setText(ToQ(model_->CodePageLabel));
    ReservedLabel->setText(ToQ(model_->ReservedLabel));
}

void TResourceForm::ResourcesMouseUp(int node) {
    if (!model_) return;
    // Choose replaces the lines only for pictures, cursors and string tables. The copy shows
    // whether they changed, so that the memo is not rewritten for nothing. The second half of the
    // test below catches a memo that is empty while the model has lines, or the reverse.
    const auto lines_before = model_->StringRes;
    const bool ok = model_->Choose(node);
    ShowLabels();
    if (model_->StringRes != lines_before || StringRes->Model().Empty() != model_->StringRes.empty()) {
        std::string text;
        for (const auto& line : model_->StringRes) text += line + "\r\n";
        StringRes->Model().SetText(text);
    }
    // The labels and header lines are already on screen when the box appears; Image1 keeps what it
    // showed before.
    if (!ok) {
        platform::MessageDlg(model_->PictureError, platform::MsgDlgType::mtError, platform::mbOK);
        return;
    }
    if (model_->Picture) {
        const TPicture& p = *model_->Picture;
        // QImage only wraps the model's pixels, one 32-bit ARGB value each, so a row of 32 pixels
        // takes 128 bytes. The copy below detaches the image from that buffer.
        QImage image(reinterpret_cast<const uchar*>(p.Pixels.data()), p.Width, p.Height, p.Width * 4,
                     QImage::Format_ARGB32);
        Image1->setPixmap(QPixmap::fromImage(image.copy()));
        // The scroll area leaves its widget's size alone, so the label must be given the picture's
        // size to show all of it.
        Image1->resize(p.Width, p.Height);
    }
}

bool TResourceForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Resources->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        QTreeWidgetItem* item = Resources->itemAt(me->position().toPoint());
        // A release beside the items gives -1, for which Choose clears the entry's labels and
        // reports no error.
        ResourcesMouseUp(item ? item->data(0, Qt::UserRole).toInt() : -1);
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace peview
