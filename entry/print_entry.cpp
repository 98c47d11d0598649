#include "entry/print_entry.h"

#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "entry/row_numbering.h"
#include "platform/client_dataset.h"
#include "platform/remote_connection.h"
#include "platform/services.h"
#include "platform/ui.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace entry {
namespace {

void reconnect(platform::RemoteConnection& connection, const std::string& computer)
{
    connection.disconnect();
    connection.setComputerName(computer);
    connection.connect();
}

// Frees the print form however the call ends. A form left behind would keep its server
// connections open until the next call.
class FormScope {
public:
    explicit FormScope(EntryState& state) : state_(state) {}
    ~FormScope() { state_.PrintForm.reset(); }
    FormScope(const FormScope&) = delete;
    FormScope& operator=(const FormScope&) = delete;

private:
    EntryState& state_;
};

} // namespace

EntryState& entryState()
{
    static EntryState state;
    return state;
}

void clearEntryState()
{
    entryState() = EntryState{};
}

std::string hostExecutableDir()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    std::string dir = exe.string();
    return dir.substr(0, dir.rfind('/') + 1);
}

bool printDocument(const std::string& docNo, const std::string& serverComputer,
                   const ReportPresenter& present, const std::string& templateDir)
{
    EntryState& state = entryState();
    state.DocNo = docNo;
    state.ServerComputer = serverComputer;
    FormScope formScope(state);
    state.PrintForm = std::make_unique<Tfm_VelmoMvPrint>();
    Tfm_VelmoMvPrint& form = *state.PrintForm;

    reconnect(*form.DCOMConnection1, state.ServerComputer);
    reconnect(*form.DCOMConnection3, state.ServerComputer);

    std::vector<nq::Variant> args{nq::Variant(state.DocNo)};
    form.DCOMConnection1->callMethod("TranPara2", args);

    form.cds_ChgBody->open();
    form.cds_ChgBody->first();
    numberRows(*form.cds_ChgBody);

    form.TemplateDir = templateDir.empty() ? hostExecutableDir() : templateDir;
    if (!form.nqReport1->LoadFromFile(form.TemplateDir + kTemplateFileName)) {
        platform::ui().messageBox(nq::text(nq::TextId::ReportCallFailed),
                                  nq::text(nq::TextId::WarningCaption), platform::MessageIcon::None,
                                  platform::MessageButtons::Ok);
        return false;
    }
    present(*form.nqReport1);
    return true;
}

} // namespace entry
