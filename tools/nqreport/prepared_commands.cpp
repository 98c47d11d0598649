/*
 * Turns prepared pages into JSON for `prepared dump`. runPrepared reads the .nqp bytes and loads
 * its pages, then hands them to dumpPreparedPages. That builds one object per page through
 * pageJson and one per drawn object through objectJson. Damage is collected rather than thrown: a
 * load error and each page's read error go into "Error" fields, the JSON is still printed, and the
 * status becomes 1. Every engine string passes through toTerminal before it enters the JSON.
 */
#include "tools/nqreport/prepared_commands.h"

#include "engine/core/binary_stream.h"
#include "engine/core/errors.h"
#include "engine/model/enums.h"
#include "engine/model/memo_view.h"
#include "engine/model/picture_view.h"
#include "engine/model/report.h"
#include "engine/model/rich_view.h"
#include "engine/prepared/emf_pages.h"
#include "engine/prepared/page_objects.h"
#include "engine/prepared/prepared_report.h"
#include "tools/nqreport/cli_text.h"

#include <iostream>

namespace nqreport {
namespace {

std::string typeName(const nq::TnqView& view)
{
    // The five object types listed get fixed class names. Any other type falls back to the view's
    // own ClassName.
    switch (view.ObjectType) {
    case nq::otMemo:
        return "TnqMemoView";
    case nq::otPicture:
        return "TnqPictureView";
    case nq::otBand:
        return "TnqBandView";
    case nq::otSubReport:
        return "TnqSubReportView";
    case nq::otLine:
        return "TnqLineView";
    default:
        return toTerminal(view.ClassName);
    }
}

const char* graphicKindName(nq::GraphicKind kind)
{
    // There is no default case, so a new enumerator is not silently missed. None and any value
    // outside the enum both end at "None".
    switch (kind) {
    case nq::GraphicKind::Bitmap:
        return "Bitmap";
    case nq::GraphicKind::Metafile:
        return "Metafile";
    case nq::GraphicKind::Icon:
        return "Icon";
    case nq::GraphicKind::None:
        break;
    }
    return "None";
}

Json textLines(const nq::StringList& lines)
{
    Json result = Json::array();
    for (const std::string& line : lines)
        result.push(toTerminal(line));
    return result;
}

Json rectJson(const nq::TnqRect& r)
{
    // Keys stay in the order set here, Left, Top, Right, Bottom, because Json objects keep
    // insertion order.
    Json result = Json::object();
    result.set("Left", r.Left);
    result.set("Top", r.Top);
    result.set("Right", r.Right);
    result.set("Bottom", r.Bottom);
    return result;
}

// A printing record keeps the printed text where the design record keeps the Memo.
Json objectJson(const nq::TnqView& view)
{
    Json result = Json::object();
    result.set("Type", typeName(view));
    result.set("Name", toTerminal(view.Name));
    result.set("Left", view.Left);
    result.set("Top", view.Top);
    result.set("Width", view.Width);
    result.set("Height", view.Height);
    // Flags and the other enum fields are written as plain integers, and FrameWidth as a double.
    result.set("Flags", int(view.Flags));
    Json frame = Json::object();
    frame.set("FrameTyp", int(view.FrameTyp));
    frame.set("FrameWidth", double(view.FrameWidth));
    frame.set("FrameColor", view.FrameColor);
    frame.set("FrameStyle", int(view.FrameStyle));
    frame.set("FillColor", view.FillColor);
    result.set("Frame", std::move(frame));
    // Each type-specific block is tested on its own with dynamic_cast. A view that matches none
    // gets only the common fields, the frame and its text.
    if (const auto* memo = dynamic_cast<const nq::TnqMemoView*>(&view)) {
        Json font = Json::object();
        font.set("Name", toTerminal(memo->Font.Name));
        font.set("Size", memo->Font.Size);
        font.set("Style", int(memo->Font.Style));
        font.set("Color", memo->Font.Color);
        font.set("Charset", int(memo->Font.Charset));
        result.set("Font", std::move(font));
        result.set("Alignment", memo->Alignment);
        result.set("LineSpacing", memo->LineSpacing);
        result.set("CharSpacing", memo->CharSpacing);
    }
    if (const auto* picture = dynamic_cast<const nq::TnqPictureView*>(&view)) {
        Json graphic = Json::object();
        graphic.set("Kind", graphicKindName(picture->Picture.Kind));
        // Only the picture's kind and byte count are written, not its data.
        graphic.set("Bytes", int64_t(picture->Picture.Data.size()));
        result.set("Picture", std::move(graphic));
    }
    if (const auto* rich = dynamic_cast<const nq::TnqRichView*>(&view))
        result.set("RichText", toTerminal(rich->RichEdit.plainText()));
    // Every object gets this field, one string per line of its Memo.
    result.set("ExpandedText", textLines(view.Memo));
    return result;
}

// A page whose records are damaged shows the objects before the damage and the error.
Json pageJson(const nq::TnqPreparedPage& page, bool& damaged)
{
    Json result = Json::object();
    result.set("PaperCode", int(page.PaperCode));
    result.set("PaperWidth", page.PaperWidth);
    result.set("PaperHeight", page.PaperHeight);
    result.set("Orientation", int(page.Orientation));
    result.set("PaperBin", page.PaperBin);
    result.set("MarginsUsed", int(page.MarginsUsed));
    result.set("Margins", rectJson(page.Margins));
    Json objects = Json::array();
    std::string error;
    try {
        // Records are read one at a time. An nq::Error stops at the damaged one, and the objects
        // already pushed stay in "Objects".
        nq::PageObjectReader reader(page.ObjectStream.data());
        while (!reader.atEnd())
            objects.push(objectJson(*reader.next()));
    } catch (const nq::Error& e) {
        error = e.what();
    }
    result.set("Objects", std::move(objects));
    if (!error.empty()) {
        result.set("Error", toTerminal(error));
        // damaged is only ever set to true, never cleared, so across pages it ends true if any
        // page failed.
        damaged = true;
    }
    return result;
}

void printUsage()
{
    std::cerr << "usage: nqreport prepared dump FILE.nqp\n";
}

} // namespace

Json dumpPreparedPages(const nq::TnqEMFPages& pages, const std::string& printerName, bool* damaged)
{
    bool anyDamaged = false;
    Json result = Json::object();
    result.set("PrinterName", toTerminal(printerName));
    Json list = Json::array();
    // Every page is dumped, including those after a damaged one.
    for (int i = 0; i < pages.Count(); ++i)
        list.push(pageJson(pages[i], anyDamaged));
    result.set("Pages", std::move(list));
    // damaged may be null. Damage is then visible only through each page's "Error" field.
    if (damaged)
        *damaged = anyDamaged;
    return result;
}

// A damaged file still shows what could be read, with the errors; the status is then 1.
int runPrepared(const Arguments& args)
{
    // Exactly two arguments are accepted, "dump" and the file. Anything else prints usage and
    // returns status 2.
    if (args.size() != 2 || args[0] != "dump") {
        printUsage();
        return 2;
    }
    // readFile is outside the try below, so a failure to read the file is not turned into a
    // partial dump.
    const std::string bytes = readFile(args[1]);
    // Rich objects are registered before the stream is read.
    nq::registerRichObject();
    nq::TnqReport report;
    nq::TnqEMFPages& pages = nq::preparedPages(report);
    std::string error;
    try {
        nq::ByteReader stream(bytes);
        // A load error keeps whatever pages were loaded before it, and they are dumped alongside
        // the top-level "Error".
        pages.LoadFromStream(stream);
    } catch (const nq::Error& e) {
        error = e.what();
    }
    bool pageDamaged = false;
    Json dump = dumpPreparedPages(pages, report.PrinterName, &pageDamaged);
    if (!error.empty())
        dump.set("Error", toTerminal(error));
    // The JSON is printed whole before any error message.
    std::cout << dump.dump();
    if (!error.empty())
        printError(fileError(args[1], error).what());
    else if (pageDamaged)
        printError(fileError(args[1], "damaged objects in a page; see its \"Error\"").what());
    // 0 only when the file loaded without error and every page's records read through.
    return error.empty() && !pageDamaged ? 0 : 1;
}

} // namespace nqreport
