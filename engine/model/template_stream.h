#pragma once
// The template stream beyond what TnqReport's own load and save offer: writing with an
// explicit printer name (for lossless conversion of template files) and the report's
// stored form inside its owner's resource.

#include <string>

namespace nq {

class ByteReader;
class ByteWriter;
class TnqReport;

inline constexpr uint8_t kTemplateVersion = 24;

// The printer name a template saved now stores: the printer selected in the printer model.
std::string selectedPrinterName();

// Writes the whole template; `printerName` goes into the header (the virtual printer's
// name is stored as the one byte 0x01).
void writeTemplate(TnqReport& report, ByteWriter& stream, const std::string& printerName);

// Reads a template keeping every stored value, without asking the printer model for the
// pages' paper: for tools that convert template files, not for printing.
void loadTemplateAsStored(TnqReport& report, ByteReader& stream);

// The "ReportForm" resource property: the version, then the template only when the
// report keeps it in its form.
void writeReportForm(TnqReport& report, ByteWriter& stream);
void readReportForm(TnqReport& report, ByteReader& stream);

} // namespace nq
