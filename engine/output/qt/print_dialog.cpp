/*
 * Builds the print dialog and reads its choices straight from its widgets. The constructor lays
 * out the printer list, the page range, the copies box with step buttons, collation with its
 * picture, the parity list and the buttons. Choosing a printer selects it in the shared printer
 * model at once. done checks the entries on accept and restores openedWith_ on any other close.
 * printerIcon and collationPicture draw their pictures at run time.
 */
#include "engine/output/qt/print_dialog.h"

#include "engine/core/string_table.h"
#include "engine/expr/messages.h"
#include "engine/output/page_range.h"
#include "engine/printer/printer_model.h"
#include "platform/qt/qt_text.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nq {
namespace {

QString qtext(TextId id)
{
    return platform::toQString(text(id));
}

// Sheets numbered as they leave the printer: 123 123 collated, 11 22 33 otherwise.
QPixmap collationPicture(bool collated)
{
    // Two stacks of three 22 by 28 sheets, 48 pixels apart. Behind each sheet, the next sits 6
    // pixels right and 4 down. Sheets are drawn from back (2) to front (0), so the front one
    // overlaps the rest. Sheet s of stack t shows order[t*3 + 2 - s]. So in collated mode, each
    // stack reads 1, 2, 3 from back to front.
    QPixmap pixmap(96, 40);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const char* order = collated ? "123123" : "112233";
    for (int stack = 0; stack < 2; ++stack) {
        for (int sheet = 2; sheet >= 0; --sheet) {
            const QRect r(stack * 48 + sheet * 6, sheet * 4, 22, 28);
            p.setPen(Qt::black);
            p.setBrush(Qt::white);
            p.drawRect(r);
            p.drawText(r, Qt::AlignCenter, QString(QChar(order[stack * 3 + 2 - sheet])));
        }
    }
    return pixmap;
}

} // namespace

QIcon printerIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(Qt::white);
    p.drawRect(4, 1, 8, 5); // paper going in
    p.setBrush(QColor(170, 170, 170));
    p.drawRect(1, 6, 14, 6); // the body
    p.setBrush(Qt::white);
    p.drawRect(4, 10, 8, 5); // paper coming out
    p.setPen(QColor(0, 160, 0));
    p.drawPoint(13, 8);
    return QIcon(pixmap);
}

