#pragma once
// The picture object: a bitmap, a metafile or an icon, or nothing.

#include "engine/model/view.h"
#include "platform/geometry.h"

#include <optional>

namespace nq {

enum class GraphicKind : uint8_t { None = 0, Bitmap = 1, Metafile = 2, Icon = 3 };

// A graphic as the platform's file image of its kind (bitmap file, metafile, icon file).
struct TnqPicture {
    GraphicKind Kind = GraphicKind::None;
    std::string Data;

    bool empty() const { return Kind == GraphicKind::None; }
    void clear() { *this = TnqPicture{}; }
    friend bool operator==(const TnqPicture&, const TnqPicture&) = default;
};

// Reads a picture file, choosing the kind by the extension (.bmp, .jpg/.jpeg/.png as
// bitmaps, .emf/.wmf, .ico).
// `path` is GBK. Throws nq::Error for another extension or a file that cannot be read.
TnqPicture loadPictureFile(const std::string& path);

class TnqPictureView : public TnqView {
public:
    TnqPictureView();

    TnqPicture Picture;
    uint8_t BlobType = btBMP;

    void SetProperty(std::string_view name, const Variant& value) override;
    Variant GetProperty(std::string_view name) override;
    Variant CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                       const Variant& p3) override;
    void RegisterProperties() override;

    void LoadFromBlob(const std::optional<std::string>& fieldContent) override;
    void Draw(platform::Canvas& canvas) override;
    void LoadFromStream(ByteReader& stream) override;
    void SaveToStream(ByteWriter& stream) override;

    // Where the graphic goes, in device units, after ScaleForDrawing: the object's
    // rectangle, fitted by Stretched, KeepAspect and Center to the picture's size
    // (the whole rectangle when the size is unknown).
    platform::Rect pictureTarget(const std::optional<platform::Size>& pictureSize) const;
};

} // namespace nq
