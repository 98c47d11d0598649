#pragma once
// Drawn pages as files for batch programs: a PDF document of pages of any size, and
// PNG images of off-screen canvases. Paths are UTF-8, as the command line gives them.

#include <memory>
#include <string>

namespace platform {

class Canvas;
class QtCanvas;

// The application object fonts and images need, created once for a program without
// windows, with the shipped font configuration; without a display it draws off-screen.
// Qt's Chinese translation is installed into it, or into the application found.
void ensureGuiApplication();

class PdfFile {
public:
    // Throws nq::Error when the file cannot be written.
    explicit PdfFile(const std::string& path, int dpi = 300);
    ~PdfFile();
    PdfFile(const PdfFile&) = delete;
    PdfFile& operator=(const PdfFile&) = delete;

    // Starts the next page with that sheet size; its canvas covers the whole sheet.
    Canvas& beginPage(double widthMm, double heightMm);
    int dpi() const;
    // Ends the document; also done when destroyed.
    void finish();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Throws nq::Error when the image cannot be written.
void savePng(const QtCanvas& canvas, const std::string& path);

} // namespace platform
