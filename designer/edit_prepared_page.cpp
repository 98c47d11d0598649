#include "designer/edit_prepared_page.h"

#include "designer/designer_form.h"
#include "engine/core/binary_stream.h"
#include "engine/core/engine_state.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "engine/output/qt/show_report.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/prepared_report.h"
#include "platform/gbk_codec.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>

namespace nq {
namespace {

// The template is put back however the edit ends, and the designer that was open
// before (a designer previewing its template) is the active one again.
class TemplateKeeper {
public:
    explicit TemplateKeeper(TnqReport& report) : report_(report), previous_(activeDesigner())
    {
        report_.SaveToStream(stream_);
        report_.Pages.Clear();
    }
    ~TemplateKeeper()
    {
        try {
            ByteReader reader(stream_.data());
            const std::string fileName = report_.FileName;
            report_.LoadFromStream(reader);
            report_.FileName = fileName;
        } catch (...) {
            // Written by this very report a moment ago; nothing sensible is left to do.
        }
        engineState().DocumentMode = DocumentModeKind::Designing;
        if (previous_)
            previous_->Document().Reset();
    }
    TemplateKeeper(const TemplateKeeper&) = delete;
    TemplateKeeper& operator=(const TemplateKeeper&) = delete;

private:
    TnqReport& report_;
    QPointer<TnqDesignerForm> previous_;
    ByteWriter stream_;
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
