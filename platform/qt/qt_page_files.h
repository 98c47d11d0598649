#pragma once
// Drawn pages as files: a PDF document of pages of any size, and PNG images of
// off-screen canvases, each written into a staged file.

#include <memory>
#include <string>

class QImage;

namespace platform {

class Canvas;
class QtCanvas;
class StagedFile;

// The application object fonts and images need, created once for a program without
// windows, with the shipped font configuration; without a display it draws off-screen.
// Qt's Chinese translation is installed into it, or into the application found.
void ensureGuiApplication();

// A PDF document of pages of any size, written into a staged file (the owner commits
// it once finished).
class PdfFile {
public:
    PdfFile(StagedFile& file, const std::string& title, int dpi);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Starts the next page with that sheet size; its canvas covers the whole sheet at
    // the document's resolution.
    Canvas& beginPage(double widthMm, double heightMm);
    int dpi() const;
    // Ends the document and flushes it into the file; throws nq::Error naming the file
    // when the writing failed (a full disk).
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The image of an off-screen canvas as a PNG into a staged file; throws nq::Error when
// it cannot be written.
void savePng(const QtCanvas& canvas, StagedFile& file);
void savePng(const QImage& image, StagedFile& file);

} // namespace platform
