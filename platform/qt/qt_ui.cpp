#include "platform/qt/qt_ui.h"

#include "engine/core/string_table.h"
#include "platform/qt/qt_text.h"

#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

namespace platform {
namespace {

// "描述|*.nqp|全部|*.*" to Qt's "描述 (*.nqp);;全部 (*.*)"; a description that already
// shows its patterns ("描述 (*.nqp)|*.nqp") is not given them twice.
QString qtFilter(const std::string& filter)
{
    QStringList parts = toQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString shown = QStringLiteral(" (") +
                              QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                              QLatin1Char(')');
        out << (parts[i].endsWith(shown) ? parts[i] : parts[i] + shown);
    }
    return out.join(QStringLiteral(";;"));
}

MessageResult showBox(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                      MessageButtons buttons)
{
    QMessageBox box(owner);
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::None:
        break;
    }
    switch (buttons) {
    case MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case MessageButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case MessageButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes:
        return MessageResult::Yes;
    case QMessageBox::No:
        return MessageResult::No;
    case QMessageBox::Cancel:
        return MessageResult::Cancel;
    default:
        return MessageResult::Ok;
    }
}

} // namespace

QWidget* QtUi::owner() const
{
    // Over the dialog the user is working in (the print dialog, the preview), so that
    // the answer is asked where the question arose and never hides behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return parent_;
}

MessageResult QtUi::messageBox(const std::string& text, const std::string& caption,
                               MessageIcon icon, MessageButtons buttons)
{
    return showBox(owner(), toQString(text), toQString(caption), icon, buttons);
}

std::optional<std::string> QtUi::usableFileName(const QString& name)
{
    if (std::optional<std::string> gbk = fileNameFromQString(name))
        return gbk;
    // Shown as the user wrote it: the GBK of the message would hide the very characters.
    showBox(owner(),
            QString::fromUtf8(nq::textUtf8(nq::TextId::UnusableFileName)) + QLatin1Char(' ') +
                QDir::toNativeSeparators(name),
            QString::fromUtf8(nq::textUtf8(nq::TextId::ErrorCaption)), MessageIcon::Error,
            MessageButtons::Ok);
    return std::nullopt;
}

std::optional<std::string> QtUi::openFileName(const FileDialogRequest& request)
{
    QFileDialog dialog(owner(), toQString(request.title), toQString(request.fileName),
                       qtFilter(request.filter));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // A refused name offers the dialog again, where the user left it.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        if (std::optional<std::string> name = usableFileName(dialog.selectedFiles().front()))
            return name;
    return std::nullopt;
}

std::optional<std::string> QtUi::saveFileName(const FileDialogRequest& request)
{
    QFileDialog dialog(owner(), toQString(request.title), toQString(request.fileName),
                       qtFilter(request.filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(toQString(request.defaultExt));
    // A name typed without an extension takes the one of the entry chosen, so that
    // choosing "(*.nqt)" and typing a bare name writes that kind of file (and the
    // question before overwriting is asked about that file).
    static const QRegularExpression pattern(QStringLiteral("\\*\\.(\\w+)"));
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& f) {
        const QRegularExpressionMatch match = pattern.match(f);
        if (match.hasMatch())
            dialog.setDefaultSuffix(match.captured(1));
    });
    // A refused name offers the dialog again, where the user left it.
    while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        // Qt leaves a name bare when a folder of that name lies in the current folder.
        QString name = dialog.selectedFiles().front();
        if (!QFileInfo(name).fileName().contains(QLatin1Char('.')) &&
            !dialog.defaultSuffix().isEmpty())
            name += QLatin1Char('.') + dialog.defaultSuffix();
        if (std::optional<std::string> gbk = usableFileName(name))
            return gbk;
    }
    return std::nullopt;
}

std::optional<std::string> QtUi::inputText(const std::string& caption, const std::string& prompt,
                                           const std::string& initial)
{
    bool ok = false;
    QString text = QInputDialog::getText(owner(), toQString(caption), toQString(prompt),
                                         QLineEdit::Normal, toQString(initial), &ok);
    if (!ok)
        return std::nullopt;
    return fromQString(text);
}

std::optional<uint32_t> QtUi::chooseColor(uint32_t initial)
{
    QColor start(int(initial & 0xFF), int((initial >> 8) & 0xFF), int((initial >> 16) & 0xFF));
    QColor c = QColorDialog::getColor(start, owner());
    if (!c.isValid())
        return std::nullopt;
    return uint32_t(c.red()) | (uint32_t(c.green()) << 8) | (uint32_t(c.blue()) << 16);
}

} // namespace platform
