/*
 * Checks the variant rules for arithmetic, comparison and negation. It covers the kind of each
 * result as it follows from both operands' kinds, the errors raised and their messages, exact
 * four-place currency, and a three-way compare returning -1, 0 or 1. Cases are checked through
 * describe(), which prints kind and value, so a wrong kind fails just as a wrong number does.
 * kNull is a null value that passes through arithmetic as null, whereas a default-constructed
 * Variant makes each operation fail.
 */
#include "describe.h"
#include "engine/core/date_time.h"
#include "engine/core/errors.h"
#include "engine/expr/variant_ops.h"

#include <gtest/gtest.h>
#include <limits>

using namespace nq;

namespace {

const Variant kNull = Variant::null();
// The date is 1 March 2024, so subtracting one day lands on 29 February of a leap year.
const Variant kDate = Variant::dateTime(encodeDate(2024, 3, 1));

} // namespace

TEST(VariantOps, ResultKindFollowsBothOperandKinds)
{
    // In these rules true counts as -1: 2 + true gives integer 1, true + true gives float -2, and
    // true + 1 gives integer 0. Currency is scaled by 10000, so Currency{15000} is 1.5 and 2 * 1.5
    // gives currency 3. Mod rounds float operands first, half to even: 7.6 becomes 8 and 8 mod 3
    // is 2, while 2.5 becomes 2. The sign of a mod follows the left operand, so -7 mod 3 is -1. An
    // int32 sum or product that overflows widens to float.
    struct Case {
        Variant left;
        ArithmeticOp op;
        Variant right;
        const char* expected;
    } cases[] = {
        {Variant(2), ArithmeticOp::Add, Variant(3), "integer 5"},
        {Variant(2), ArithmeticOp::Add, Variant(0.5), "float 2.5"},
        {Variant(2), ArithmeticOp::Add, Variant("3"), "float 5"},
        {Variant(2), ArithmeticOp::Add, Variant(true), "integer 1"},
        {Variant(2), ArithmeticOp::Multiply, Variant(Currency{15000}), "currency 3"},
        {Variant("a"), ArithmeticOp::Add, Variant("b"), "string ab"},
        {Variant("6"), ArithmeticOp::Subtract, Variant("2"), "float 4"},
        {Variant("1"), ArithmeticOp::Add, Variant(true), "float 0"}, // S,B: as floating
        {Variant(true), ArithmeticOp::Add, Variant(true), "float -2"},
        {Variant(true), ArithmeticOp::Add, Variant(1), "integer 0"},
        {Variant(7), ArithmeticOp::Divide, Variant(2), "float 3.5"},
        {Variant(Currency{100000}), ArithmeticOp::Divide, Variant(4), "currency 2.5"},
        {Variant(10), ArithmeticOp::Divide, Variant(Currency{40000}), "float 2.5"},
        {Variant(Currency{100000}), ArithmeticOp::Divide, Variant(Currency{40000}), "float 2.5"},
        {Variant(7), ArithmeticOp::Mod, Variant(3), "integer 1"},
        {Variant(-7), ArithmeticOp::Mod, Variant(3), "integer -1"},
        {Variant(7.6), ArithmeticOp::Mod, Variant(3), "integer 2"},
        {Variant(2.5), ArithmeticOp::Mod, Variant(2), "integer 0"}, // 2.5 rounds to 2
        {Variant(std::numeric_limits<int32_t>::min()), ArithmeticOp::Mod, Variant(-1), "integer 0"},
        {Variant(2147483647), ArithmeticOp::Add, Variant(1), "float 2147483648"},
        {Variant(65536), ArithmeticOp::Multiply, Variant(65536), "float 4294967296"},
        {kDate, ArithmeticOp::Add, Variant(1), "datetime 2024-3-2"},
        {kDate, ArithmeticOp::Subtract, Variant(1), "datetime 2024-2-29"},
        {kDate, ArithmeticOp::Subtract, Variant::dateTime(encodeDate(2024, 2, 1)), "float 29"},
        {Variant(1), ArithmeticOp::Add, kDate, "datetime 2024-3-2"},
        {kDate, ArithmeticOp::Multiply, Variant(1), "float 45352"},
        {kNull, ArithmeticOp::Add, Variant(1), "null "},
        {Variant(1), ArithmeticOp::Mod, kNull, "null "},
        {kNull, ArithmeticOp::Add, kNull, "null "},
    };
    // Each result is compared by its kind and value; on failure the message shows both operands
    // and the numeric value of the op.
    for (const auto& c : cases) {
        Variant result = arithmetic(c.op, c.left, c.right);
        EXPECT_EQ(describe(result), c.expected)
            << describe(c.left) << " op " << int(c.op) << " " << describe(c.right);
    }
}

