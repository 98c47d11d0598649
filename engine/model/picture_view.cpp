/*
 * Loads picture files and gives the picture object its script properties. `loadPictureFile`
 * chooses a `GraphicKind` from the file extension and reads the whole file as raw bytes.
 * `SetProperty`, `GetProperty` and `CallMethod` first let `TnqView` handle the name, then handle
 * Center, KeepAspect, BlobType and LoadFromFile themselves. `RegisterProperties` lists the picture
 * entries after the base ones.
 */
#include "engine/model/picture_view.h"

#include "engine/core/errors.h"
#include "engine/model/expression_hooks.h"
#include "platform/gbk_codec.h"

#include <fstream>
#include <iterator>

namespace nq {

TnqPicture loadPictureFile(const std::string& path)
{
    // `rfind` finds the last dot, so "a.b.png" yields ".PNG". A path with no dot gives an empty
    // extension, and that throws below.
    const size_t dot = path.rfind('.');
    const std::string extension =
        dot == std::string::npos ? std::string() : upperCase(path.substr(dot));
    // The kind is decided before the file is opened, so an unknown extension throws without
    // touching the disk.
    TnqPicture picture;
    // JPEG and PNG images are kept as bitmaps: drawing tells the formats apart by their bytes.
    if (extension == ".BMP" || extension == ".JPG" || extension == ".JPEG" || extension == ".PNG")
        picture.Kind = GraphicKind::Bitmap;
    else if (extension == ".EMF" || extension == ".WMF")
        picture.Kind = GraphicKind::Metafile;
    else if (extension == ".ICO")
        picture.Kind = GraphicKind::Icon;
    else
        throw Error("Unknown picture file extension (" + extension + ")");

    // `path` arrives in GBK and is converted to UTF-8 before it is used to open the file.
    std::ifstream file(platform::gbkToUtf8(path), std::ios::binary);
    if (!file)
        throw Error("Cannot open file \"" + path + "\"");
    // `istreambuf_iterator` copies every byte, including whitespace and zeros.
    picture.Data.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // Only `bad()` counts as an error here, because reaching end of file is the normal way this
    // read ends.
    if (file.bad())
        throw Error("Cannot read file \"" + path + "\"");
    return picture;
}

TnqPictureView::TnqPictureView()
{
    NameStem = "Picture";
    ObjectType = otPicture;
    // A new picture starts stretched and keeping its aspect ratio, but not centred.
    Flags = flPictStretched | flPictKeepAspect;
}

void TnqPictureView::SetProperty(std::string_view name, const Variant& value)
{
    // The base class always sees the name first. Names are then compared in upper case, so
    // "center" and "Center" behave alike.
    TnqView::SetProperty(name, value);
    const std::string n = upperCase(name);
    if (n == "CENTER")
        setFlag(flPictCenter, value.toBoolean());
    else if (n == "KEEPASPECT")
        setFlag(flPictKeepAspect, value.toBoolean());
    else if (n == "BLOBTYPE")
        BlobType = uint8_t(value.toInteger());
}

Variant TnqPictureView::GetProperty(std::string_view name)
{
    // For the names below, the base result is replaced; for any other name it is returned
    // unchanged.
    Variant result = TnqView::GetProperty(name);
    const std::string n = upperCase(name);
    if (n == "CENTER")
        result = flagValue(flPictCenter);
    else if (n == "KEEPASPECT")
        result = flagValue(flPictKeepAspect);
    else if (n == "BLOBTYPE")
        result = Variant(int(BlobType));
    return result;
}

Variant TnqPictureView::CallMethod(std::string_view name, const Variant& p1, const Variant& p2,
                                   const Variant& p3)
{
    Variant result = TnqView::CallMethod(name, p1, p2, p3);
    // The first argument is evaluated as an expression, and its text is the path. If loading
    // throws, `Picture` keeps its old value, because the assignment happens only after a
    // successful return.
    if (upperCase(name) == "LOADFROMFILE")
        Picture = loadPictureFile(evaluateExpression(p1.toText()).toText());
    return result;
}

void TnqPictureView::RegisterProperties()
{
    TnqView::RegisterProperties();
    PropertyList.AddProperty("Picture", pkEditor, PropertyEditor::Picture);
    for (const char* flagName : {"Stretched", "Center", "KeepAspect"})
        PropertyList.AddProperty(flagName, pkBoolean);
    PropertyList.AddProperty("DataField", pkEditor, PropertyEditor::DataField);
    // The enum names map, in order, to the values 0 to 3.
    PropertyList.AddEnumProperty("BlobType", "btBMP;btJPG;btICO;btWMF", {0, 1, 2, 3});
}

} // namespace nq
