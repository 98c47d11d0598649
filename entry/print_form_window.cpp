/*
 * Shows a fetched print form in a Qt main window that owns the form, so the rows a document
 * fetched can be looked at. The grid models are filled once, in the constructor, from the rows the
 * datasets hold at that moment; later changes to the datasets do not reach the grids. "Button1"
 * only forwards to the callback its creator supplied. The toolbar's exit action closes the window,
 * and since the window deletes itself on close, its unique_ptr then frees the form and the form's
 * connections with it.
 */
#include "entry/print_form_window.h"

#include "engine/core/string_table.h"
#include "entry/print_form.h"
#include "platform/client_dataset.h"
#include "platform/qt/qt_text.h"

#include <QAction>
#include <QCloseEvent>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace entry {
namespace {

QString qtext(nq::TextId id)
{
    return platform::toQString(nq::text(id));
}

// The rows a dataset holds now, as a grid shows them; an inactive one shows nothing.
QStandardItemModel* rowsOf(platform::DbDataSet* dataset, QObject* parent)
{
    // Parented to the grid, so the model is freed with it; a null or inactive dataset yields a
    // model with no columns.
    auto* model = new QStandardItemModel(parent);
    if (!dataset || !dataset->active())
        return model;
    QStringList headers;
    // Headers follow the dataset's field order, and each row below adds one item per field in that
    // order, so every value stands under its own header.
    for (int f = 0; f < dataset->fieldCount(); ++f)
        headers << platform::toQString(dataset->field(f).name);
    model->setHorizontalHeaderLabels(headers);
    for (dataset->first(); !dataset->eof(); dataset->next()) {
        QList<QStandardItem*> row;
        for (int f = 0; f < dataset->fieldCount(); ++f)
            row << new QStandardItem(platform::toQString(dataset->text(f)));
        model->appendRow(row);
    }
    // The walk leaves the cursor at the end; rewinding puts it back on the first row for whoever
    // reads the dataset next.
    dataset->first();
    return model;
}

} // namespace

PrintFormWindow::PrintFormWindow(std::unique_ptr<Tfm_VelmoMvPrint> form,
                                 std::function<void()> button1Click, QWidget* parent)
    : QMainWindow(parent), form_(std::move(form)), button1Click_(std::move(button1Click))
{
    setObjectName(QStringLiteral("fm_VelmoMvPrint"));
    setWindowTitle(QStringLiteral("fm_VelmoMvPrint"));
    setAttribute(Qt::WA_DeleteOnClose); // FormClose: a closed print form frees itself

    // The main menu: none of its entries has a handler.
    QMenu* file = menuBar()->addMenu(qtext(nq::TextId::PrintFormMenuFile));
    file->addAction(qtext(nq::TextId::PrintFormMenuPageSetup));
    file->addAction(qtext(nq::TextId::PrintFormMenuPreview));
    file->addAction(qtext(nq::TextId::PrintFormMenuPrint));
    file->addSeparator();
    file->addAction(qtext(nq::TextId::PrintFormMenuExit));
    menuBar()->addAction(qtext(nq::TextId::PrintFormMenuAuthor));
    menuBar()->addAction(qtext(nq::TextId::PrintFormMenuHelp));

    QToolBar* tools = addToolBar(QStringLiteral("ToolBar1"));
    tools->setObjectName(QStringLiteral("ToolBar1"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const nq::TextId captions[] = {nq::TextId::PrintFormToolPrintSetup,
                                   nq::TextId::PrintFormMenuPreview, nq::TextId::PrintFormMenuPrint,
                                   nq::TextId::PrintFormMenuAuthor};
    // The post-increment names the four actions ToolButton1 to ToolButton4, so the separator and
    // exit continue as 5 and 6; only exit gets a handler.
    int number = 1;
    for (nq::TextId caption : captions)
        tools->addAction(qtext(caption))
            ->setObjectName(QStringLiteral("ToolButton%1").arg(number++));
    tools->addSeparator()->setObjectName(QStringLiteral("ToolButton5"));
    QAction* exit = tools->addAction(qtext(nq::TextId::PrintFormMenuExit));
    exit->setObjectName(QStringLiteral("ToolButton6"));
    connect(exit, &QAction::triggered, this, [this] { ToolButton6Click(); });

    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    auto* button1 = new QPushButton(QStringLiteral("Button1"), body);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    layout->addWidget(button1);
    // The third entry is null, so DBGrid3 gets an empty model. Each grid has stretch factor 1 and
    // the button a fixed size, so the grids share the height equally.
    platform::DbDataSet* shown[3] = {form_->cds_ChgBody_x, form_->cds_ChgHeader, nullptr};
    for (int i = 0; i < 3; ++i) {
        grids_[i] = new QTableView(body);
        grids_[i]->setObjectName(QStringLiteral("DBGrid%1").arg(i + 1));
        grids_[i]->setModel(rowsOf(shown[i], grids_[i]));
        grids_[i]->setEditTriggers(QAbstractItemView::NoEditTriggers);
        layout->addWidget(grids_[i], 1);
    }
    setCentralWidget(body);
    // Maximised; the size too, for a display without a window manager to do it.
    if (const QScreen* shown = screen())
        resize(shown->availableGeometry().size());
    setWindowState(Qt::WindowMaximized);
}

PrintFormWindow::~PrintFormWindow() = default;

QTableView* PrintFormWindow::Grid(int index) const
{
    // Any index outside 0 to 2 gives null instead of reading past the array.
    return index >= 0 && index < 3 ? grids_[index] : nullptr;
}

void PrintFormWindow::Button1Click()
{
    // An empty callback is skipped; calling an empty std::function would throw
    // std::bad_function_call.
    if (button1Click_)
        button1Click_();
}

void PrintFormWindow::ToolButton6Click()
{
    close();
}

void PrintFormWindow::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    FormShow();
}

void PrintFormWindow::closeEvent(QCloseEvent* event)
{
    // Accepted unconditionally, so closing is never refused and the window is then deleted.
    event->accept();
}

} // namespace entry