TEST(VariantOps, FailsWithTheValueMessages)
{
    // A default-constructed Variant fails as an invalid operation on either side, even next to
    // null. "a" + 3 fails conversion rather than joining as strings. 7.0 mod 0.4 is division by
    // zero because the divisor rounds to 0 first. Currency past the int64 maximum raises overflow.
    struct Case {
        Variant left;
        ArithmeticOp op;
        Variant right;
        const char* message;
    } cases[] = {
        {Variant(), ArithmeticOp::Add, Variant(1), "Invalid variant operation"},
        {Variant(1), ArithmeticOp::Add, Variant(), "Invalid variant operation"},
        {kNull, ArithmeticOp::Add, Variant(), "Invalid variant operation"},
        {Variant("a"), ArithmeticOp::Multiply, Variant(3), "Invalid variant type conversion"},
        {Variant("a"), ArithmeticOp::Add, Variant(3), "Invalid variant type conversion"},
        {Variant(7), ArithmeticOp::Mod, Variant(0), "Division by zero"},
        {Variant(7.0), ArithmeticOp::Mod, Variant(0.4), "Division by zero"},
        {Variant(Currency{std::numeric_limits<int64_t>::max()}), ArithmeticOp::Add,
         Variant(Currency{1}), "Arithmetic overflow"},
    };
    for (const auto& c : cases) {
        try {
            arithmetic(c.op, c.left, c.right);
            // Reaching this line means arithmetic returned instead of throwing; the catch compares
            // the exact message text.
            ADD_FAILURE() << "no error for " << describe(c.left) << " / " << describe(c.right);
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), c.message) << describe(c.left) << " / " << describe(c.right);
        }
    }
}

TEST(VariantOps, CurrencyKeepsFourPlacesExactly)
{
    // Scaled values are ten-thousandths: 1.2345 * 3 is 3.7035, held exactly as 37035.
    Variant price(Currency{12345}); // 1.2345
    EXPECT_EQ(multiply(price, Variant(Currency{30000})).currency().scaled, 37035);
    // 1.2345 * 0.5 = 0.61725 -> halves to even at four places
    EXPECT_EQ(multiply(price, Variant(Currency{5000})).currency().scaled, 6172);
    // 1.2345 - 0.2345 leaves exactly 1.0000, with no floating error.
    EXPECT_EQ(subtract(price, Variant(Currency{2345})).currency().scaled, 10000);
}

TEST(VariantOps, ComparesByTheSameKindRules)
{
    // Null sorts below any number, even -100, and an empty string sorts above null. "True" equals
    // true, and true equals -1. Currency{10000} is 1, so it equals integer 1. The date equals its
    // day number given as a float.
    struct Case {
        Variant left;
        Variant right;
        int expected;
    } cases[] = {
        {Variant(1), Variant(2), -1},
        {Variant(2.0), Variant(2), 0},
        {Variant("10"), Variant(9), 1},    // a string against a number reads as a number
        {Variant("10"), Variant("9"), -1}, // two strings compare by bytes
        {Variant("ab"), Variant("abc"), -1},
        {Variant("a"), Variant("B"), 1},        // case-sensitive
        {Variant("\xB0\xA1"), Variant("z"), 1}, // bytes are unsigned
        {Variant(true), Variant(-1), 0},
        {Variant(false), Variant(true), -1},
        {Variant("True"), Variant(true), 0},
        {kNull, Variant(-100), -1},
        {Variant(""), kNull, 1},
        {kNull, kNull, 0},
        {Variant(Currency{10000}), Variant(1), 0},
        {kDate, Variant(45352.0), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(compare(c.left, c.right), c.expected)
            << describe(c.left) << " ? " << describe(c.right);
    // An unassigned Variant, and a string that cannot be read as a number, both raise VariantError
    // instead of returning an order.
    EXPECT_THROW(compare(Variant(), Variant(0)), VariantError);
    EXPECT_THROW(compare(Variant("x"), Variant(0)), VariantError);
}

TEST(VariantOps, UnaryMinusKeepsOrChangesKindAsDefined)
{
    EXPECT_EQ(describe(negate(Variant(5))), "integer -5");
    // true is -1, so negating it gives integer 1, and false gives 0.
    EXPECT_EQ(describe(negate(Variant(true))), "integer 1");
    EXPECT_EQ(describe(negate(Variant(false))), "integer 0");
    EXPECT_EQ(describe(negate(Variant("2.5"))), "float -2.5");
    EXPECT_EQ(describe(negate(Variant(Currency{25000}))), "currency -2.5");
    // A negated date stays a datetime; only its kind is checked.
    EXPECT_EQ(negate(kDate).kind(), VariantKind::DateTime);
    EXPECT_TRUE(negate(kNull).isNull());
    // The smallest int32 has no positive int32 counterpart, so its negation becomes a float.
    EXPECT_EQ(describe(negate(Variant(std::numeric_limits<int32_t>::min()))), "float 2147483648");
    EXPECT_THROW(negate(Variant()), VariantError);
}
