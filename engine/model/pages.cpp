/*
 * Owns the report's pages, in order, as unique pointers. Every indexed access goes through
 * checkedIndex, which throws nq::Error for an index outside the list. Delete frees a page, Take
 * hands a page out together with its ownership, and Append takes a page in.
 */
#include "engine/model/pages.h"

#include "engine/core/errors.h"

#include <string>

namespace nq {

size_t TnqPages::checkedIndex(int index) const
{
    // Negative indexes fail here as well, since they are tested before the unsigned comparison.
    if (index < 0 || size_t(index) >= pages_.size())
        throw Error("List index out of bounds (" + std::to_string(index) + ")");
    return size_t(index);
}

TnqPage& TnqPages::operator[](int index) const
{
    return *pages_[checkedIndex(index)];
}

void TnqPages::Clear()
{
    pages_.clear();
}

TnqPage& TnqPages::Add()
{
    pages_.push_back(std::make_unique<TnqPage>());
    return *pages_.back();
}

void TnqPages::Delete(int index)
{
    pages_.erase(pages_.begin() + ptrdiff_t(checkedIndex(index)));
}

TnqPage& TnqPages::Append(std::unique_ptr<TnqPage> page)
{
    pages_.push_back(std::move(page));
    return *pages_.back();
}

std::unique_ptr<TnqPage> TnqPages::Take(int index)
{
    const size_t at = checkedIndex(index);
    // The moved-from slot is erased at once, so no null pointer stays in the list.
    std::unique_ptr<TnqPage> page = std::move(pages_[at]);
    pages_.erase(pages_.begin() + ptrdiff_t(at));
    return page;
}

void TnqPages::Move(int from, int to)
{
    // Both indexes are checked against the list before removal, so `to` must be a valid index of
    // the current list. With five pages, Move(1,3) leaves four after the erase, and inserting at 3
    // puts the page at index 3.
    const size_t source = checkedIndex(from);
    const size_t target = checkedIndex(to);
    std::unique_ptr<TnqPage> page = std::move(pages_[source]);
    pages_.erase(pages_.begin() + ptrdiff_t(source));
    pages_.insert(pages_.begin() + ptrdiff_t(target), std::move(page));
}

int TnqPages::IndexOf(const TnqPage& page) const
{
    // Matches by identity and answers -1 for a page that is not in this list.
    for (size_t i = 0; i < pages_.size(); ++i) {
        if (pages_[i].get() == &page)
            return int(i);
    }
    return -1;
}

} // namespace nq
