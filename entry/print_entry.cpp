#include "entry/print_entry.h"

#include "engine/core/errors.h"
#include "engine/core/string_table.h"
#include "engine/model/report.h"
#include "entry/row_numbering.h"
#include "platform/client_dataset.h"
#include "platform/gbk_codec.h"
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

// Keeps the error boxes of the template reader while it reads: a template that does not
// load ends the call with one error that names the file, instead of a box without it
// followed by an empty voucher. Every other question goes to the user as usual.
class TemplateLoadErrors : public platform::Ui {
public:
    TemplateLoadErrors() : user_(platform::ui())
    {
        platform::Services services = platform::installedServices();
        installed_ = services.ui;
        services.ui = this;
        platform::installServices(services);
    }
    ~TemplateLoadErrors() override
    {
        platform::Services services = platform::installedServices();
        services.ui = installed_;
        platform::installServices(services);
    }
    TemplateLoadErrors(const TemplateLoadErrors&) = delete;
    TemplateLoadErrors& operator=(const TemplateLoadErrors&) = delete;

    const std::string& errors() const { return errors_; }

    platform::MessageResult messageBox(const std::string& text, const std::string& caption,
                                       platform::MessageIcon icon,
                                       platform::MessageButtons buttons) override
    {
        if (icon != platform::MessageIcon::Error)
            return user_.messageBox(text, caption, icon, buttons);
        errors_ += (errors_.empty() ? "" : "\n") + text;
        return platform::MessageResult::Ok;
    }
    std::optional<std::string> openFileName(const platform::FileDialogRequest& request) override
    {
        return user_.openFileName(request);
    }
    std::optional<std::string> saveFileName(const platform::FileDialogRequest& request) override
    {
        return user_.saveFileName(request);
    }
    std::optional<std::string> inputText(const std::string& caption, const std::string& prompt,
                                         const std::string& initial) override
    {
        return user_.inputText(caption, prompt, initial);
    }
    std::optional<uint32_t> chooseColor(uint32_t initial) override
    {
        return user_.chooseColor(initial);
    }

private:
    platform::Ui& user_;                // who answers while the reader reads
    platform::Ui* installed_ = nullptr; // what was installed, put back afterwards
    std::string errors_;
};

// Loads the template into the report: false when the file does not exist. A file that
// exists but does not read as a template (an empty file reads as no page at all) is an
// error naming it.
bool loadTemplate(nq::TnqReport& report, const std::string& path)
{
    TemplateLoadErrors load;
    if (!report.LoadFromFile(path))
        return false;
    std::string errors = load.errors();
    if (errors.empty() && report.Pages.Count() == 0)
        errors = nq::text(nq::TextId::UnsupportedTemplate);
    if (!errors.empty())
        throw nq::Error(errors + "\n" + platform::utf8ToGbk(path));
    return true;
}

} // namespace

std::string noDocumentText(const std::string& docNo)
{
    return platform::utf8ToGbk("调拨单 ") + docNo + platform::utf8ToGbk(" 不存在或没有明细!");
}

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

std::unique_ptr<Tfm_VelmoMvPrint> fetchDocument(const std::string& docNo,
                                                const std::string& serverComputer)
{
    auto form = std::make_unique<Tfm_VelmoMvPrint>();
    reconnect(*form->DCOMConnection1, serverComputer);
    reconnect(*form->DCOMConnection3, serverComputer);
    std::vector<nq::Variant> args{nq::Variant(docNo)};
    form->DCOMConnection1->callMethod("TranPara2", args);
    form->cds_ChgBody->open();
    form->cds_ChgBody->first();
    if (!form->cds_ChgBody->eof())
        numberRows(*form->cds_ChgBody);
    form->cds_ChgBody_x->open();
    form->cds_ChgHeader->open();
    return form;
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
    // A number that names no document, or a document without rows, has nothing to print:
    // an empty voucher would pass for a printed document.
    if (form.cds_ChgBody->eof()) {
        platform::ui().messageBox(noDocumentText(state.DocNo), nq::text(nq::TextId::WarningCaption),
                                  platform::MessageIcon::Warning, platform::MessageButtons::Ok);
        return false;
    }
    numberRows(*form.cds_ChgBody);

    form.TemplateDir = templateDir.empty() ? hostExecutableDir() : templateDir;
    const std::string templatePath = form.TemplateDir + kTemplateFileName;
    if (!loadTemplate(*form.nqReport1, templatePath)) {
        // The file it looked for, so that whoever installs the module can put it there.
        platform::ui().messageBox(nq::text(nq::TextId::ReportCallFailed) + "\n" +
                                      platform::utf8ToGbk(templatePath),
                                  nq::text(nq::TextId::WarningCaption), platform::MessageIcon::None,
                                  platform::MessageButtons::Ok);
        return false;
    }
    present(*form.nqReport1);
    return true;
}

} // namespace entry
