#include "designer/edit_prepared_page.h"

#include "designer/designer_form.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/page.h"
#include "engine/model/report.h"
#include "engine/output/qt/show_report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QApplication>
#include <QPointer>

namespace nq {
namespace {

// The template's pages are set aside while the built page is edited and put back
// however the edit ends, untouched: they are not read again, so nothing of them is
// settled anew. The designer that was open before (one previewing its template) is the
// active one again.
class TemplateKeeper {
public:
    explicit TemplateKeeper(TnqReport& report) : report_(report), previous_(activeDesigner())
    {
        while (report_.Pages.Count() > 0)
            pages_.push_back(report_.Pages.Take(0));
    }
    ~TemplateKeeper()
    {
        report_.Pages.Clear();
        for (std::unique_ptr<TnqPage>& page : pages_)
            report_.Pages.Append(std::move(page));
        engineState().DocumentMode = DocumentModeKind::Designing;
        if (previous_)
            previous_->Refresh();
    }
    TemplateKeeper(const TemplateKeeper&) = delete;
    TemplateKeeper& operator=(const TemplateKeeper&) = delete;

private:
    TnqReport& report_;
    QPointer<TnqDesignerForm> previous_;
    std::vector<std::unique_ptr<TnqPage>> pages_;
};

} // namespace

void EditPreparedPage(TnqReport& report, int index)
{
    TnqEMFPages& pages = preparedPages(report);
    TnqPreparedPage& prepared = pages.Item(index);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    TemplateKeeper keeper(report);
    try {
        pages.UnpackPage(index);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    report.Pages.Append(std::move(prepared.Unpacked));
    QApplication::restoreOverrideCursor();

    bool modified = false;
    {
        TnqDesignerForm designer(report, DesignerMode::PreparedPage, OwnerWindow());
        designer.setWindowModality(Qt::ApplicationModal);
        designer.setAttribute(Qt::WA_DeleteOnClose, false);
        designer.show();
        // The form has no exec of its own: wait until it is hidden (closed).
        while (designer.isVisible())
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        modified = designer.Document().Modified();
    }
    std::unique_ptr<TnqPage> edited = report.Pages.Take(0);
    if (modified && platform::ui().messageBox(platform::utf8ToGbk("保存变动") + "?",
                                              text(TextId::Ok), platform::MessageIcon::Question,
                                              platform::MessageButtons::YesNo) ==
                        platform::MessageResult::Yes) {
        prepared.Unpacked = std::move(edited);
        pages.PackPage(index);
    }
    // Answered No, the edited objects go: the page is rebuilt from its unchanged records.
}

} // namespace nq
