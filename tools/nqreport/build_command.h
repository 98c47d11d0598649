#pragma once
// nqreport build: a template built with data from CSV files or SQLite queries.

#include "engine/output/export/export_registry.h"
#include "tools/nqreport/commands.h"

#include <string>
#include <utility>
#include <vector>

namespace nq {
class TnqBuildProgress;
}
namespace platform {
class Component;
}

namespace nqreport {

struct BuildOptions {
    // A dataset NAME on the report's form, and over it the report dataset nqNAME.
    struct Link {
        std::pair<std::string, std::string> detail; // NAME, FIELD
        std::pair<std::string, std::string> master; // MASTER, FIELD
    };

    std::string templatePath;
    // Templates built after the first, in order, into the same pages (a composite report).
    std::vector<std::string> moreTemplates;
    std::vector<std::pair<std::string, std::string>> data; // NAME, SOURCE
    std::vector<Link> links;
    // --answer CONTROL.PROPERTY=VALUE: what a dialog page's control holds when the
    // dialog closes (GBK); BUTTON.ModalResult=N presses that button.
    struct Answer {
        std::string control, property, value;
    };
    std::vector<Answer> answers;
    std::string preparedFile;
    std::string pdfFile;
    std::string pngDirectory;
    double zoom = 1.0;
    std::vector<std::string> exportFiles; // each in the format its extension names
    nq::ExportOptions exportOptions;
};

struct BuildResult {
    bool completed = false;            // the run was not stopped
    bool interrupted = false;          // Ctrl-C: nothing was written
    int pages = 0;                     // built pages
    std::vector<std::string> messages; // what the run showed the user (GBK)
    std::vector<std::string> warnings; // about the data, found before the run (UTF-8)
};

// Each --data becomes a table on the form and a report dataset "nq" + NAME over it;
// each --link makes that report dataset follow its master table. Texts that GBK cannot
// hold load with "?" in their place; each is named in `warnings` (UTF-8). nqdesigner
// gives its template the same data.
void addData(platform::Component& form, const BuildOptions& options,
             std::vector<std::string>& warnings);

// The options of `nqreport build`; throws nq::Error with the usage on bad ones.
BuildOptions parseBuildOptions(const Arguments& args);

// Builds the template (several one after another, as one report whose pages number on)
// and writes what the options ask for, each file complete or not at
// all. Errors before the run (no template, bad data) throw nq::Error; errors of the run
// come back as messages. Interrupted (Ctrl-C while an InterruptScope lives), it writes
// nothing.
BuildResult buildReport(const BuildOptions& options, nq::TnqBuildProgress* progress);

// The exit status of a build ended by Ctrl-C, as a shell reports a program that SIGINT
// ended (SIGTERM and SIGHUP give 143 and 129 likewise).
inline constexpr int kInterruptedStatus = 130;

int runBuild(const Arguments& args);

} // namespace nqreport
