#pragma once
// The canvas over QPainter: off-screen images, widgets inside their paint event,
// printers and PDF files.

#include "platform/canvas.h"

#include <memory>

class QImage;
class QString;
class QPaintDevice;
class QPainter;

namespace platform {

class QtCanvas : public Canvas {
public:
    // Begins painting on the device (an image, a printer, a PDF writer, or a widget
    // inside its paint event) and ends it when destroyed. Throws nq::Error when the
    // device cannot be painted on.
    explicit QtCanvas(QPaintDevice& device);
    // Draws through a painter someone else has begun; its clip becomes the canvas's,
    // and its state is given back when the canvas is destroyed.
    explicit QtCanvas(QPainter& painter);
    ~QtCanvas() override;

    // A canvas on an image of its own, white, with the given resolution.
    static std::unique_ptr<QtCanvas> createOffscreen(Size size, int dpi = 96);
    // The canvas the engine measures text on: a small off-screen image at 96 dpi.
    static std::unique_ptr<QtCanvas> createMeasuring();
    // Fonts are made once per font and resolution and kept for the canvases of the
    // thread that follow; they go when the application ends, or here, before the code
    // that made them is unloaded.
    static void dropFontCache();

    // The image of an off-screen canvas (nullptr for the others).
    const QImage* image() const;
    QPainter& painter();
    // Ends the page of a printer or PDF writer and begins the next; false for other
    // devices or when the device refuses.
    bool newPage();

    DeviceCaps deviceCaps() const override;

    Size textExtent(std::string_view text) override;
    TextMetrics textMetrics() override;
    std::string fontFamilyInUse() override;

    void textOut(int x, int y, std::string_view text,
                 const std::optional<Rect>& clip = std::nullopt) override;
    void line(Point from, Point to) override;
    void rectangle(const Rect& r) override;
    void fillRect(const Rect& r) override;
    bool drawBitmap(const Rect& target, std::string_view encodedImage) override;

protected:
    void changed(Change change) override;

private:
    struct Private;

    void applyEverything();
    void applyFont();
    void applyClip();

    std::unique_ptr<Private> d;
};

} // namespace platform
