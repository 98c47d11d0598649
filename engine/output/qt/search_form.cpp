/*
 * Asks for the preview search: the text, whether the case must match, and whether to start at the
 * first page or at the current one. The caller runs the dialog and then reads the three answers
 * through FindText, CaseSensitive and FromCurrentPage.
 */
#include "engine/output/qt/search_form.h"

#include "engine/core/string_table.h"
#include "platform/qt/qt_text.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace nq {
namespace {

QString qtext(TextId id)
{
    return platform::toQString(text(id));
}

} // namespace

TnqPreviewSearchForm::TnqPreviewSearchForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(qtext(TextId::SearchCaption));
    // Removes the title bar's context help button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(qtext(TextId::SearchTextLabel));
    text_ = new QLineEdit;
    text_->setMinimumWidth(260);
    // The buddy lets the label's shortcut move focus to the field.
    label->setBuddy(text_);

    auto* options = new QGroupBox(qtext(TextId::SearchOptions));
    case_ = new QCheckBox(qtext(TextId::SearchCaseSensitive));
    (new QVBoxLayout(options))->addWidget(case_);

    auto* origin = new QGroupBox(qtext(TextId::SearchOrigin));
    fromFirst_ = new QRadioButton(qtext(TextId::SearchFromFirst));
    fromCurrent_ = new QRadioButton(qtext(TextId::SearchFromCurrent));
    // A new dialog searches from the first page.
    fromFirst_->setChecked(true);
    auto* originLayout = new QVBoxLayout(origin);
    originLayout->addWidget(fromFirst_);
    originLayout->addWidget(fromCurrent_);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(qtext(TextId::Ok), QDialogButtonBox::AcceptRole);
    buttons->addButton(qtext(TextId::Cancel), QDialogButtonBox::RejectRole);
    // OK is the default button, so Enter accepts.
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* groups = new QHBoxLayout;
    groups->addWidget(options);
    groups->addWidget(origin);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(text_);
    layout->addLayout(groups);
    layout->addWidget(buttons);
}

void TnqPreviewSearchForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // On each show the field takes focus and its previous text is selected, so typing replaces it.
    text_->setFocus();
    text_->selectAll();
}

std::string TnqPreviewSearchForm::FindText() const
{
    // Converted with fromQString, the same conversion the other windows use for their strings.
    return platform::fromQString(text_->text());
}

bool TnqPreviewSearchForm::CaseSensitive() const
{
    return case_->isChecked();
}

bool TnqPreviewSearchForm::FromCurrentPage() const
{
    return fromCurrent_->isChecked();
}

} // namespace nq
