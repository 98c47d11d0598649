#pragma once
// The store of a report's built pages. Page formation adds a page and appends the
// printing records of what it prints; the preview, printing and text search read the
// pages back, drawing them at any scale, and the store goes to and comes from the
// prepared-report file (.nqp).

#include "engine/prepared/prepared_page.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Canvas;
struct Point;
struct Rect;
} // namespace platform

namespace nq {

class ByteReader;
class ByteWriter;
class PreparedInput;
class TnqPage;
class TnqReport;

class TnqEMFPages {
public:
    explicit TnqEMFPages(TnqReport* owner);
    TnqEMFPages(const TnqEMFPages&) = delete;
    TnqEMFPages& operator=(const TnqEMFPages&) = delete;
    ~TnqEMFPages();

    TnqReport* const Owner; // not owned; its events answer clicks on objects

    // The canvas of the print job running on these pages, set by that job while it
    // runs: objects drawn on it go to the printer and are drawn without the visibility
    // test. nullptr outside a job.
    platform::Canvas* PrinterCanvas = nullptr;

    int Count() const { return int(pages_.size()); }
    // Throws nq::Error outside the list.
    TnqPreparedPage& Item(int index) const;
    TnqPreparedPage& operator[](int index) const { return Item(index); }

    void Clear();
    void Delete(int index);
    // A new page with the paper, margins and sheet metrics of `source` and no objects
    // yet, before `index`, or last when index is not below Count().
    TnqPreparedPage& Insert(int index, const TnqPage& source);
    // Insert last, then the begin-page events of the active report and of the outer
    // report (when that is another report), with the page number page formation is at.
    TnqPreparedPage& Add(const TnqPage& source);

    // Rebuilds the live page from the page's records. On failure the page is left
    // without live objects and the error goes on.
    void UnpackPage(int index);
    // Rewrites the page's records from its live page (after it was edited).
    void PackPage(int index);

    // Draws the page into `target` (device pixels of `canvas`): the page's sheet is
    // stretched over the rectangle. A page that is not Visible is drawn not at all and
    // loses its live objects instead.
    void Draw(int index, platform::Canvas& canvas, const platform::Rect& target);
    // Hands every object of the page, in stream order, to the report's export filter.
    void ExportPage(int index);
    // Finds the topmost object under `p` (page units) and tells the report: a click
    // through OnObjectClick, a mouse move through OnMouseOverObject (which may change
    // `cursor`). True when a handler was called.
    bool ObjectAt(int index, platform::Point p, bool click, int& cursor);

    // The prepared-report stream; `stream` holds the whole file. Loading replaces every
    // page; a damaged stream throws StreamError and leaves the pages read before it.
    void LoadFromStream(ByteReader& stream);
    void SaveToStream(ByteWriter& stream) const;
    // The same from an open file, read page by page into the pages' own records (no
    // copy of the whole file is held). A read error throws nq::Error naming `fileName`.
    void LoadFromFile(std::FILE* file, const std::string& fileName);
    // The same stream handed to `write` piece by piece, each page's records straight
    // from the store (no copy of the whole file is made).
    void SaveTo(const std::function<void(std::string_view)>& write) const;

private:
    void load(PreparedInput& input);
    void loadPages(PreparedInput& input, int version, uint8_t compression);
    void loadMetafilePages(ByteReader& stream);

    std::vector<std::unique_ptr<TnqPreparedPage>> pages_;
};

} // namespace nq
