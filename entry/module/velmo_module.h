#pragma once
// The print module's exports, with C linkage, for hosts that load libVelmoMvPRT.so.
//
// Nothing raised inside the module crosses these functions. PrintVelmoMv shows an error
// in a message box captioned "错误" owned by the host's window and returns; the warning
// "报表调用失败!" tells that the template is missing. ExportVelmoMv shows no window at
// all: it writes its messages to standard error and says in its result how it ended.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Prints one transfer document: builds it and shows the preview, returning when the
// preview is closed. `appHandle` is the native window id of the host's main window (0
// for none); it owns the module's windows and message boxes. `docNo` (GBK) is the
// document number; `serverComputer` names the computer of the application servers, ""
// for this one. The host's application object must exist.
void PrintVelmoMv(uintptr_t appHandle, const char* docNo, const char* serverComputer);

enum VelmoExportResult {
    VelmoExportWritten = 0, // the file holds the document's pages
    VelmoExportNothing = 1, // no such document, the template is missing, or no page was built
    VelmoExportFailed = 2,  // an error ended the call; the message went to standard error
};

// Runs the same steps as PrintVelmoMv but writes the built pages to `outPath` instead of
// showing them: a prepared report when the name ends in ".nqp", a spreadsheet, web page,
// text or page images for ".xlsx", ".html", ".csv", ".txt", ".png" or ".svg", else a PDF
// file. Needs the host's application object but no display (the offscreen platform
// serves). Result 1
// also when the number selects no document; 2 for an empty `outPath`, a template that
// does not load or a file that cannot be written, and then no file is written.
int ExportVelmoMv(const char* docNo, const char* serverComputer, const char* outPath);

// Shows the print form (fm_VelmoMvPrint) with the document's rows fetched, so that they
// can be looked at; returns when it is closed. Its "Button1" calls PrintVelmoMv for this
// computer and an empty document number. PrintVelmoMv itself never shows the form.
void ShowVelmoMvForm(uintptr_t appHandle, const char* docNo, const char* serverComputer);

typedef void (*PrintVelmoMvFunction)(uintptr_t, const char*, const char*);
typedef int (*ExportVelmoMvFunction)(const char*, const char*, const char*);
typedef void (*ShowVelmoMvFormFunction)(uintptr_t, const char*, const char*);

#ifdef __cplusplus
}
#endif
