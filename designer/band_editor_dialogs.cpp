/*
 * Builds the Qt windows that edit bands and connects them to the designer's editor hooks. Each
 * window is filled from the band's FormatString using the decisions in band_editors (the item
 * list, the row to open, the text to store) and runs modally. On OK it hands back a text, and
 * storeBandText records that text for undo and writes it to the band. editBand picks the
 * data-source chooser, the cross-source editor or the group editor by band type;
 * editBandDataSource does the same for the property viewer's DataSource row. Neither hook is
 * reachable until registerBandEditors has run.
 */
#include "designer/band_editor_dialogs.h"

#include "designer/designer_document.h"
#include "designer/designer_form.h"
#include "designer/insert_text.h"
#include "designer/restrictions.h"
#include "engine/model/band_view.h"
#include "engine/model/enums.h"
#include "engine/model/page.h"
#include "engine/model/property_list.h"
#include "engine/model/report.h"
#include "platform/qt/qt_text.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace nq {
namespace {

QString u(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QDialogButtonBox* okCancel(QDialog& dialog)
{
    // The box is parented to the dialog, so the dialog owns and deletes it. OK is the default
    // button, so Enter accepts.
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    box->button(QDialogButtonBox::Ok)->setText(u("确认"));
    box->button(QDialogButtonBox::Cancel)->setText(u("取消"));
    box->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

// A count of records: digits not starting with 0, as a count dataset reads them.
QLineEdit* countEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // At most nine digits with a non-zero first digit, so 1 to 999999999. A leading "0" such as
    // "0" or "05" cannot be typed.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression("[1-9][0-9]{0,8}"), edit));
    return edit;
}

void fillItems(QListWidget& list, const StringList& items)
{
    for (const std::string& item : items)
        list.addItem(platform::toQString(item));
}

TnqBandView* bandOf(DesignerContext& context)
{
    // Null when the object is not a band or mayModify refuses it. Every hook then shows no window
    // and reports false.
    auto* band = dynamic_cast<TnqBandView*>(context.Object);
    return band && mayModify(*band) ? band : nullptr;
}

bool chooseDataSource(DesignerContext& context, TnqBandView& band)
{
    DataSourceDialog dialog(context.Document.Report(), band.FormatString, &context.Form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // storeBandText returns false when the text is unchanged, so OK without a change counts as no
    // edit and adds no undo entry.
    return storeBandText(context.Document, band, dialog.DataSourceText());
}

bool editCrossSources(DesignerContext& context, TnqBandView& band)
{
    TnqPage& page = context.Document.CurrentPage();
    // Nothing the cross data band could drive: no window.
    if (crossListedBands(page).empty())
        return false;
    CrossSourceDialog dialog(context.Document.Report(), page, band.FormatString, &context.Form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return storeBandText(context.Document, band, dialog.DataSourceText());
}

bool editGroup(DesignerContext& context, TnqBandView& band)
{
    GroupDialog dialog(context.Document.Report(), band.FormatString, &context.Form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return storeBandText(context.Document, band, dialog.ConditionText());
}

} // namespace

// ---- "插入新 band" ----

BandTypeDialog::BandTypeDialog(const TnqReport& report, int pageIndex, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(u("插入新 band"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(u("Band 类型"), this);
    // One flag per choosable type for this page: once-per-page types already present, and types
    // refused on a page printed by a subreport, are disabled.
    const std::array<bool, kChoosableBandTypes> enabled = enabledBandTypes(report, pageIndex);
    const QFontMetrics metrics(group->font());
    int widest = 0;
    // All captions are measured before any button is placed, because the right column's position
    // depends on the widest caption.
    for (int type = 0; type < kChoosableBandTypes; ++type) {
        buttons_[size_t(type)] =
            new QRadioButton(platform::toQString(bandTypeCaption(type)), group);
        widest = std::max(widest, metrics.horizontalAdvance(buttons_[size_t(type)]->text()));
    }
    // Two columns of eleven, 20 pixels apart; the right one after the widest caption.
    constexpr int kRows = 11, kStep = 20, kLeft = 12, kTop = 24;
    // Example: a widest caption of 150 pixels puts the right column at 12 + 150 + 42 = 204. Type
    // 13 then sits at x 204, y 24 + (13 % 11) * 20 = 64.
    const int rightColumn = kLeft + widest + 42;
    int right = 0;
    for (int type = 0; type < kChoosableBandTypes; ++type) {
        QRadioButton* button = buttons_[size_t(type)];
        const int x = type < kRows ? kLeft : rightColumn;
        const QSize size = button->sizeHint();
        button->setGeometry(x, kTop + (type % kRows) * kStep, size.width(), size.height());
        button->setEnabled(enabled[size_t(type)]);
        right = std::max(right, x + size.width());
    }
    // The group's minimum size covers the furthest right edge plus the left margin, and eleven
    // rows plus 6 pixels.
    group->setMinimumSize(right + kLeft, kTop + kRows * kStep + 6);
    // When no type is enabled, nothing is checked and OK stays disabled, so the window can only be
    // cancelled.
    if (const std::optional<int> first = firstEnabledBandType(enabled))
        buttons_[size_t(*first)]->setChecked(true);
    layout->addWidget(group);
    QDialogButtonBox* box = okCancel(*this);
    box->button(QDialogButtonBox::Ok)->setEnabled(firstEnabledBandType(enabled).has_value());
    layout->addWidget(box);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

std::optional<int> BandTypeDialog::ChosenType() const
{
    for (int type = 0; type < kChoosableBandTypes; ++type) {
        // A button counts only when it is both checked and enabled, so a checked but disabled type
        // is never returned.
        if (buttons_[size_t(type)]->isChecked() && buttons_[size_t(type)]->isEnabled())
            return type;
    }
    return std::nullopt;
}

std::optional<int> chooseBandType(QWidget* parent, const TnqReport& report, int pageIndex)
{
    BandTypeDialog dialog(report, pageIndex, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    // Even when accepted, this is nothing if no enabled button is checked.
    return dialog.ChosenType();
}

// ---- "Band 数据源" of a data band ----

DataSourceDialog::DataSourceDialog(const TnqReport& report, const std::string& dataSource,
                                   QWidget* parent)
    : QDialog(parent), report_(report)
{
    setWindowTitle(u("Band 数据源"));
    auto* layout = new QVBoxLayout(this);
    auto* listLabel = new QLabel(u("数据源(&D)"), this);
    list_ = new QListWidget(this);
    listLabel->setBuddy(list_);
    layout->addWidget(listLabel);
    layout->addWidget(list_);
    auto* countRow = new QHBoxLayout;
    auto* countLabel = new QLabel(u("记录数(&R)"), this);
    count_ = countEdit(this);
    countLabel->setBuddy(count_);
    countRow->addWidget(countLabel);
    countRow->addWidget(count_, 1);
    layout->addLayout(countRow);
    layout->addWidget(okCancel(*this));

    // The band's current source is passed as present, so it is listed even when the dictionary no
    // longer names it.
    const StringList items = dataSourceItems(report, {dataSource});
    fillItems(*list_, items);
    // Row 0 is "[无]" and row 1 the virtual dataset, which comes with its count; any other row is
    // the matching dataset. An unmatched source opens on row 0.
    const DataSourceSelection selection = openDataSource(report, items, dataSource);
    count_->setText(platform::toQString(selection.Count));
    list_->setCurrentRow(selection.Item);
    // Run once before connecting, so the count edit's enabled state matches the opening row.
    choiceChanged();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { choiceChanged(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    resize(260, 300);
}

void DataSourceDialog::choiceChanged()
{
    // Only row 1, the virtual dataset entry, takes a record count.
    count_->setEnabled(list_->currentRow() == 1);
}

std::string DataSourceDialog::DataSourceText() const
{
    const QListWidgetItem* item = list_->currentItem();
    // With no current row, the choice is read as "[无]".
    const std::string chosen = item ? platform::fromQString(item->text()) : noDataSourceItem();
    // Example: the virtual dataset with count "25" stores "25"; a listed dataset stores its
    // dictionary name as bandSourceName maps it.
    return storedDataSource(report_, chosen, platform::fromQString(count_->text()));
}

// ---- "Band 数据源" of the cross data band ----

CrossSourceDialog::CrossSourceDialog(const TnqReport& report, TnqPage& page,
                                     const std::string& dataSource, QWidget* parent)
    : QDialog(parent), report_(report), sources_(crossSources(page, dataSource))
{
    setWindowTitle(u("Band 数据源"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* bandsGroup = new QGroupBox(u("Bands"), this);
    auto* bandsLayout = new QVBoxLayout(bandsGroup);
    bands_ = new QListWidget(bandsGroup);
    for (const TnqBandView* band : crossListedBands(page))
        bands_->addItem(platform::toQString(crossBandLabel(*band)));
    bandsLayout->addWidget(bands_);
    row->addWidget(bandsGroup, 1);

    auto* sourceGroup = new QGroupBox(u("数据源"), this);
    auto* sourceLayout = new QVBoxLayout(sourceGroup);
    source_ = new QComboBox(sourceGroup);
    // The current source of every listed band goes into the one shared combo, so each band's
    // choice can be shown even when the dictionary no longer has it.
    StringList present;
    for (const CrossBandSource& s : sources_)
        present.push_back(s.Source);
    for (const std::string& item : dataSourceItems(report, present))
        source_->addItem(platform::toQString(item));
    sourceLayout->addWidget(source_);
    auto* countLabel = new QLabel(u("记录数(&R)"), sourceGroup);
    count_ = countEdit(sourceGroup);
    countLabel->setBuddy(count_);
    sourceLayout->addWidget(countLabel);
    sourceLayout->addWidget(count_);
    sourceLayout->addStretch(1);
    row->addWidget(sourceGroup, 1);
    layout->addLayout(row);
    layout->addWidget(okCancel(*this));

    // The choice is kept for the band as soon as it is made, so that OK pressed from the
    // count edit keeps the number just typed.
    connect(bands_, &QListWidget::currentRowChanged, this, [this] { showBand(); });
    connect(source_, &QComboBox::currentIndexChanged, this, [this] {
        // Index 1 is the virtual dataset, the only entry that takes a count.
        count_->setEnabled(source_->currentIndex() == 1);
        storeChoice();
    });
    // textEdited fires only for the user's typing, not for setText in showBand, so filling the
    // fields never stores.
    connect(count_, &QLineEdit::textEdited, this, [this] { storeChoice(); });
    bands_->setCurrentRow(0);
    // Called directly as well, so the fields are filled whether or not setting row 0 emits a
    // change.
    showBand();
    resize(420, 260);
}

void CrossSourceDialog::showBand()
{
    const int row = bands_->currentRow();
    // With no row, or a row beyond the sources, both the source and count controls are disabled.
    const bool chosen = row >= 0 && size_t(row) < sources_.size();
    source_->setEnabled(chosen);
    if (!chosen) {
        count_->setEnabled(false);
        return;
    }
    StringList items;
    // Items are read back from the combo, so the row found matches exactly the entries shown.
    for (int i = 0; i < source_->count(); ++i)
        items.push_back(platform::fromQString(source_->itemText(i)));
    const DataSourceSelection selection =
        openDataSource(report_, items, sources_[size_t(row)].Source);
    // setCurrentIndex emits currentIndexChanged, which calls storeChoice. Without this flag, the
    // newly shown band would be stored with the previous band's count text before the count is
    // set.
    showing_ = true;
    source_->setCurrentIndex(selection.Item);
    count_->setText(platform::toQString(selection.Count));
    count_->setEnabled(selection.Item == 1);
    showing_ = false;
}

void CrossSourceDialog::storeChoice()
{
    const int row = bands_->currentRow();
    // Nothing is stored while showBand fills the fields, or when no valid band row is current.
    if (showing_ || row < 0 || size_t(row) >= sources_.size())
        return;
    // Example: the virtual dataset with count "25" makes this band's source "25".
    sources_[size_t(row)].Source =
        storedDataSource(report_, platform::fromQString(source_->currentText()),
                         platform::fromQString(count_->text()));
}

// ---- "分组" ----

GroupDialog::GroupDialog(TnqReport& report, const std::string& condition, QWidget* parent)
    : QDialog(parent), report_(report)
{
    setWindowTitle(u("分组"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(u("条件(&C)"), this);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    condition_ = new QLineEdit(platform::toQString(condition), this);
    label->setBuddy(condition_);
    insert_ = new QToolButton(this);
    insert_->setText(u("..."));
    insert_->setToolTip(u("插入数据字段"));
    row->addWidget(condition_, 1);
    row->addWidget(insert_);
    layout->addLayout(row);
    layout->addWidget(okCancel(*this));
    connect(insert_, &QToolButton::clicked, this, [this] {
        // An empty result adds nothing. Otherwise the expression is inserted at the cursor,
        // replacing any selection, and focus returns to the edit.
        const std::string expression = insertExpression(report_);
        if (!expression.empty())
            condition_->insert(platform::toQString(expression));
        condition_->setFocus();
    });
    // Fixed width of 320 pixels; the height comes from the layout's size hint.
    resize(320, sizeHint().height());
}

std::string GroupDialog::ConditionText() const
{
    return platform::fromQString(condition_->text());
}

// ---- hooks ----

bool editBand(DesignerContext& context)
{
    TnqBandView* band = bandOf(context);
    if (!band)
        return false;
    const int type = band->bandType();
    // Any other band type gets no window and reports false.
    if (isDataBandType(type))
        return chooseDataSource(context, *band);
    if (type == btCrossData)
        return editCrossSources(context, *band);
    if (type == btGroupHeader)
        return editGroup(context, *band);
    return false;
}

bool editBandDataSource(DesignerContext& context)
{
    TnqBandView* band = bandOf(context);
    if (!band)
        return false;
    if (isDataBandType(band->bandType()))
        return chooseDataSource(context, *band);
    if (band->bandType() == btCrossData)
        return editCrossSources(context, *band);
    return false;
}

void registerBandEditors()
{
    // Registered under the class name "TnqBandView", so double-clicking any band reaches editBand.
    designerWindows().RegisterObjectEditor("TnqBandView", editBand);
    designerWindows().RegisterPropertyEditor(PropertyEditor::DataSource, editBandDataSource);
}

} // namespace nq
