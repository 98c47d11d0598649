// Scripts come from template authors: compiling any text ends in instructions or one
// error line, and running them ends (an endless loop is cut off by the idle hook).

#include "engine/core/errors.h"
#include "engine/expr/interpreter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

class Names : public nq::TnqInterpretator {
public:
    void GetValue(const std::string& name, nq::Variant& value) override
    {
        value = nq::Variant(int(name.size()));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Names interpreter;
    interpreter.OnIdle = [] { throw nq::Error("endless"); };
    nq::StringList compiled, errors;
    interpreter.PrepareScript(nq::splitLines(text), compiled, errors);
    try {
        interpreter.DoScript(compiled);
    } catch (const nq::Error&) {
    }
    return 0;
}
