/*
 * Edits the report's data dictionary in a fixed-size modal dialog with three tabs: variables
 * grouped under categories, aliases and exclusions for dataset fields, and aliases for band data
 * sources. Every change goes into editor_, a working copy built from the report's Dictionary, and
 * only accept() applies it back, so cancelling leaves the report as it was. Tree items carry their
 * node kind, entry index and field index in item data roles, and the trees are rebuilt from
 * editor_ after each structural change. The busy_ flag silences the widgets' signal handlers while
 * code changes them, and the commit functions push pending text edits into editor_ before a
 * selection change, rebuild or apply.
 */
#include "designer/dictionary_dialog.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/insert_text.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace nq {
namespace {

// The kinds stored under kKindRole on tree items and used to pick icons; kindOf answers -1 for no
// item, which matches none of them.
enum NodeKind {
    kCategory,
    kVariable,
    kNone,
    kRoot,
    kDataset,
    kField,
    kExcludedField,
    kBandSource,
    kSystemVariable, // list items only
};

// Item data roles: the node kind, the index of its entry in editor_ (variable, dataset node or
// band node), and for field items the field's index within its dataset.
constexpr int kKindRole = Qt::UserRole;
constexpr int kIndexRole = Qt::UserRole + 1;
constexpr int kFieldRole = Qt::UserRole + 2;

// u takes the UTF-8 captions written in this source; q and g below convert the model's own texts
// both ways through the platform conversion and are not to be mixed up with u.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString q(const std::string& gbk)
{
    return platform::toQString(gbk);
}

std::string g(const QString& text)
{
    return platform::fromQString(text);
}

// Accepts null so callers can test the current item's kind without checking it first.
int kindOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, kKindRole).toInt() : -1;
}

// Unlike kindOf this needs a real item; callers check the kind first, which rules out null.
size_t indexOf(const QTreeWidgetItem* item)
{
    return size_t(item->data(0, kIndexRole).toInt());
}

// Draws each kind's picture by hand into a transparent 16x16 pixmap, the icon size every view here
// is set to; kNone and any unknown kind stay fully transparent, so their text still starts where
// the others' does.
QIcon nodeIcon(int kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case kCategory: // a folder
        p.setPen(QColor(150, 110, 20));
        p.setBrush(QColor(240, 200, 80));
        p.drawRect(1, 4, 13, 9);
        p.drawRect(1, 2, 6, 2);
        break;
    case kVariable: // a named value
        p.setPen(QColor(20, 70, 160));
        p.setBrush(QColor(120, 170, 240));
        p.drawEllipse(3, 3, 9, 9);
        break;
    case kRoot:
    case kDataset: // a table
        p.setPen(QColor(60, 60, 60));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(1, 2, 13, 11);
        p.drawLine(1, 6, 14, 6);
        p.drawLine(1, 10, 14, 10);
        p.drawLine(6, 2, 6, 13);
        break;
    case kField:
        p.setPen(QColor(30, 110, 40));
        p.setBrush(QColor(150, 220, 150));
        p.drawRect(2, 5, 11, 6);
        break;
    case kExcludedField:
        p.setPen(QColor(140, 140, 140));
        p.setBrush(QColor(225, 225, 225));
        p.drawRect(2, 5, 11, 6);
        p.setPen(QPen(QColor(200, 30, 30), 1.5));
        p.drawLine(3, 3, 12, 12);
        p.drawLine(12, 3, 3, 12);
        break;
    case kBandSource:
        p.setPen(QColor(90, 40, 130));
        p.setBrush(QColor(200, 170, 230));
        p.drawRect(1, 3, 13, 4);
        p.drawRect(1, 9, 13, 4);
        break;
    case kSystemVariable: // a clock
        p.setPen(QColor(140, 60, 20));
        p.setBrush(QColor(250, 220, 180));
        p.drawEllipse(2, 2, 11, 11);
        p.drawLine(7, 7, 7, 4);
        p.drawLine(7, 7, 10, 7);
        break;
    default: // "[无]": no picture, its text in line with the others
        break;
    }
    return QIcon(pixmap);
}

// Every item gets its kind, entry index and field index stored up front; items whose kind has no
// entry or field keep the default 0.
QTreeWidgetItem* makeItem(int kind, const QString& caption, int index = 0, int field = 0)
{
    auto* item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, kKindRole, kind);
    item->setData(0, kIndexRole, index);
    item->setData(0, kFieldRole, field);
    item->setIcon(0, nodeIcon(kind));
    return item;
}

// A fixed 26 by 22 tool button showing the glyph as text, with the hint as its tooltip.
QToolButton* smallButton(const char* hint, const QString& glyph, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setToolTip(u(hint));
    b->setText(glyph);
    b->setFixedSize(26, 22);
    return b;
}

// Not auto-default, so taking focus alone never turns a moving button into the button that Enter
// presses.
QPushButton* moveButton(const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(u(caption), parent);
    b->setAutoDefault(false);
    b->setFixedWidth(32);
    return b;
}

// A list and a tree that drag under a format of their own, so that the other one knows
// where a drop comes from; the window decides what a drop does.
class DragList : public QListWidget {
public:
    DragList(QString format, QWidget* parent) : QListWidget(parent), format_(std::move(format)) {}

protected:
    QStringList mimeTypes() const override { return {format_}; }
    // The mime data carries only this view's format with an empty payload; the receiving side acts
    // on the current selections, not on dragged data.
    QMimeData* mimeData(const QList<QListWidgetItem*>&) const override
    {
        auto* data = new QMimeData;
        data->setData(format_, {});
        return data;
    }

private:
    QString format_;
};

class DragTree : public QTreeWidget {
public:
    DragTree(QString format, QWidget* parent) : QTreeWidget(parent), format_(std::move(format)) {}

protected:
    QStringList mimeTypes() const override { return {format_}; }
    QMimeData* mimeData(const QList<QTreeWidgetItem*>&) const override
    {
        auto* data = new QMimeData;
        data->setData(format_, {});
        return data;
    }

private:
    QString format_;
};

