#pragma once
// The print module as the host sees it: a shared library loaded at start-up, whose two
// exported functions are looked up by name.

#include "entry/module/velmo_module.h"

#include <string>

namespace velmohost {

class PrintModule {
public:
    // Loads the library; on failure `loaded()` is false and `error()` says why.
    explicit PrintModule(const std::string& path);
    ~PrintModule();
    PrintModule(const PrintModule&) = delete;
    PrintModule& operator=(const PrintModule&) = delete;

    bool loaded() const { return print_ && export_; }
    const std::string& error() const { return error_; }

    // Texts in UTF-8; the module receives them in its own code page.
    void print(uintptr_t window, const std::string& docNo, const std::string& server) const;
    int exportTo(const std::string& docNo, const std::string& server,
                 const std::string& path) const;
    // The print form with the document's rows; false when the module has no such export.
    bool showForm(const std::string& docNo, const std::string& server) const;

private:
    void* handle_ = nullptr;
    PrintVelmoMvFunction print_ = nullptr;
    ExportVelmoMvFunction export_ = nullptr;
    ShowVelmoMvFormFunction showForm_ = nullptr;
    std::string error_;
};

// libVelmoMvPRT.so beside the running executable.
std::string defaultModulePath();

} // namespace velmohost
