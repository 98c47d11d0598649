/*
 * Implements the designer's field list tool window. It mirrors a FieldChoice, bound to the shared
 * FieldListDataset memory, into two list widgets. Selecting a dataset re-reads its fields and
 * remembers it, and the document's dictionary-changed signal triggers Refill. Placement and
 * splitter position are read from settings at construction and written back when the user hides
 * the window, or when it is destroyed while visible. Hiding also marks the window forgotten and
 * schedules its deletion, so Of and ShowFor then build a fresh one.
 */
#include "designer/field_list_dialog.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_page.h"
#include "designer/designer_windows.h"
#include "engine/output/window_placement.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/settings.h"

#include <QEvent>
#include <QHideEvent>
#include <QListWidget>
#include <QMimeData>
#include <QResizeEvent>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace nq {
namespace {

constexpr int kDefaultSplitterPos = 120;
constexpr int kDefaultFullHeight = 300;
constexpr int kDefaultWidth = 180;
// A role past Qt::UserRole that keeps each item's GBK bytes beside its converted display text.
constexpr int kGbkRole = Qt::UserRole + 1;

// Items are added in list order, so row n is entry n of the StringList, which the choice's indexes
// depend on.
void fillList(QListWidget* list, const StringList& items)
{
    list->clear();
    for (const std::string& s : items) {
        auto* item = new QListWidgetItem(platform::toQString(s), list);
        item->setData(kGbkRole, QByteArray::fromStdString(s));
    }
}

int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    // -1 when nothing is selected, which the choice's Select methods take as no selection.
    return items.isEmpty() ? -1 : list->row(items.front());
}

// The field list's rows start a drag carrying the field as the design surface takes it.
class DraggedFields : public QListWidget {
public:
    DraggedFields(const TnqInsFieldsForm& owner, QWidget* parent)
        : QListWidget(parent), owner_(owner)
    {
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragOnly);
        setSelectionMode(QAbstractItemView::SingleSelection);
    }

protected:
    QStringList mimeTypes() const override { return {TnqDesignerPage::FieldMimeType()}; }
    QMimeData* mimeData(const QList<QListWidgetItem*>& items) const override
    {
        // Single selection means only the first item counts; when DragData answers nullptr there
        // is no data to drag.
        return items.isEmpty() ? nullptr : owner_.DragData(row(items.front()));
    }

private:
    const TnqInsFieldsForm& owner_;
};

} // namespace

// This FieldChoice remembers its dataset in FieldListDataset, apart from the field chooser
// dialog's memory, so the two windows remember independently.
TnqInsFieldsForm::TnqInsFieldsForm(TnqDesignerForm& designer)
    : QWidget(&designer, Qt::Tool), designer_(designer), document_(designer.Document()),
      choice_(designer.Document().Report(), chooserMemory().FieldListDataset)
{
    setObjectName("TnqInsFieldsForm");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromUtf8("插入数据字段"));

    splitter_ = new QSplitter(Qt::Vertical, this);
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(5);
    datasets_ = new QListWidget(splitter_);
    fields_ = new DraggedFields(*this, splitter_);
    splitter_->addWidget(datasets_);
    splitter_->addWidget(fields_);
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);
    // Folded to its caption, the window has no room for anything.
    layout->setSizeConstraint(QLayout::SetNoConstraint);

    // While Refill repopulates the list, filling_ keeps this handler from reselecting and from
    // overwriting the remembered dataset halfway through.
    connect(datasets_, &QListWidget::itemSelectionChanged, this, [this] {
        if (filling_)
            return;
        choice_.SelectDataset(selectedRow(datasets_));
        choice_.Remember();
        fillFields();
    });
    connect(fields_, &QListWidget::itemSelectionChanged, this,
            [this] { choice_.SelectField(selectedRow(fields_)); });
    connect(splitter_, &QSplitter::splitterMoved, this,
            [this] { splitterPos_ = splitter_->sizes().value(0, splitterPos_); });
    // The id is kept so the destructor can disconnect this listener.
    dictionaryListener_ = document_.OnDictionaryChanged.Connect([this] { Refill(); });

    restore();
    Refill();
}

TnqInsFieldsForm::~TnqInsFieldsForm()
{
    // Freed with the designer while shown: the place is kept as when it is hidden.
    if (isVisible() && !forgotten_)
        savePlacement();
    document_.OnDictionaryChanged.Disconnect(dictionaryListener_);
}

TnqInsFieldsForm* TnqInsFieldsForm::Of(const QWidget& designer)
{
    // Widgets here carry no meta-object of their own: found by their C++ type.
    for (QWidget* child : designer.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* window = dynamic_cast<TnqInsFieldsForm*>(child);
        // A forgotten window still awaiting deleteLater is skipped, so a hidden window is never
        // reused.
        if (window && !window->forgotten_)
            return window;
    }
    return nullptr;
}

TnqInsFieldsForm* TnqInsFieldsForm::ShowFor(TnqDesignerForm& designer)
{
    TnqInsFieldsForm* window = Of(designer);
    if (!window) {
        window = new TnqInsFieldsForm(designer);
        window->show();
        return window;
    }
    // Reusing a window also undoes its fold: folded_ is cleared, the splitter and dataset list are
    // shown again and the full height is restored before raising.
    window->folded_ = false;
    window->splitter_->show();
    window->datasets_->show();
    window->resize(window->width(), window->fullHeight_);
    window->show();
    window->raise();
    window->activateWindow();
    window->datasets_->setFocus();
    return window;
}