// One format per draggable view, so dropped() can tell the dataset list from the dataset tree and
// the band list from the band tree.
const QString kDatasetItems = u("application/x-nq-dictionary-datasets");
const QString kDatasetNodes = u("application/x-nq-dictionary-dataset-nodes");
const QString kBandItems = u("application/x-nq-dictionary-band-sources");
const QString kBandNodes = u("application/x-nq-dictionary-band-nodes");

// The items of the dataset, source and value lists: a 16-pixel picture two pixels from
// the left, the text from 20 pixels, one pixel down.
class ListItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the style paint the selection and focus background with text and icon removed, then
    // paints the icon and text itself at fixed offsets, so items with and without a picture line
    // up; in a 20-pixel row the icon lands at top plus 2.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        const QRect r = option.rect;
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        if (!icon.isNull())
            icon.paint(painter, QRect(r.left() + 2, r.top() + (r.height() - 16) / 2, 16, 16));
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->setPen(
            option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(r.adjusted(20, 1, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Width is the 20-pixel text start plus the text plus a 4-pixel margin, and the height is
        // at least 18; a 50 by 14 text gives 74 by 18.
        const QSize text = option.fontMetrics.size(0, index.data(Qt::DisplayRole).toString());
        return {20 + text.width() + 4, std::max(18, text.height() + 2)};
    }
};

// Extended selection lets one press of the add button move several datasets or sources at once.
QListWidget* datasetListWidget(const QString& format, QWidget* parent)
{
    auto* list = new DragList(format, parent);
    list->setItemDelegate(new ListItemDelegate(list));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setIconSize(QSize(16, 16));
    return list;
}

// Replaces all items with the names; a current of -1, or any row out of range, leaves nothing
// selected.
void fillList(QListWidget* list, const StringList& names, int kind, int current)
{
    list->clear();
    for (const std::string& name : names)
        list->addItem(new QListWidgetItem(nodeIcon(kind), q(name)));
    if (current >= 0 && current < list->count())
        list->setCurrentRow(current, QItemSelectionModel::ClearAndSelect);
}

// Rows of the selected items as the list shows them, in the order selectedItems returns them.
std::vector<int> chosenRows(const QListWidget* list)
{
    std::vector<int> rows;
    for (const QListWidgetItem* item : list->selectedItems())
        rows.push_back(list->row(item));
    return rows;
}

// The list of report datasets or database datasets beside its tree, with the four
// moving buttons between them and the alias group below.
struct AliasTabParts {
    QWidget* page;
    // The alias group's layout, filled in by aliasTab after the struct is built, so a tab can add
    // controls of its own under the alias row.
    QVBoxLayout* group;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* addAll;
    QPushButton* removeAll;
};

// Lays out the list, the four buttons and the tree in one row with the alias group beneath; the
// caller connects the buttons and supplies the list, tree and alias box.
AliasTabParts aliasTab(const char* listCaption, QListWidget* list, QTreeWidget* tree,
                       QLineEdit* alias, QWidget* parent)
{
    auto* page = new QWidget(parent);
    auto* outer = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(u(listCaption), page);
    label->setBuddy(list);
    left->addWidget(label);
    left->addWidget(list);
    row->addLayout(left, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    AliasTabParts parts{page,
                        nullptr,
                        moveButton(">", page),
                        moveButton("<", page),
                        moveButton(">>", page),
                        moveButton("<<", page)};
    for (QPushButton* b : {parts.add, parts.remove, parts.addAll, parts.removeAll})
        buttons->addWidget(b);
    buttons->addStretch();
    row->addLayout(buttons);
    auto* right = new QVBoxLayout;
    // Pushes the tree down by the label's height plus spacing, so its top lines up with the list,
    // which sits under a label.
    right->addSpacing(label->sizeHint().height() + left->spacing());
    right->addWidget(tree);
    row->addLayout(right, 1);
    outer->addLayout(row, 1);

    auto* box = new QGroupBox(u("外观(&A)"), page);
    parts.group = new QVBoxLayout(box);
    auto* aliasRow = new QHBoxLayout;
    auto* aliasLabel = new QLabel(u("别名(&l)"), box);
    aliasLabel->setBuddy(alias);
    aliasRow->addWidget(aliasLabel);
    aliasRow->addWidget(alias, 1);
    parts.group->addLayout(aliasRow);
    outer->addWidget(box);

    tree->setHeaderHidden(true);
    tree->setIconSize(QSize(16, 16));
    // Tree captions can't be edited in place; the alias box changes them.
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return parts;
}

} // namespace

// ---- the window ----

TnqDictForm::TnqDictForm(DesignerDocument& document, QWidget* parent)
    : QDialog(parent), document_(document),
      editor_(document.Report().Dictionary, document.Report().owner())
{
    setWindowTitle(u("数据字典"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    // The tabs are built before anything below fills them, because the build functions create the
    // widgets that the fill and rebuild functions use.
    tabs_->addTab(buildVariablesTab(), u("变量"));
    tabs_->addTab(buildAliasTab(), u("字段别名"));
    tabs_->addTab(buildBandTab(), u("Band 数据源"));
    layout->addWidget(tabs_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(q(text(TextId::Ok)), this);
    auto* cancel = new QPushButton(q(text(TextId::Cancel)), this);
    ok->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &TnqDictForm::accept);
    connect(cancel, &QPushButton::clicked, this, &TnqDictForm::reject);
    setFixedSize(489, 401);

    // Showing: the source list with its first source, the tree with its first node.
    busy_ = true;
    // The combo's signal is silenced while sources go in, so fillValues runs once, explicitly, for
    // source 0 rather than on each insertion; system sources get the clock picture, the others the
    // table.
    for (int s = 0; s < int(editor_.Sources().size()); ++s)
        sources_->addItem(nodeIcon(editor_.IsSystemSource(s) ? kSystemVariable : kDataset),
                          q(editor_.Sources()[size_t(s)]));
    sources_->setCurrentIndex(0);
    busy_ = false;
    fillValues(0);
    rebuildVariablesTree(std::nullopt);
    rebuildAliasTree();
    rebuildBandTree();
    varTree_->setFocus();
}

TnqDictForm::~TnqDictForm() = default;

QWidget* TnqDictForm::buildVariablesTab()
{
    auto* page = new QWidget(this);
    auto* outer = new QVBoxLayout(page);
    auto* row = new QHBoxLayout;

    auto* left = new QVBoxLayout;
    varTree_ = new QTreeWidget(page);
    varTree_->setHeaderHidden(true);
    varTree_->setIconSize(QSize(16, 16));
    varTree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The filter gives the tree its Insert, Delete and Enter keys; see eventFilter.
    varTree_->installEventFilter(this);
    auto* treeLabel = new QLabel(u("变量(&r)"), page);
    treeLabel->setBuddy(varTree_);
    left->addWidget(treeLabel);
    left->addWidget(varTree_, 1);
    auto* buttons = new QHBoxLayout;
    newCategory_ = smallButton("新建目录", u("+▤"), page);
    newVariable_ = smallButton("新建变量", u("+•"), page);
    edit_ = smallButton("编辑", u("✎"), page);
    delete_ = smallButton("删除", u("✕"), page);
    editList_ = smallButton("编辑列表", u("☰"), page);
    newCategory_->setIcon(nodeIcon(kCategory));
    newVariable_->setIcon(nodeIcon(kVariable));
    newCategory_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    newVariable_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QToolButton* b : {newCategory_, newVariable_, edit_, delete_, editList_})
        buttons->addWidget(b);
    buttons->addStretch();
    left->addLayout(buttons);
    row->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    sources_ = new QComboBox(page);
    sources_->setIconSize(QSize(16, 16));
    auto* valueLabel = new QLabel(u("值(&l)"), page);
    valueLabel->setBuddy(sources_);
    values_ = new QListWidget(page);
    values_->setItemDelegate(new ListItemDelegate(values_));
    sources_->setItemDelegate(new ListItemDelegate(sources_));
    values_->setIconSize(QSize(16, 16));
    right->addWidget(valueLabel);
    right->addWidget(sources_);
    right->addWidget(values_, 1);
    row->addLayout(right, 1);
    outer->addLayout(row, 1);

    exprCheck_ = new QCheckBox(u("表达式(&x)"), page);
    exprField_ = new QLineEdit(page);
    // The filter tracks focus entering and leaving the expression field, which is when its text is
    // tied to a variable and written back.
    exprField_->installEventFilter(this);
    exprButton_ = new QToolButton(page);
    exprButton_->setText(u("..."));
    exprButton_->setFixedHeight(exprField_->sizeHint().height());
    auto* exprRow = new QHBoxLayout;
    exprRow->addWidget(exprField_, 1);
    exprRow->addWidget(exprButton_);
    outer->addWidget(exprCheck_);
    outer->addLayout(exprRow);
    // The field and its button stay disabled until the expression box is checked;
    // expressionToggled enables them.
    exprField_->setEnabled(false);
    exprButton_->setEnabled(false);

    connect(newCategory_, &QToolButton::clicked, this, &TnqDictForm::NewCategory);
    connect(newVariable_, &QToolButton::clicked, this, &TnqDictForm::NewVariable);
    connect(edit_, &QToolButton::clicked, this, &TnqDictForm::EditNode);
    connect(delete_, &QToolButton::clicked, this, &TnqDictForm::DeleteNode);
    connect(editList_, &QToolButton::clicked, this, &TnqDictForm::EditList);
    // Each guarded handler below is skipped while busy_ is set, so only user changes reach it.
    connect(varTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!busy_)
            variableNodeSelected(current);
    });
    connect(varTree_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!busy_)
            variableCaptionEdited(item);
    });
    connect(sources_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!busy_)
            fillValues(index);
    });
    // itemClicked is not guarded by busy_ and also fires when the already current row is clicked
    // again, which currentRowChanged would not report; either way valueChosen stores that item as
    // the value.
    connect(values_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { valueChosen(values_->row(item)); });
    connect(values_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!busy_)
            valueChosen(row);
    });
    connect(exprCheck_, &QCheckBox::toggled, this, &TnqDictForm::expressionToggled);
    connect(exprButton_, &QToolButton::clicked, this, &TnqDictForm::chooseExpression);
    return page;
}

