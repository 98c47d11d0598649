#pragma once
// nqreport export: a prepared report into a spreadsheet, a web page, text or page
// images, the format chosen by the file's extension; and the options of the export
// formats, which nqreport build takes too.

#include "engine/output/export/export_registry.h"
#include "tools/nqreport/commands.h"

#include <string>

namespace nqreport {

// "[--dpi N] [--encoding utf-8|gbk] [--sheet-per-page] [--table]"
extern const char* const kExportOptionsUsage;

// Takes the export option at args[i] (and its value, advancing i); false when args[i]
// is none. Throws commandError on a bad value.
bool takeExportOption(const Arguments& args, size_t& i, nq::ExportOptions& options);

// Registers every export format once; refuses, before anything is built, a file whose
// extension no format writes and one that could not be written.
void checkExportFile(const std::string& path);

int runExport(const Arguments& args);

} // namespace nqreport
