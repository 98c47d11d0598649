/*
 * Builds a small form of two line edits above a default print button and hands their texts to the
 * print module. Clicking the button and pressing Enter in the number field both lead to print(),
 * which trims both fields and passes them with this window's native id. setDocument() fills the
 * fields in beforehand, so print() can run without anyone typing.
 */
#include "tools/velmo_host/host_window.h"

#include "tools/velmo_host/print_module.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmohost {

HostWindow::HostWindow(const PrintModule& module, QWidget* parent)
    : QWidget(parent), module_(module), docNo_(new QLineEdit(this)), server_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("调拨单打印"));
    docNo_->setPlaceholderText(QStringLiteral("例如 20240001"));
    server_->setPlaceholderText(QStringLiteral("空: 本机"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("调拨单号:"), docNo_);
    fields->addRow(QStringLiteral("服务器:"), server_);

    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    printButton->setDefault(true);
    // The default button also reacts to Enter, but the explicit returnPressed link below makes
    // Enter in the number field print directly.
    connect(printButton, &QPushButton::clicked, this, [this] { print(); });
    connect(docNo_, &QLineEdit::returnPressed, this, [this] { print(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(printButton, 0, Qt::AlignRight);
    // The width is fixed at 360 and the height comes from the layout, so the window is no taller
    // than its rows.
    resize(360, layout->sizeHint().height());
}

void HostWindow::setDocument(const QString& docNo, const QString& server)
{
    docNo_->setText(docNo);
    server_->setText(server);
}

void HostWindow::print()
{
    // Trimming keeps stray spaces, such as those pasted with a number, away from the module. An
    // empty server field arrives as an empty string.
    module_.print(uintptr_t(winId()), docNo_->text().trimmed().toStdString(),
                  server_->text().trimmed().toStdString());
}

} // namespace velmohost