QWidget* TnqDictForm::buildAliasTab()
{
    datasetList_ = datasetListWidget(kDatasetItems, this);
    aliasTree_ = new DragTree(kDatasetNodes, this);
    aliasBox_ = new QLineEdit(this);
    AliasTabParts parts = aliasTab("所有数据集", datasetList_, aliasTree_, aliasBox_, this);
    // Sorting turns on before any names are filled in, so the list stays sorted as fillList adds
    // them.
    datasetList_->setSortingEnabled(true);
    // Only this tab has the exclusion box; it goes into the alias group below the alias row.
    excludeBox_ = new QCheckBox(u("从列表中排除字段(&x)"), parts.page);
    parts.group->addWidget(excludeBox_);
    aliasTree_->installEventFilter(this);
    // Both the list and the tree can be dragged from and dropped onto; the filter on their
    // viewports decides what a drop does.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(datasetList_),
                                    static_cast<QAbstractItemView*>(aliasTree_)})
        allowDragging(view);
    aliasBox_->installEventFilter(this);

    connect(parts.add, &QPushButton::clicked, this, &TnqDictForm::AddDatasets);
    connect(parts.remove, &QPushButton::clicked, this, &TnqDictForm::RemoveDataset);
    connect(parts.addAll, &QPushButton::clicked, this, &TnqDictForm::AddAllDatasets);
    connect(parts.removeAll, &QPushButton::clicked, this, &TnqDictForm::RemoveAllDatasets);
    // A double click adds just that dataset, clearing any other selection first.
    connect(datasetList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        datasetList_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        AddDatasets();
    });
    // A dataset's fields are loaded the first time its node is opened.
    connect(aliasTree_, &QTreeWidget::itemExpanded, this, &TnqDictForm::expandDataset);
    connect(aliasTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!busy_)
            aliasNodeSelected(current);
    });
    connect(excludeBox_, &QCheckBox::toggled, this, &TnqDictForm::excludeToggled);
    return parts.page;
}

