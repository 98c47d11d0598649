#pragma once
// The host's main window: a document number, the server computer and a print button
// that hands both to the print module.

#include <QWidget>

class QLineEdit;

namespace velmohost {

class PrintModule;

class HostWindow : public QWidget {
public:
    explicit HostWindow(const PrintModule& module, QWidget* parent = nullptr);

    void setDocument(const QString& docNo, const QString& server);
    // Calls the module with this window as the owner of its windows; returns when the
    // preview is closed.
    void print();

private:
    const PrintModule& module_;
    QLineEdit* docNo_;
    QLineEdit* server_;
};

} // namespace velmohost