void TnqInsFieldsForm::restore()
{
    const platform::Settings& settings = platform::settings();
    splitterPos_ = settings.readInt(kFieldListSection, "SplitterPos", kDefaultSplitterPos);
    // Beside the designer's right edge unless a place was kept; kept whole on the screen.
    const QRect owner = designer_.geometry();
    // Default: the designer's right edge minus 204 and its top plus 120; e.g. right 1000 and top
    // 50 give x 796 and y 170.
    int x = settings.readInt(kFieldListSection, "XPosition", owner.right() - kDefaultWidth - 24);
    int y = settings.readInt(kFieldListSection, "YPosition", owner.top() + 120);
    int w = settings.readInt(kFieldListSection, "Width", kDefaultWidth);
    int h = settings.readInt(kFieldListSection, "Height", kDefaultFullHeight);
    if (const QScreen* s = designer_.screen()) {
        const QRect a = s->availableGeometry();
        // The work area is passed as left, top, right, bottom edges; placement is only clamped
        // when the designer has a screen.
        const platform::Rect r = fitToWorkArea(
            x, y, w, h, {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
        x = r.left;
        y = r.top;
        w = r.width();
        h = r.height();
    }
    setGeometry(x, y, w, std::max(h, 0));
    // A height under 30 is a folded one, so the height to unfold to falls back to 300.
    fullHeight_ = height() < 30 ? kDefaultFullHeight : height();
    // The field pane gets the rest, at least 1 pixel; height 300 with position 120 gives {120,
    // 180}.
    splitter_->setSizes({splitterPos_, std::max(height() - splitterPos_, 1)});
    if (height() < 20)
        datasets_->hide();
}

void TnqInsFieldsForm::savePlacement()
{
    platform::Settings& settings = platform::settings();
    // Only a visible dataset list has a real height; while folded, the position saved at fold time
    // is kept.
    if (datasets_->isVisible())
        splitterPos_ = datasets_->height();
    settings.writeInt(kFieldListSection, "SplitterPos", splitterPos_);
    const QRect r = geometry();
    settings.writeInt(kFieldListSection, "XPosition", r.x());
    settings.writeInt(kFieldListSection, "YPosition", r.y());
    settings.writeInt(kFieldListSection, "Width", r.width());
    // A folded window stores the height it unfolds to, so the next opening is not a bare caption.
    settings.writeInt(kFieldListSection, "Height", folded_ ? fullHeight_ : r.height());
}

void TnqInsFieldsForm::Refill()
{
    filling_ = true;
    // Remember comes before Fill so the dataset selected now, not an older memory, is reselected
    // after the dictionary is read again.
    choice_.Remember();
    choice_.Fill();
    fillList(datasets_, choice_.Datasets());
    if (choice_.DatasetIndex() >= 0)
        datasets_->setCurrentRow(choice_.DatasetIndex());
    filling_ = false;
    // Runs after filling_ is cleared, because the selection handler that would fill the fields was
    // blocked.
    fillFields();
}

void TnqInsFieldsForm::fillFields()
{
    fillList(fields_, choice_.Fields());
}

QMimeData* TnqInsFieldsForm::DragData(int fieldRow) const
{
    const std::string field = choice_.ReferenceTo(fieldRow);
    if (field.empty())
        return nullptr;
    auto* data = new QMimeData;
    // The payload is the GBK bytes of fieldReference under the page's field MIME type.
    data->setData(TnqDesignerPage::FieldMimeType(), QByteArray::fromStdString(field));
    return data;
}

void TnqInsFieldsForm::ToggleFold()
{
    // A height of 30 separates unfolded from folded; the minimum height is dropped to 0 so the
    // window can shrink to its caption.
    if (height() > 30) {
        fullHeight_ = height();
        if (datasets_->isVisible())
            splitterPos_ = datasets_->height();
        folded_ = true;
        datasets_->hide();
        splitter_->hide();
        setMinimumHeight(0);
        resize(width(), 0);
    } else {
        folded_ = false;
        splitter_->show();
        datasets_->show();
        resize(width(), fullHeight_);
        // Restores the dataset pane height saved when folding.
        splitter_->setSizes({splitterPos_, std::max(fullHeight_ - splitterPos_, 1)});
    }
}

bool TnqInsFieldsForm::event(QEvent* event)
{
    if (event->type() == QEvent::NonClientAreaMouseButtonDblClick) {
        ToggleFold();
        // The double click is consumed here and does not reach QWidget::event.
        return true;
    }
    return QWidget::event(event);
}

void TnqInsFieldsForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height the window unfolds to is the one the user gave it last.
    if (!folded_ && height() > 30)
        fullHeight_ = height();
}

void TnqInsFieldsForm::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising the designer hides its tool windows too; only the user's hiding counts.
    if (event->spontaneous() || forgotten_)
        return;
    // The placement is saved once; forgotten_ then stops the destructor from saving again and Of
    // from returning this window.
    savePlacement();
    forgotten_ = true;
    deleteLater();
}

void registerFieldList()
{
    designerWindows().RegisterWindow(DesignerWindow::FieldList, [](DesignerContext& context) {
        // Every request goes through ShowFor, which reuses the designer's window or creates one.
        TnqInsFieldsForm::ShowFor(context.Form);
        return false;
    });
}

bool fieldListShown(const QWidget& designer)
{
    const TnqInsFieldsForm* window = TnqInsFieldsForm::Of(designer);
    // A forgotten window is not found by Of, so it counts as not shown.
    return window && window->isVisible();
}

} // namespace nq