QWidget* TnqDictForm::buildBandTab()
{
    // Built like the alias tab, but without the exclusion box or lazy expansion, since band
    // sources have no child nodes.
    bandList_ = datasetListWidget(kBandItems, this);
    bandTree_ = new DragTree(kBandNodes, this);
    bandAlias_ = new QLineEdit(this);
    AliasTabParts parts = aliasTab("所有数据源", bandList_, bandTree_, bandAlias_, this);
    bandList_->setSortingEnabled(true);
    bandTree_->installEventFilter(this);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(bandList_), static_cast<QAbstractItemView*>(bandTree_)})
        allowDragging(view);
    bandAlias_->installEventFilter(this);

    connect(parts.add, &QPushButton::clicked, this, &TnqDictForm::AddBandSources);
    connect(parts.remove, &QPushButton::clicked, this, &TnqDictForm::RemoveBandSource);
    connect(parts.addAll, &QPushButton::clicked, this, &TnqDictForm::AddAllBandSources);
    connect(parts.removeAll, &QPushButton::clicked, this, &TnqDictForm::RemoveAllBandSources);
    connect(bandList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        bandList_->setCurrentItem(item, QItemSelectionModel::ClearAndSelect);
        AddBandSources();
    });
    connect(bandTree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!busy_)
            bandNodeSelected(current);
    });
    return parts.page;
}

void TnqDictForm::accept()
{
    // Pending text in the expression and alias boxes is committed first, since accepting need not
    // take focus out of those boxes and their focus-out commits may not have run; then editor_
    // applies everything to the report's dictionary at once.
    commitExpression();
    commitAlias();
    commitBandAlias();
    editor_.Apply(document_.Report().Dictionary);
    QDialog::accept();
}

void TnqDictForm::allowDragging(QAbstractItemView* view)
{
    // Copy as the default action keeps the source view from deleting the items it dragged; the
    // viewport filter routes drag and drop events to dropped().
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragDrop);
    view->setDefaultDropAction(Qt::CopyAction);
    view->viewport()->setAcceptDrops(true);
    view->viewport()->installEventFilter(this);
}

