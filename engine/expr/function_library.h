#pragma once
// Function libraries: named functions an expression may call. The report's function
// handler offers each call to the registered libraries in registration order; the
// first whose name list holds the name computes it.

#include "engine/core/gbk_text.h"
#include "engine/core/variant.h"

#include <string>
#include <string_view>
#include <vector>

namespace nq {

class TnqFunctionLibrary {
public:
    virtual ~TnqFunctionLibrary() = default;

    // The function names, sorted, compared case-insensitively; a name's index is its
    // function number.
    const StringList& List() const { return list_; }

    // Computes the call when the name is in the list; false (and `Val` untouched)
    // otherwise. The arguments are the call's argument texts.
    bool OnFunction(std::string_view Name, const Variant& p1, const Variant& p2, const Variant& p3,
                    Variant& Val);
    virtual void DoFunction(int FNo, const Variant& p1, const Variant& p2, const Variant& p3,
                            Variant& Val) = 0;

protected:
    void SetNames(StringList names);

private:
    StringList list_;
};

// Registers the standard library and the library of STRTORMB, in that order, with the
// object model's registry of function libraries (done once at engine start).
void registerStandardFunctionLibraries();

// One instance of each registered library, in registration order.
std::vector<TnqFunctionLibrary*> functionLibraries();

// Offers a call to the libraries in order; true when one computed it.
bool callFunctionLibraries(std::string_view Name, const Variant& p1, const Variant& p2,
                           const Variant& p3, Variant& Val);

} // namespace nq