TnqPrintForm::TnqPrintForm(int defaultCopies, bool defaultCollate, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(qtext(TextId::PrintCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    TnqPrinter& model = printerModel();
    // The model's printer is remembered so done can reselect it when the dialog is not accepted.
    openedWith_ = model.PrinterIndex;

    // The printer.
    auto* printerGroup = new QGroupBox(qtext(TextId::PrinterGroup));
    auto* printerRow = new QHBoxLayout(printerGroup);
    auto* nameLabel = new QLabel(qtext(TextId::PrinterNameLabel));
    printers_ = new QComboBox;
    printers_->setMinimumWidth(240);
    nameLabel->setBuddy(printers_);
    // Only names below VirtualIndex are listed. Each item's data holds the model index.
    for (int i = 0; i < model.VirtualIndex; ++i)
        printers_->addItem(printerIcon(), platform::toQString(model.PrinterNames[size_t(i)]), i);
    // findData gives -1 when the model's printer is not listed; std::max then picks the first
    // entry. The change signal is connected only after this, so the initial choice does not call
    // SelectPrinter.
    printers_->setCurrentIndex(std::max(0, printers_->findData(model.PrinterIndex)));
    properties_ = new QPushButton(qtext(TextId::PrinterProperties));
    printerRow->addWidget(nameLabel);
    printerRow->addWidget(printers_, 1);
    printerRow->addWidget(properties_);
    connect(printers_, &QComboBox::currentIndexChanged, this, [this](int entry) {
        // The entry is -1 when the list has no current item.
        if (entry >= 0)
            printerModel().SelectPrinter(printers_->itemData(entry).toInt());
    });
    connect(properties_, &QPushButton::clicked, this, [this] { showProperties(); });

    // The pages.
    auto* rangeGroup = new QGroupBox(qtext(TextId::PageRangeGroup));
    auto* rangeGrid = new QGridLayout(rangeGroup);
    all_ = new QRadioButton(qtext(TextId::RangeAll));
    current_ = new QRadioButton(qtext(TextId::RangeCurrentPage));
    range_ = new QRadioButton(qtext(TextId::RangePages));
    pages_ = new QLineEdit;
    all_->setChecked(true);
    rangeGrid->addWidget(all_, 0, 0, 1, 2);
    rangeGrid->addWidget(current_, 1, 0, 1, 2);
    rangeGrid->addWidget(range_, 2, 0);
    rangeGrid->addWidget(pages_, 2, 1);
    auto* note = new QLabel(qtext(TextId::RangeNote));
    note->setWordWrap(true);
    rangeGrid->addWidget(note, 3, 0, 1, 2);
    // Clicking Pages focuses the box, and typing in the box checks Pages. textEdited fires only
    // for user edits, not for setText.
    connect(range_, &QRadioButton::clicked, this, [this] { pages_->setFocus(); });
    connect(pages_, &QLineEdit::textEdited, this, [this] { range_->setChecked(true); });

    // Copies, collation and parity.
    auto* copiesGroup = new QGroupBox(qtext(TextId::CopiesGroup));
    auto* copiesGrid = new QGridLayout(copiesGroup);
    auto* copiesLabel = new QLabel(qtext(TextId::CopiesLabel));
    // Copies is free text. stepCopies and entriesAreRight parse it with CopiesFromText.
    copies_ = new QLineEdit(QString::number(defaultCopies));
    copies_->setMaximumWidth(60);
    copiesLabel->setBuddy(copies_);
    auto* up = new QToolButton;
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton;
    down->setArrowType(Qt::DownArrow);
    connect(up, &QToolButton::clicked, this, [this] { stepCopies(1); });
    connect(down, &QToolButton::clicked, this, [this] { stepCopies(-1); });
    auto* stepper = new QVBoxLayout;
    stepper->setSpacing(0);
    stepper->addWidget(up);
    stepper->addWidget(down);
    copiesGrid->addWidget(copiesLabel, 0, 0);
    copiesGrid->addWidget(copies_, 0, 1);
    copiesGrid->addLayout(stepper, 0, 2);

    collate_ = new QCheckBox(qtext(TextId::CollateLabel));
    collate_->setChecked(defaultCollate);
    collation_ = new QLabel;
    connect(collate_, &QCheckBox::toggled, this, [this] { showCollation(); });
    // This call sets the first picture; after that, only the toggle updates it.
    showCollation();
    copiesGrid->addWidget(collation_, 1, 0, 1, 2);
    copiesGrid->addWidget(collate_, 1, 2);

    auto* parityLabel = new QLabel(qtext(TextId::ParityLabel));
    parity_ = new QComboBox;
    parity_->addItems(
        {qtext(TextId::ParityAll), qtext(TextId::ParityOdd), qtext(TextId::ParityEven)});
    parityLabel->setBuddy(parity_);
    copiesGrid->addWidget(parityLabel, 2, 0);
    copiesGrid->addWidget(parity_, 2, 1, 1, 2);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(qtext(TextId::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(qtext(TextId::Cancel), QDialogButtonBox::RejectRole);
    // OK is the default, so Enter accepts, and accepting goes through the done override.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* lower = new QHBoxLayout;
    lower->addWidget(rangeGroup, 1);
    lower->addWidget(copiesGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(printerGroup);
    layout->addLayout(lower);
    layout->addWidget(buttons);

    // The copies text is selected, so typing replaces it.
    copies_->setFocus();
    copies_->selectAll();
}

void TnqPrintForm::SetReportPaper(int paperCode, int width, int height, int bin, int orientation)
{
    reportPaper_ = Paper{paperCode, width, height, bin, orientation};
}

void TnqPrintForm::showProperties()
{
    // The printer shows its options set up for the report's paper, which the print job
    // applies anyway; a freshly chosen printer would otherwise show its default paper.
    TnqPrinter& model = printerModel();
    // Nothing is applied unless SetReportPaper was called.
    if (reportPaper_)
        model.ApplyPaper(reportPaper_->code, reportPaper_->width, reportPaper_->height,
                         reportPaper_->bin, reportPaper_->orientation, true);
    model.ShowProperties();
}

void TnqPrintForm::refuse(QLineEdit* box, const std::string& message)
{
    // The message is shown first; then the offending box gets focus with its text selected, ready
    // to retype.
    platform::ui().messageBox(message, text(TextId::ErrorCaption), platform::MessageIcon::Error,
                              platform::MessageButtons::Ok);
    box->setFocus();
    box->selectAll();
}

void TnqPrintForm::stepCopies(int delta)
{
    // Unreadable text is refused, and the message names the limit. Otherwise the result is
    // clamped. For example, 5 stepped by +1 gives 6, kMaxCopies stepped by +1 stays at kMaxCopies,
    // and 1 stepped by -1 stays at 1.
    const std::optional<int> copies = CopiesFromText(CopiesText());
    if (!copies) {
        refuse(copies_, messageWith(TextId::InvalidCopies, std::to_string(kMaxCopies)));
        return;
    }
    copies_->setText(QString::number(std::clamp(*copies + delta, 1, kMaxCopies)));
}

bool TnqPrintForm::entriesAreRight()
{
    // The page list is checked only when Pages is chosen; copies are always checked. Only the
    // first failure is reported.
    if (RangeKind() == TnqPageRangeKind::Pages && !IsValidPageList(PageList())) {
        refuse(pages_, messageWith(TextId::InvalidPageList, PageList()));
        return false;
    }
    if (!CopiesFromText(CopiesText())) {
        refuse(copies_, messageWith(TextId::InvalidCopies, std::to_string(kMaxCopies)));
        return false;
    }
    return true;
}

void TnqPrintForm::showCollation()
{
    collation_->setPixmap(collationPicture(collate_->isChecked()));
}

int TnqPrintForm::PrinterIndex() const
{
    return printers_->currentData().toInt();
}

TnqPageRangeKind TnqPrintForm::RangeKind() const
{
    if (range_->isChecked())
        return TnqPageRangeKind::Pages;
    // Pages is tested first, then the current page; otherwise the result is All.
    return current_->isChecked() ? TnqPageRangeKind::CurrentPage : TnqPageRangeKind::All;
}

std::string TnqPrintForm::PageList() const
{
    return platform::fromQString(pages_->text());
}

std::string TnqPrintForm::CopiesText() const
{
    return platform::fromQString(copies_->text());
}

bool TnqPrintForm::Collate() const
{
    return collate_->isChecked();
}

int TnqPrintForm::Parity() const
{
    // Index 0 means all, 1 odd and 2 even, in the order the items were added.
    return parity_->currentIndex();
}

QRadioButton* TnqPrintForm::RangeButton(TnqPageRangeKind kind) const
{
    switch (kind) {
    case TnqPageRangeKind::All:
        return all_;
    case TnqPageRangeKind::CurrentPage:
        return current_;
    case TnqPageRangeKind::Pages:
        return range_;
    }
    // Reached only for a value outside the three named kinds.
    return all_;
}

void TnqPrintForm::done(int result)
{
    // On accept with bad entries, this returns without calling the base, so the dialog stays open.
    if (result == QDialog::Accepted && !entriesAreRight())
        return;
    // The remembered printer is reselected only if the choice changed it.
    if (result != QDialog::Accepted && printerModel().PrinterIndex != openedWith_)
        printerModel().SelectPrinter(openedWith_);
    QDialog::done(result);
}

} // namespace nq
