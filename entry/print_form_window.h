#pragma once
// The print form as a window (fm_VelmoMvPrint): its main menu, toolbar, "Button1" and the
// three data grids over cds_ChgBody_x, cds_ChgHeader and nothing, so that the rows a
// document fetched can be looked at. Only "Button1" (a print call for this computer and
// an empty document number), the toolbar's "退出" and closing do anything; every other
// menu entry and toolbar button does nothing. A print call never shows it.

#include <QMainWindow>
#include <functional>
#include <memory>

class QTableView;

namespace entry {

class Tfm_VelmoMvPrint;

class PrintFormWindow : public QMainWindow {
public:
    // Takes the form: it is freed when the window closes.
    PrintFormWindow(std::unique_ptr<Tfm_VelmoMvPrint> form, std::function<void()> button1Click,
                    QWidget* parent = nullptr);
    ~PrintFormWindow() override;

    Tfm_VelmoMvPrint& Form() const { return *form_; }
    // The three grids in their order on the form.
    QTableView* Grid(int index) const;

    void FormShow() {}
    void Button1Click();
    void ToolButton6Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Tfm_VelmoMvPrint> form_;
    std::function<void()> button1Click_;
    QTableView* grids_[3] = {};
};

} // namespace entry
