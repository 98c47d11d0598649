#pragma once
// The report's ordered list of design pages.

#include "engine/model/page.h"

#include <memory>
#include <vector>

namespace nq {

class ByteReader;
class ByteWriter;
class TnqReport;

class TnqPages {
public:
    explicit TnqPages(TnqReport* parent) : Parent(parent) {}
    TnqPages(const TnqPages&) = delete;
    TnqPages& operator=(const TnqPages&) = delete;

    TnqReport* const Parent;

    int Count() const { return int(pages_.size()); }
    // Throws nq::Error outside the list.
    TnqPage& operator[](int index) const;

    void Clear();
    // Appends a page with the default paper of the printer model.
    TnqPage& Add();
    void Delete(int index);
    // Appends a page made elsewhere (a built page opened in the designer), and takes a
    // page out without freeing it.
    TnqPage& Append(std::unique_ptr<TnqPage> page);
    std::unique_ptr<TnqPage> Take(int index);
    // Moves the page at `from` so that it ends up at index `to`.
    void Move(int from, int to);
    int IndexOf(const TnqPage& page) const;

    // Reads one page record into a new last page; the printer model settles its paper
    // unless `asStored`.
    void LoadFromStream(ByteReader& stream, bool asStored = false);
    void SaveToStream(ByteWriter& stream);

    auto begin() const { return pages_.begin(); }
    auto end() const { return pages_.end(); }

private:
    size_t checkedIndex(int index) const;

    std::vector<std::unique_ptr<TnqPage>> pages_;
};

} // namespace nq
