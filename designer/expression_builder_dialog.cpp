/*
 * The Qt dialogs of the expression builder: a field chooser, a variable chooser, a function
 * chooser, a function-argument form and the builder itself, all dialogs that centre themselves on
 * their screen. The three choosers keep their decisions in a choice object and only show its
 * lists; each list item carries its GBK bytes beside the shown text. The builder opens the
 * choosers modally and inserts what they answer at the caret of its expression text, and the
 * argument form can open a nested builder for each argument. The hooks at the end register the
 * field chooser, the builder and the data-field property editor with the designer windows.
 */
#include "designer/expression_builder_dialog.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/designer_windows.h"
#include "designer/insert_text.h"
#include "designer/restrictions.h"
#include "engine/core/variant.h"
#include "engine/expr/function_catalogue.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "engine/model/view.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace nq {
namespace {

// Captions written in the source are UTF-8; model texts go through q instead.
QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Model text is GBK bytes, converted here only for showing.
QString q(const std::string& gbk)
{
    return platform::toQString(gbk);
}

// The GBK text an item was filled with, kept beside its shown text so that nothing is
// lost converting back.
constexpr int kGbkRole = Qt::UserRole + 1;

// Clears and refills the list; each item stores its original GBK bytes under kGbkRole, so reading
// an item back takes those bytes rather than converting the shown text. An empty list of items
// leaves the widget empty.
void fillList(QListWidget* list, const StringList& items)
{
    list->clear();
    for (const std::string& s : items) {
        auto* item = new QListWidgetItem(q(s), list);
        item->setData(kGbkRole, QByteArray::fromStdString(s));
    }
}

// The row of the selected item, -1 when nothing is selected (the current item alone,
// which focus sets, is no choice).
int selectedRow(const QListWidget* list)
{
    const QList<QListWidgetItem*> items = list->selectedItems();
    return items.isEmpty() ? -1 : list->row(items.front());
}

void selectRow(QListWidget* list, int row)
{
    // A row out of range, such as -1 from a choice with nothing chosen, clears the selection
    // instead of setting a current row.
    if (row >= 0 && row < list->count())
        list->setCurrentRow(row);
    else
        list->clearSelection();
}

// "确认" and "取消" at the bottom right, OK the default.
QHBoxLayout* okCancelRow(QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(u("确认"), dialog);
    auto* cancel = new QPushButton(u("取消"), dialog);
    // Enter then accepts; the expression builder turns this off again for all its buttons.
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

QWidget* dialogParent()
{
    // A chooser opened from within another modal dialog is parented to that dialog so it stays
    // above it; otherwise the active window, and last the active designer.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return activeDesigner();
}

bool editDataField(DesignerContext& context)
{
    // With no object in the context nothing happens and false is answered.
    return context.Object && chooseDataField(context.Document, *context.Object);
}

} // namespace

void TnqCentredDialog::showEvent(QShowEvent* event)
{
    // Centres on the available area of the dialog's screen before the base show; with no screen
    // the position is left as it is.
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    QDialog::showEvent(event);
}

// ---- field chooser ----

TnqFieldsForm::TnqFieldsForm(TnqReport& report, QWidget* parent)
    : TnqCentredDialog(parent), choice_(report, chooserMemory().FieldChooserDataset)
{
    // choice_ starts from the dataset remembered in chooserMemory.
    setObjectName("TnqFieldsForm");
    setWindowTitle(u("插入数据字段"));
    datasets_ = new QListWidget(this);
    fields_ = new QListWidget(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(datasets_, 1);
    lists->addWidget(fields_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(okCancelRow(this));
    resize(440, 320);

    connect(datasets_, &QListWidget::itemSelectionChanged, this, [this] {
        // While fill() repopulates the dataset list, its clearing and reselection must not reach
        // the choice; fill lists the fields itself afterwards.
        if (filling_)
            return;
        choice_.SelectDataset(selectedRow(datasets_));
        fillList(fields_, choice_.Fields());
    });
    connect(fields_, &QListWidget::itemSelectionChanged, this,
            [this] { choice_.SelectField(selectedRow(fields_)); });
    // Making the item current selects it, so the selection signal updates the choice before accept
    // runs.
    connect(fields_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        fields_->setCurrentItem(item);
        accept();
    });
}

void TnqFieldsForm::fill()
{
    // The choice is filled first; the dataset row is then selected from its DatasetIndex and the
    // fields listed for that dataset.
    filling_ = true;
    choice_.Fill();
    fillList(datasets_, choice_.Datasets());
    selectRow(datasets_, choice_.DatasetIndex());
    fillList(fields_, choice_.Fields());
    filling_ = false;
}

void TnqFieldsForm::showEvent(QShowEvent* event)
{
    fill();
    TnqCentredDialog::showEvent(event);
}

void TnqFieldsForm::hideEvent(QHideEvent* event)
{
    // Runs on accept and cancel alike; the result is captured here so Result() can be read after
    // exec returns, and callers check the exec answer.
    choice_.Remember();
    result_ = choice_.Result();
    TnqCentredDialog::hideEvent(event);
}

// ---- variable chooser ----

TnqVarForm::TnqVarForm(TnqReport& report, QWidget* parent)
    : TnqCentredDialog(parent), choice_(report, chooserMemory().VariableCategory)
{
    setObjectName("TnqVarForm");
    setWindowTitle(u("变量"));
    categories_ = new QListWidget(this);
    variables_ = new QListWidget(this);
    auto* lists = new QHBoxLayout;
    lists->addWidget(categories_);
    lists->addWidget(variables_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(okCancelRow(this));
    resize(400, 300);

    connect(categories_, &QListWidget::itemSelectionChanged, this, [this] {
        // Same guard as the field chooser: refilling categories must not reset the chosen
        // category.
        if (filling_)
            return;
        choice_.SelectCategory(selectedRow(categories_));
        fillVariables();
    });
    connect(variables_, &QListWidget::itemSelectionChanged, this,
            [this] { choice_.SelectVariable(selectedRow(variables_)); });
    connect(variables_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        variables_->setCurrentItem(item);
        accept();
    });
}

void TnqVarForm::fill()
{
    filling_ = true;
    choice_.Fill();
    fillList(categories_, choice_.Categories());
    selectRow(categories_, choice_.CategoryIndex());
    // The guard is lifted before the variables are listed for the category restored above.
    filling_ = false;
    fillVariables();
}

void TnqVarForm::fillVariables()
{
    fillList(variables_, choice_.Variables());
}

void TnqVarForm::showEvent(QShowEvent* event)
{
    // Each opening lists the dictionary as it stands now.
    fill();
    TnqCentredDialog::showEvent(event);
}

void TnqVarForm::accept()
{
    // Unlike the field chooser, the result is taken only when the dialog is accepted.
    result_ = choice_.Accept();
    TnqCentredDialog::accept();
}

// ---- function chooser ----

TnqFuncForm::TnqFuncForm(QWidget* parent) : TnqCentredDialog(parent), choice_(installedFunctions())
{
    setObjectName("TnqFuncForm");
    setWindowTitle(u("可用函数"));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    names_ = new QListWidget(this);
    signature_ = new QLabel(this);
    QFont bold = signature_->font();
    bold.setBold(true);
    signature_->setFont(bold);
    signature_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    explanation_ = new QPlainTextEdit(this);
    explanation_->setReadOnly(true);
    explanation_->setMaximumHeight(72);

    auto* lists = new QHBoxLayout;
    lists->addWidget(tree_);
    lists->addWidget(names_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(signature_);
    layout->addWidget(explanation_);
    layout->addLayout(okCancelRow(this));
    resize(460, 400);

    // One root item holds every category as a child; the GBK bytes stored on each let
    // categoryChosen pass the exact category text to the choice.
    auto* root = new QTreeWidgetItem(tree_, {q(FunctionChoice::RootCaption())});
    root->setData(0, kGbkRole, QByteArray::fromStdString(FunctionChoice::RootCaption()));
    for (const std::string& category : choice_.Categories()) {
        auto* item = new QTreeWidgetItem(root, {q(category)});
        item->setData(0, kGbkRole, QByteArray::fromStdString(category));
    }
    tree_->expandAll();

    connect(tree_, &QTreeWidget::currentItemChanged, this, [this] { categoryChosen(); });
    connect(names_, &QListWidget::itemSelectionChanged, this, [this] {
        if (filling_)
            return;
        choice_.SelectName(selectedRow(names_));
        nameChosen();
    });
    connect(names_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        names_->setCurrentItem(item);
        accept();
    });
    // Making the root current fires currentItemChanged, which fills the names list for it.
    tree_->setCurrentItem(root);
}

void TnqFuncForm::categoryChosen()
{
    const QTreeWidgetItem* item = tree_->currentItem();
    if (!item)
        return;
    // Refilling names must not reach SelectName; nameChosen afterwards shows the signature and
    // explanation of whatever name the choice holds.
    filling_ = true;
    choice_.SelectCategory(item->data(0, kGbkRole).toByteArray().toStdString());
    fillList(names_, choice_.Names());
    selectRow(names_, choice_.NameIndex());
    filling_ = false;
    nameChosen();
}

void TnqFuncForm::nameChosen()
{
    signature_->setText(q(choice_.Signature()));
    explanation_->setPlainText(q(choice_.Explanation()));
}

// ---- function arguments ----

TnqFuncArgForm::TnqFuncArgForm(TnqReport& report, const std::string& name,
                               const std::string& signature, const std::string& explanation,
                               QWidget* parent)
    : TnqCentredDialog(parent), report_(report)
{
    setObjectName("TnqFuncArgForm");
    setWindowTitle(u("函数参数"));
    // Name and signature are set before the rows are built, since each row asks arguments_.Enabled
    // whether it is usable.
    arguments_.Name = name;
    arguments_.Signature = signature;

    auto* signatureLabel = new QLabel(q(signature), this);
    QFont bold = signatureLabel->font();
    bold.setBold(true);
    signatureLabel->setFont(bold);
    auto* explanationLabel = new QLabel(q(explanation), this);
    explanationLabel->setWordWrap(true);

    auto* grid = new QGridLayout;
    // Three argument rows, each with a label whose & makes its digit a mnemonic for the field, and
    // a button that opens a nested builder.
    for (int i = 0; i < 3; ++i) {
        auto* field = new QLineEdit(this);
        auto* label = new QLabel(u("参数") + u(" &") + QString::number(i + 1), this);
        label->setBuddy(field);
        auto* button = new QToolButton(this);
        button->setText("...");
        button->setToolTip(u("插入表达式"));
        const bool enabled = arguments_.Enabled(i);
        field->setEnabled(enabled);
        button->setEnabled(enabled);
        connect(button, &QToolButton::clicked, this, [this, i] { editField(i); });
        grid->addWidget(label, i, 0);
        grid->addWidget(field, i, 1);
        grid->addWidget(button, i, 2);
        fields_[size_t(i)] = field;
        buttons_[size_t(i)] = button;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(signatureLabel);
    layout->addWidget(explanationLabel);
    layout->addSpacing(6);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(okCancelRow(this));
    resize(420, 230);
    fields_[0]->setFocus();
}

std::string TnqFuncArgForm::Call() const
{
    // Works on a copy so the form stays unchanged; a disabled field contributes empty text
    // whatever it holds.
    FunctionArguments call = arguments_;
    for (size_t i = 0; i < fields_.size(); ++i)
        call.Fields[i] = fields_[i]->isEnabled() ? platform::fromQString(fields_[i]->text()) : "";
    return call.Call();
}

void TnqFuncArgForm::editField(int index)
{
    // The nested builder starts empty, not with the field's text; an accepted expression replaces
    // the field's whole text.
    TnqExprForm builder(report_, {}, this);
    if (builder.exec() == QDialog::Accepted)
        fields_[size_t(index)]->setText(q(builder.Text()));
}

// ---- expression builder ----

TnqExprForm::TnqExprForm(TnqReport& report, const std::string& text, QWidget* parent)
    : TnqCentredDialog(parent), report_(report)
{
    setObjectName("TnqExprForm");
    setWindowTitle(u("表达式编辑器"));

    auto* expression = new QGroupBox(u("表达式"), this);
    text_ = new QPlainTextEdit(expression);
    text_->setPlainText(q(text));
    text_->setTabChangesFocus(true);
    auto* expressionLayout = new QVBoxLayout(expression);
    expressionLayout->addWidget(text_);

    auto* insert = new QGroupBox(u("插入"), this);
    auto* insertLayout = new QVBoxLayout(insert);
    auto* choosers = new QHBoxLayout;
    // Each chooser button is bound to the member that opens its chooser; none is auto-default, so
    // Enter stays in the text.
    const std::pair<const char*, void (TnqExprForm::*)()> chooserButtons[] = {
        {"字段(&D)...", &TnqExprForm::InsertField},
        {"变量(&V)...", &TnqExprForm::InsertVariable},
        {"函数(&F)...", &TnqExprForm::InsertFunction},
    };
    for (const auto& [caption, slot] : chooserButtons) {
        auto* button = new QPushButton(u(caption), insert);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, slot);
        choosers->addWidget(button);
    }
    choosers->addStretch(1);
    insertLayout->addLayout(choosers);
    auto* operators = new QHBoxLayout;
    operators->setSpacing(2);
    for (const char* op :
         {"+", "-", "*", "/", "=", "<>", ">", "<", ">=", "<=", "And", "Or", "Not"}) {
        // Operator buttons take no focus so a click leaves the caret in the expression; the width
        // is the caption's advance plus 14, at most 44.
        auto* button = new QPushButton(QString::fromLatin1(op), insert);
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 14);
        button->setMaximumWidth(44);
        connect(button, &QPushButton::clicked, this,
                [this, op] { InsertAtCaret(operatorInsertion(op)); });
        operators->addWidget(button);
    }
    operators->addStretch(1);
    insertLayout->addLayout(operators);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(expression, 1);
    layout->addWidget(insert);
    layout->addLayout(okCancelRow(this));
    // Enter belongs to the multi-line text; only a click confirms.
    for (QPushButton* b : findChildren<QPushButton*>())
        b->setDefault(false);
    resize(560, 340);
    text_->setFocus();
}

std::string TnqExprForm::Text() const
{
    return platform::fromQString(text_->toPlainText());
}

QPushButton* TnqExprForm::Button(const QString& caption) const
{
    // Compares the shown caption exactly, mnemonic ampersand included; null when no button
    // matches.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text() == caption)
            return b;
    return nullptr;
}

void TnqExprForm::InsertAtCaret(const std::string& gbk)
{
    // An empty insertion leaves both text and focus as they are.
    if (gbk.empty())
        return;
    // Focus returns to the text so typing continues after the inserted part.
    text_->insertPlainText(q(gbk)); // replaces a selection
    text_->setFocus();
}

void TnqExprForm::InsertField()
{
    TnqFieldsForm chooser(report_, this);
    // A cancelled chooser or an empty result inserts nothing; a chosen field goes in as
    // bracketName gives it.
    if (chooser.exec() == QDialog::Accepted && !chooser.Result().empty())
        InsertAtCaret(bracketName(chooser.Result()));
}

void TnqExprForm::InsertVariable()
{
    TnqVarForm chooser(report_, this);
    if (chooser.exec() == QDialog::Accepted && !chooser.Result().empty())
        InsertAtCaret(bracketName(chooser.Result()));
}

void TnqExprForm::InsertFunction()
{
    TnqFuncForm chooser(this);
    if (chooser.exec() != QDialog::Accepted || chooser.FunctionName().empty())
        return;
    // A function whose signature takes no arguments goes in bracketed by name; the others go
    // through the argument form and insert its Call text.
    if (!takesArguments(chooser.Signature())) {
        InsertAtCaret(bracketName(chooser.FunctionName()));
        return;
    }
    TnqFuncArgForm arguments(report_, chooser.FunctionName(), chooser.Signature(),
                             chooser.Explanation(), this);
    if (arguments.exec() == QDialog::Accepted)
        InsertAtCaret(arguments.Call());
}

// ---- hooks ----

bool chooseDataField(DesignerDocument& document, TnqView& view)
{
    // A view that may not be modified, or an empty chosen field, leaves the view untouched and
    // answers false.
    if (!mayModify(view))
        return false;
    const std::string field = insertField(document.Report());
    if (field.empty())
        return false;
    // The change is recorded before the DataField property is set.
    document.RecordChange({&view});
    view.SetProperty("DataField", Variant(field));
    return true;
}

std::optional<std::string> chooseField(TnqReport& report)
{
    TnqFieldsForm chooser(report, dialogParent());
    // Cancel answers nullopt; an accepted dialog answers its result even when empty, so callers
    // can tell the two apart.
    if (chooser.exec() != QDialog::Accepted)
        return std::nullopt;
    return chooser.Result();
}

std::optional<std::string> buildExpression(TnqReport& report, const std::string& text)
{
    TnqExprForm builder(report, text, dialogParent());
    if (builder.exec() != QDialog::Accepted)
        return std::nullopt;
    return builder.Text();
}

void registerExpressionChoosers()
{
    // After this the designer windows reach these dialogs through the registered functions.
    designerWindows().RegisterFieldChooser(chooseField);
    designerWindows().RegisterExpressionBuilder(buildExpression);
    designerWindows().RegisterPropertyEditor(PropertyEditor::DataField, editDataField);
}

} // namespace nq
