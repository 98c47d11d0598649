/*
 * Opens the library with dlopen and resolves three entry points by name. Print and export are
 * required, since loaded() checks only those two, while the form entry is optional. Every call
 * converts its UTF-8 texts to GBK first. The converted strings are temporaries that live until the
 * end of the full call, so the pointers the module receives stay valid while it runs.
 */
#include "tools/velmo_host/print_module.h"

#include "platform/gbk_codec.h"

#include <dlfcn.h>
#include <filesystem>
#include <system_error>

namespace velmohost {

PrintModule::PrintModule(const std::string& path)
{
    // RTLD_NOW resolves all of the library's symbols at load, so a missing dependency fails here
    // rather than at the first call.
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = ::dlerror();
        // dlerror() may return null, and then a plain message naming the path is used.
        error_ = why ? why : "cannot load " + path;
        return;
    }
    print_ = reinterpret_cast<PrintVelmoMvFunction>(::dlsym(handle_, "PrintVelmoMv"));
    export_ = reinterpret_cast<ExportVelmoMvFunction>(::dlsym(handle_, "ExportVelmoMv"));
    showForm_ = reinterpret_cast<ShowVelmoMvFormFunction>(::dlsym(handle_, "ShowVelmoMvForm"));
    // A missing ShowVelmoMvForm does not fail the load.
    if (!loaded())
        error_ = path + " does not export PrintVelmoMv and ExportVelmoMv";
}

PrintModule::~PrintModule()
{
    if (handle_)
        ::dlclose(handle_);
}

void PrintModule::print(uintptr_t window, const std::string& docNo, const std::string& server) const
{
    print_(window, platform::utf8ToGbk(docNo).c_str(), platform::utf8ToGbk(server).c_str());
}

int PrintModule::exportTo(const std::string& docNo, const std::string& server,
                          const std::string& path) const
{
    return export_(platform::utf8ToGbk(docNo).c_str(), platform::utf8ToGbk(server).c_str(),
                   path.c_str());
}

bool PrintModule::showForm(const std::string& docNo, const std::string& server) const
{
    if (!showForm_)
        return false;
    // Passes 0 as the window, where print() passes the host's.
    showForm_(0, platform::utf8ToGbk(docNo).c_str(), platform::utf8ToGbk(server).c_str());
    return true;
}

std::string defaultModulePath()
{
    std::error_code error;
    // If the link cannot be read, exe stays empty and the result is the bare file name, which
    // dlopen then looks up in its own search paths.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return (exe.parent_path() / "libVelmoMvPRT.so").string();
}

} // namespace velmohost
