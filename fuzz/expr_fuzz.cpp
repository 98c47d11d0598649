// Expressions come from template authors: no text may crash or hang the parser, the
// bracket expansion or the formatting languages.

#include "engine/core/errors.h"
#include "engine/core/locale_data.h"
#include "engine/expr/currency_text.h"
#include "engine/expr/date_format.h"
#include "engine/expr/display_format.h"
#include "engine/expr/edit_mask.h"
#include "engine/expr/number_format.h"
#include "engine/expr/parser.h"
#include "engine/expr/text_expansion.h"
#include "engine/expr/variant_ops.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    nq::TnqParser parser;
    // Every variable resolves to its name's length, so a lookup never stops the parse and the
    // input decides the values.
    parser.OnGetValue = [](const std::string& name, nq::Variant& v) {
        v = nq::Variant(int(name.size()));
    };
    // The function handler evaluates its first two arguments as expressions with the same parser,
    // so nested input text is parsed recursively.
    parser.OnFunction = [&parser](const std::string&, const nq::Variant& p1, const nq::Variant& p2,
                                  const nq::Variant&, nq::Variant& val) {
        val = nq::arithmetic(nq::ArithmeticOp::Add, parser.Calc(p1.string()),
                             parser.Calc(p2.string()));
    };
    // Each stage has its own try, so a refusal in one still lets the others run; only nq::Error is
    // caught, and anything else escapes to the fuzzer as a crash.
    try {
        parser.Calc(text);
    } catch (const nq::Error&) {
    }
    try {
        parser.CalcPostfix(text);
    } catch (const nq::Error&) {
    }
    // The bracket expansion is given a copy, so the later stages still see the input bytes as they
    // came.
    std::string line = text;
    try {
        nq::ExpandBracketsWith(parser.OnGetValue, nq::ObjectFormat{}, line);
    } catch (const nq::Error&) {
    }
    try {
        nq::BracketFormat f = nq::ApplyInlineFormat(text, 0, "");
        (void)nq::FormatDisplayValue(nq::Variant(-1234.5678), f.formatCode, f.pattern);
    } catch (const nq::Error&) {
    }
    // The date, mask and currency calls after this one have no try at all, so any exception they
    // raise, nq::Error included, leaves the harness and is reported.
    try {
        (void)nq::FormatFloat(text, 1234.5678, nq::NumberSeparators{});
    } catch (const nq::Error&) {
    }
    (void)nq::FormatDateTime(text, 36526.75, nq::userLocale());
    (void)nq::FormatMaskText(text, "12345");
    (void)nq::StrToRmb(text);
    return 0;
}