bool TnqDictForm::dropped(QObject* watched, QDropEvent* drop)
{
    // Pairs each viewport with the format it accepts and the action a drop runs: list items
    // dropped on the tree add them, tree nodes dropped on the list remove the current node.
    // Answers false only for other widgets, so the views' own drag-and-drop handling doesn't run
    // on these four viewports.
    QString format;
    void (TnqDictForm::*action)() = nullptr;
    if (watched == aliasTree_->viewport()) {
        format = kDatasetItems;
        action = &TnqDictForm::AddDatasets;
    } else if (watched == datasetList_->viewport()) {
        format = kDatasetNodes;
        action = &TnqDictForm::RemoveDataset;
    } else if (watched == bandTree_->viewport()) {
        format = kBandItems;
        action = &TnqDictForm::AddBandSources;
    } else if (watched == bandList_->viewport()) {
        format = kBandNodes;
        action = &TnqDictForm::RemoveBandSource;
    } else {
        return false;
    }
    // Only the other side's items; never a move, which would make the view drop its own.
    if (!drop->mimeData() || !drop->mimeData()->hasFormat(format)) {
        // A drag of the view's own items, or of anything else, is refused but still consumed.
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move events only accept the drag, so the cursor shows a drop is possible; the
    // action runs once, on the drop, and works on the current selection rather than the drop
    // position.
    if (drop->type() == QEvent::Drop)
        (this->*action)();
    return true;
}

bool TnqDictForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove ||
        event->type() == QEvent::Drop) {
        if (dropped(watched, static_cast<QDropEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::FocusIn && watched == exprField_) {
        // The variable the expression text belongs to is fixed when the field gains focus, so a
        // later commit writes to that entry even if the tree's selection has moved on since.
        exprNode_ = selectedVariable();
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == exprField_)
            commitExpression();
        else if (watched == aliasBox_)
            commitAlias();
        else if (watched == bandAlias_)
            commitBandAlias();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool editing = watched == varTree_ && varTree_->indexWidget(varTree_->currentIndex());
        if (editing)
            return false; // Insert, Del and Enter belong to the caption being edited
        if (watched == varTree_) {
            // Insert makes a category when Ctrl is held, when there are no variables or when
            // nothing is selected, since a new variable is placed by the selected node; otherwise
            // it makes a variable.
            if (key->key() == Qt::Key_Insert) {
                const bool control = key->modifiers() & Qt::ControlModifier;
                if (control || editor_.VariablesEmpty() || !selectedEntry())
                    NewCategory();
                else
                    NewVariable();
                return true;
            }
            if (key->key() == Qt::Key_Delete) {
                DeleteNode();
                return true;
            }
            if (enter) {
                EditNode();
                return true;
            }
        } else if (enter && watched == aliasTree_) {
            aliasBox_->setFocus();
            return true;
        } else if (enter && watched == bandTree_) {
            bandAlias_->setFocus();
            return true;
        } else if (enter && watched == aliasBox_) {
            commitAlias();
            aliasTree_->setFocus();
            return true;
        } else if (enter && watched == bandAlias_) {
            commitBandAlias();
            bandTree_->setFocus();
            return true;
        } else if (key->key() == Qt::Key_Space && watched == aliasTree_) {
            if (excludeBox_->isEnabled())
                excludeBox_->toggle();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- categories and variables ----

QTreeWidgetItem* TnqDictForm::VariableItem(size_t entry) const
{
    // Walks every item in the tree, children included, for the category or variable node holding
    // that entry; nullptr when none does.
    for (QTreeWidgetItemIterator it(varTree_); *it; ++it) {
        const int kind = kindOf(*it);
        if ((kind == kCategory || kind == kVariable) && indexOf(*it) == entry)
            return *it;
    }
    return nullptr;
}

std::optional<size_t> TnqDictForm::selectedEntry() const
{
    // No current item, the placeholder node or anything else that isn't a category or variable
    // answers nullopt.
    const QTreeWidgetItem* item = varTree_->currentItem();
    const int kind = kindOf(item);
    if (kind != kCategory && kind != kVariable)
        return std::nullopt;
    return indexOf(item);
}

std::optional<size_t> TnqDictForm::selectedVariable() const
{
    // Like selectedEntry, but a category answers nullopt, since only variables hold values.
    const std::optional<size_t> entry = selectedEntry();
    return entry && !editor_.IsCategory(*entry) ? entry : std::nullopt;
}

void TnqDictForm::rebuildVariablesTree(std::optional<size_t> select)
{
    // Categories the user had collapsed are remembered by caption, because the items themselves
    // are about to be deleted.
    QSet<QString> collapsed;
    for (int i = 0; i < varTree_->topLevelItemCount(); ++i)
        if (kindOf(varTree_->topLevelItem(i)) == kCategory &&
            !varTree_->topLevelItem(i)->isExpanded())
            collapsed.insert(varTree_->topLevelItem(i)->text(0));
    busy_ = true;
    varTree_->clear();
    // Categories come before their variables, and each variable is added under the latest
    // category, so this relies on the editor's list starting with a category.
    const std::vector<VariableNode> nodes = editor_.VariableTree();
    QTreeWidgetItem* category = nullptr;
    QTreeWidgetItem* chosen = nullptr;
    for (const VariableNode& node : nodes) {
        QTreeWidgetItem* item =
            makeItem(node.Category ? kCategory : kVariable, q(node.Caption), int(node.Entry));
        // Editable so a caption can be renamed in place; the edit comes back through itemChanged
        // to variableCaptionEdited.
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        if (node.Category) {
            varTree_->addTopLevelItem(item);
            category = item;
        } else {
            category->addChild(item);
        }
        if (select && node.Entry == *select)
            chosen = item;
    }
    // An empty dictionary shows one placeholder node, with no root decoration and the expression
    // box unchecked and disabled, since no variable can hold a value.
    const bool empty = nodes.empty();
    varTree_->setRootIsDecorated(!empty);
    if (empty) {
        varTree_->addTopLevelItem(makeItem(kNone, q(noneCaption())));
        exprCheck_->setChecked(false);
    }
    exprCheck_->setEnabled(!empty);
    // Everything expands, then the remembered categories collapse again, except one holding the
    // node to select, so that node stays visible.
    varTree_->expandAll();
    for (int i = 0; i < varTree_->topLevelItemCount(); ++i)
        if (collapsed.contains(varTree_->topLevelItem(i)->text(0)) &&
            !(chosen && chosen->parent() == varTree_->topLevelItem(i)))
            varTree_->topLevelItem(i)->setExpanded(false);
    // Falls back to the first top-level node, the placeholder when the list is empty; the
    // selection handler then runs once by hand, since busy_ silenced the signal.
    varTree_->setCurrentItem(chosen ? chosen : varTree_->topLevelItem(0));
    busy_ = false;
    variableNodeSelected(varTree_->currentItem());
}

void TnqDictForm::updateVariableButtons()
{
    // New variable, edit and delete need a selected category or variable; new category is always
    // available.
    const bool node = !editor_.VariablesEmpty() && selectedEntry().has_value();
    newVariable_->setEnabled(node);
    edit_->setEnabled(node);
    delete_->setEnabled(node);
}

void TnqDictForm::variableNodeSelected(QTreeWidgetItem* item)
{
    // The previous variable's expression is written before the selection moves on.
    commitExpression();
    updateVariableButtons();
    const int kind = kindOf(item);
    if (kind != kCategory && kind != kVariable)
        return;
    busy_ = true;
    // The expression box applies only to variables; unchecking it under busy_ clears the field but
    // no stored value.
    exprCheck_->setEnabled(kind == kVariable);
    if (kind != kVariable)
        exprCheck_->setChecked(false);
    busy_ = false;
    const size_t entry = indexOf(item);
    // An entry past the end of the list shows as an empty value.
    showValue(entry < editor_.Variables.size() ? editor_.Variables[entry].Value : std::string());
}

void TnqDictForm::variableCaptionEdited(QTreeWidgetItem* item)
{
    const int kind = kindOf(item);
    if (kind != kCategory && kind != kVariable)
        return;
    const size_t entry = indexOf(item);
    editor_.Rename(entry, g(item->text(0)));
    // Refused names revert; accepted ones show as stored (without surrounding blanks).
    const std::string& name = editor_.Variables[entry].Name;
    // Category names are stored with one leading character that captions leave off, hence the
    // substr(1) below; busy_ keeps this setText from raising itemChanged again.
    busy_ = true;
    item->setText(0, q(kind == kCategory ? name.substr(1) : name));
    busy_ = false;
}

void TnqDictForm::NewCategory()
{
    commitExpression();
    // The new category is selected and opened for inline editing at once, so it gets its name
    // straight away.
    const size_t entry = editor_.NewCategory();
    rebuildVariablesTree(entry);
    varTree_->setFocus();
    varTree_->editItem(varTree_->currentItem());
}

void TnqDictForm::NewVariable()
{
    const std::optional<size_t> selected = selectedEntry();
    // A variable is placed by the selected node; with none, or when the editor refuses one,
    // nothing changes.
    if (!selected || editor_.VariablesEmpty())
        return;
    commitExpression();
    const std::optional<size_t> entry = editor_.NewVariable(*selected);
    if (!entry)
        return;
    rebuildVariablesTree(*entry);
    varTree_->setFocus();
    varTree_->editItem(varTree_->currentItem());
}

void TnqDictForm::EditNode()
{
    // Only starts inline editing of the current caption; the new name arrives through
    // variableCaptionEdited.
    if (!selectedEntry())
        return;
    varTree_->setFocus();
    varTree_->editItem(varTree_->currentItem());
}

void TnqDictForm::DeleteNode()
{
    const std::optional<size_t> entry = selectedEntry();
    if (!entry)
        return;
    commitExpression();
    // The node after the deleted one keeps the selection near where it was.
    QTreeWidgetItem* item = varTree_->currentItem();
    // The search below skips the node's own children, which are deleted with it. Example: with A,
    // its variables a1 and a2, then B, deleting A selects B; deleting B, the last node, selects
    // the node shown above it.
    QTreeWidgetItem* next = varTree_->itemBelow(item);
    while (next && next->parent() == item)
        next = varTree_->itemBelow(next);
    QTreeWidgetItem* near = next ? next : varTree_->itemAbove(item);
    // The neighbour is kept by name because entry indices shift once Delete runs; EntryNamed finds
    // it again afterwards, and nullopt selects the first node.
    std::optional<std::string> nearName;
    if (near && (kindOf(near) == kCategory || kindOf(near) == kVariable))
        nearName = editor_.Variables[indexOf(near)].Name;
    editor_.Delete(*entry);
    rebuildVariablesTree(nearName ? editor_.EntryNamed(*nearName) : std::nullopt);
}

void TnqDictForm::EditList()
{
    // The whole list is edited as text in a modal dialog and replaced on OK; the previous
    // selection is not kept.
    commitExpression();
    TnqVaredForm list(editor_.Variables, this);
    if (list.exec() != QDialog::Accepted)
        return;
    editor_.Variables = list.Result();
    rebuildVariablesTree(std::nullopt);
}

void TnqDictForm::fillValues(int source)
{
    // busy_ keeps the clearing and refilling from storing a value through currentRowChanged. Row 0
    // of every source gets no picture; the rest show a clock for system sources and a field
    // otherwise.
    busy_ = true;
    values_->clear();
    const StringList items = editor_.ValueItems(source);
    const int kind = editor_.IsSystemSource(source) ? kSystemVariable : kField;
    for (size_t i = 0; i < items.size(); ++i)
        values_->addItem(new QListWidgetItem(nodeIcon(i == 0 ? kNone : kind), q(items[i])));
    busy_ = false;
}

void TnqDictForm::showValue(const std::string& value)
{
    // The editor decides whether the value is an item of some source, an expression or nothing;
    // the widgets follow under busy_, so none of their handlers write back into the variable.
    const ValueView view = editor_.ShowValue(value);
    busy_ = true;
    if (view.Shown == ValueView::ShowsItem) {
        // The combo's own handler is silenced, so the new source's items are filled in by hand,
        // with busy_ briefly cleared since fillValues sets and clears it itself.
        if (sources_->currentIndex() != view.Source) {
            sources_->setCurrentIndex(view.Source);
            busy_ = false;
            fillValues(view.Source);
            busy_ = true;
        }
        values_->setCurrentRow(view.Item);
        exprCheck_->setChecked(false);
    } else if (view.Shown == ValueView::ShowsExpression) {
        // An expression or an empty value leaves row 0 selected in the list.
        values_->setCurrentRow(0);
        exprCheck_->setChecked(true);
        exprField_->setText(q(view.Text));
    } else {
        values_->setCurrentRow(0);
        exprField_->clear();
        exprCheck_->setChecked(false);
    }
    busy_ = false;
}

void TnqDictForm::valueChosen(int row)
{
    // A cleared list reports row -1, which is ignored.
    if (row < 0)
        return;
    // Choosing an item drops any expression; the item's value is then stored on the selected
    // variable, and with a category selected nothing is stored.
    busy_ = true;
    exprCheck_->setChecked(false);
    busy_ = false;
    if (const std::optional<size_t> entry = selectedVariable())
        editor_.Variables[*entry].Value = editor_.ValueOfItem(sources_->currentIndex(), row);
}

void TnqDictForm::expressionToggled(bool checked)
{
    // The field follows the box even under busy_ and loses its text when unchecked; only a user
    // toggle resets the value list to row 0 and, on unchecking, clears the variable's value.
    // Checking writes nothing yet: commitExpression stores the text later.
    exprField_->setEnabled(checked);
    exprButton_->setEnabled(checked);
    if (!checked)
        exprField_->clear();
    if (busy_)
        return;
    busy_ = true;
    values_->setCurrentRow(0);
    busy_ = false;
    if (checked) {
        if (!varTree_->hasFocus())
            exprField_->setFocus();
    } else if (const std::optional<size_t> entry = selectedVariable()) {
        editor_.Variables[*entry].Value.clear();
    }
}

void TnqDictForm::commitExpression()
{
    // Writes only when the field has gained focus since the last commit (exprNode_ set), is
    // enabled, and its entry is still an in-range variable; exprNode_ is cleared either way so the
    // same text is not written twice.
    if (exprNode_ && exprField_->isEnabled() && *exprNode_ < editor_.Variables.size() &&
        !editor_.IsCategory(*exprNode_))
        editor_.Variables[*exprNode_].Value = g(exprField_->text());
    exprNode_.reset();
}

void TnqDictForm::chooseExpression()
{
    // The expression builder starts from the field's text; on cancel nothing changes, otherwise
    // the result goes into the field and straight into the variable.
    const std::optional<size_t> entry = selectedVariable();
    if (!entry)
        return;
    const std::optional<std::string> text =
        editExpression(document_.Report(), g(exprField_->text()));
    if (!text)
        return;
    exprField_->setText(q(*text));
    editor_.Variables[*entry].Value = *text;
}

// ---- field aliases ----

void TnqDictForm::rebuildAliasTree()
{
    busy_ = true;
    aliasTree_->clear();
    QTreeWidgetItem* root = makeItem(kRoot, u("数据集及字段"));
    aliasTree_->addTopLevelItem(root);
    for (size_t n = 0; n < editor_.DatasetNodes.size(); ++n) {
        const AliasDatasetNode& node = editor_.DatasetNodes[n];
        QTreeWidgetItem* item = makeItem(kDataset, q(node.Caption()), int(n));
        root->addChild(item);
        // A dataset not yet opened gets one placeholder child so it shows an expand arrow;
        // expandDataset swaps in its fields when it is first opened.
        if (!node.Expanded) {
            item->addChild(makeItem(kNone, q(noneCaption())));
            continue;
        }
        for (size_t f = 0; f < node.Fields.size(); ++f) {
            const AliasFieldNode& field = node.Fields[f];
            item->addChild(makeItem(field.Excluded ? kExcludedField : kField, q(field.Caption()),
                                    int(n), int(f)));
        }
    }
    // The dataset list is refilled with nothing selected; callers select a row afterwards.
    fillList(datasetList_, editor_.DatasetList, kDataset, -1);
    root->setExpanded(true);
    aliasTree_->setCurrentItem(root);
    // clear() deleted every item, so aliasNode_ is reset before the root is selected; otherwise
    // commitAlias would work on a deleted item.
    aliasNode_ = nullptr;
    busy_ = false;
    aliasNodeSelected(root);
}

void TnqDictForm::expandDataset(QTreeWidgetItem* item)
{
    // Acts only while the last child is the placeholder, so fields load once per dataset and later
    // openings return at once.
    if (kindOf(item) != kDataset || item->childCount() == 0 ||
        kindOf(item->child(item->childCount() - 1)) != kNone)
        return;
    const size_t n = indexOf(item);
    editor_.ExpandDataset(n);
    busy_ = true;
    if (aliasNode_ && aliasNode_->parent() == item)
        aliasNode_ = nullptr; // the placeholder is about to go
    qDeleteAll(item->takeChildren());
    const AliasDatasetNode& node = editor_.DatasetNodes[n];
    for (size_t f = 0; f < node.Fields.size(); ++f)
        item->addChild(makeItem(node.Fields[f].Excluded ? kExcludedField : kField,
                                q(node.Fields[f].Caption()), int(n), int(f)));
    busy_ = false;
}

void TnqDictForm::aliasNodeSelected(QTreeWidgetItem* item)
{
    // The previous node's alias is committed before aliasNode_ moves on.
    commitAlias();
    aliasNode_ = item;
    const int kind = kindOf(item);
    busy_ = true;
    // aliasShown_ keeps the alias as first shown, so commitAlias can tell whether the user changed
    // it; only dataset and field nodes take an alias, and only fields can be excluded.
    aliasShown_ = kind == kRoot || !item ? QString() : q(captionAlias(g(item->text(0))));
    aliasBox_->setText(aliasShown_);
    aliasBox_->setEnabled(kind == kDataset || kind == kField || kind == kExcludedField);
    excludeBox_->setChecked(kind == kExcludedField);
    excludeBox_->setEnabled(kind == kField || kind == kExcludedField);
    busy_ = false;
}

void TnqDictForm::commitAlias()
{
    QTreeWidgetItem* item = aliasNode_;
    const int kind = kindOf(item);
    // Nothing happens for no node, the root or an alias left as shown.
    if (!item || kind == kRoot || aliasBox_->text() == aliasShown_)
        return;
    const std::string alias = g(aliasBox_->text());
    const size_t n = indexOf(item);
    if (kind == kDataset) {
        editor_.SetDatasetAlias(n, alias);
        item->setText(0, q(editor_.DatasetNodes[n].Caption()));
    } else if (kind == kField || kind == kExcludedField) {
        const size_t f = size_t(item->data(0, kFieldRole).toInt());
        editor_.SetFieldAlias(n, f, alias);
        const AliasFieldNode& field = editor_.DatasetNodes[n].Fields[f];
        item->setText(0, q(field.Caption()));
        // The item's kind and picture are read back from the field's Excluded flag after the alias
        // is set, and the exclusion box follows when this item is the current one.
        const int now = field.Excluded ? kExcludedField : kField;
        item->setData(0, kKindRole, now);
        item->setIcon(0, nodeIcon(now));
        if (aliasTree_->currentItem() == item) {
            busy_ = true;
            excludeBox_->setChecked(field.Excluded);
            busy_ = false;
        }
    } else {
        return;
    }
    // Remembering the committed text keeps a second commit from writing the same alias again.
    aliasShown_ = aliasBox_->text();
}

void TnqDictForm::excludeToggled(bool checked)
{
    QTreeWidgetItem* item = aliasTree_->currentItem();
    const int kind = kindOf(item);
    // Ignored under busy_ and for nodes other than fields.
    if (busy_ || (kind != kField && kind != kExcludedField))
        return;
    const size_t n = indexOf(item);
    const size_t f = size_t(item->data(0, kFieldRole).toInt());
    editor_.SetFieldExcluded(n, f, checked);
    const int now = checked ? kExcludedField : kField;
    item->setData(0, kKindRole, now);
    item->setIcon(0, nodeIcon(now));
    // The caption becomes the field's bare Name, and the alias box and aliasShown_ take that same
    // text, so the next commitAlias sees no change.
    item->setText(0, q(editor_.DatasetNodes[n].Fields[f].Name));
    busy_ = true;
    aliasShown_ = item->text(0);
    aliasBox_->setText(aliasShown_);
    busy_ = false;
}

void TnqDictForm::AddDatasets()
{
    // Pending alias text is committed before the tree is rebuilt, as in every action here that
    // rebuilds it.
    commitAlias();
    // The editor adds the selected list rows, given the current row as well, and answers a list
    // row to select afterwards, or -1 for none.
    const int index = editor_.AddDatasets(chosenRows(datasetList_), datasetList_->currentRow());
    rebuildAliasTree();
    if (index >= 0)
        datasetList_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TnqDictForm::RemoveDataset()
{
    QTreeWidgetItem* item = aliasTree_->currentItem();
    // Acts only on a dataset node; a field, the root or the placeholder is ignored.
    if (kindOf(item) != kDataset)
        return;
    commitAlias();
    editor_.RemoveDataset(indexOf(item));
    rebuildAliasTree();
}

void TnqDictForm::AddAllDatasets()
{
    commitAlias();
    editor_.AddAllDatasets();
    rebuildAliasTree();
}

void TnqDictForm::RemoveAllDatasets()
{
    commitAlias();
    editor_.RemoveAllDatasets();
    rebuildAliasTree();
}

// ---- band data sources ----

void TnqDictForm::rebuildBandTree()
{
    busy_ = true;
    bandTree_->clear();
    QTreeWidgetItem* root = makeItem(kRoot, u("数据源"));
    bandTree_->addTopLevelItem(root);
    // Band sources are a flat list under one root, so there is nothing to load on expansion.
    for (size_t n = 0; n < editor_.BandNodes.size(); ++n)
        root->addChild(makeItem(kBandSource, q(editor_.BandNodes[n].Caption()), int(n)));
    fillList(bandList_, editor_.BandList, kBandSource, -1);
    bandTree_->expandAll();
    bandTree_->setCurrentItem(root);
    // As in the alias tree, clear() deleted the old item, so bandNode_ is reset before the root is
    // selected.
    bandNode_ = nullptr;
    busy_ = false;
    bandNodeSelected(root);
}

void TnqDictForm::bandNodeSelected(QTreeWidgetItem* item)
{
    // Same scheme as aliasNodeSelected: commit the previous node, then show and remember the
    // selected source's alias; the root takes none.
    commitBandAlias();
    bandNode_ = item;
    busy_ = true;
    bandAliasShown_ = kindOf(item) == kBandSource ? q(captionAlias(g(item->text(0)))) : QString();
    bandAlias_->setText(bandAliasShown_);
    bandAlias_->setEnabled(kindOf(item) == kBandSource);
    busy_ = false;
}

void TnqDictForm::commitBandAlias()
{
    QTreeWidgetItem* item = bandNode_;
    // kindOf answers -1 for a null bandNode_, so no node, the root and an unchanged alias all
    // return here.
    if (kindOf(item) != kBandSource || bandAlias_->text() == bandAliasShown_)
        return;
    const size_t n = indexOf(item);
    editor_.SetBandAlias(n, g(bandAlias_->text()));
    item->setText(0, q(editor_.BandNodes[n].Caption()));
    bandAliasShown_ = bandAlias_->text();
}

void TnqDictForm::AddBandSources()
{
    commitBandAlias();
    // Works like AddDatasets, on the band source list and tree.
    const int index = editor_.AddBandSources(chosenRows(bandList_), bandList_->currentRow());
    rebuildBandTree();
    if (index >= 0)
        bandList_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
}

void TnqDictForm::RemoveBandSource()
{
    QTreeWidgetItem* item = bandTree_->currentItem();
    // Acts only on a source node; the root is ignored.
    if (kindOf(item) != kBandSource)
        return;
    commitBandAlias();
    editor_.RemoveBandSource(indexOf(item));
    rebuildBandTree();
}

void TnqDictForm::AddAllBandSources()
{
    commitBandAlias();
    editor_.AddAllBandSources();
    rebuildBandTree();
}

void TnqDictForm::RemoveAllBandSources()
{
    commitBandAlias();
    editor_.RemoveAllBandSources();
    rebuildBandTree();
}

// ---- the variables list editor ----

TnqVaredForm::TnqVaredForm(const TnqNameValueList& variables, QWidget* parent)
    : QDialog(parent), variables_(variables)
{
    setWindowTitle(u("变量列表"));
    auto* layout = new QVBoxLayout(this);
    text_ = new QPlainTextEdit(this);
    auto* label = new QLabel(u("目录及变量(&C)"), this);
    label->setBuddy(text_);
    layout->addWidget(label);
    layout->addWidget(text_, 1);
    // Each line from variablesToLines goes on its own line of the text, each ended by a newline.
    QString lines;
    for (const std::string& line : variablesToLines(variables))
        lines += q(line) + '\n';
    text_->setPlainText(lines);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(q(text(TextId::Ok)), this);
    auto* cancel = new QPushButton(q(text(TextId::Cancel)), this);
    // Neither button is auto-default, so focus alone never makes one of them the default button.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(300, 360);
}

TnqNameValueList TnqVaredForm::Result() const
{
    StringList lines;
    // The text is split on newlines, giving an empty last piece when it ends in one, and parsed by
    // variablesFromLines against the list the dialog started with.
    for (const QString& line : text_->toPlainText().split('\n'))
        lines.push_back(g(line));
    return variablesFromLines(lines, variables_);
}

bool openDictionaryEditor(DesignerContext& context)
{
    // Modal and parented to the designer form; answers true only on OK, the one path that applies
    // editor_ to the report.
    TnqDictForm form(context.Document, &context.Form);
    return form.exec() == QDialog::Accepted;
}

} // namespace nq
