/*
 * Tests for ScriptValue covering three things: how each kind converts to an optional boolean, that
 * equality tells kinds apart even when they share a payload type, and that copies of an object
 * value share one object. Each conversion case pairs a value with the result expected, and
 * `std::nullopt` means the value has no boolean form.
 */
#include "platform/ScriptValue.h"

#include <gtest/gtest.h>

#include <optional>

using namespace tovan;

namespace {

// A minimal ScriptObject with only a type name, used as the payload of object values.
class Named : public ScriptObject
{
public:
    QString typeName() const override { return QStringLiteral("Named"); }
};

} // namespace

TEST(ScriptValue, ConvertsToBooleanAsAutomationDoes)
{
    struct Case {
        const char *label;
        ScriptValue value;
        std::optional<bool> expected;
    };
    // Text is trimmed and matched case-insensitively against true and false ("  TRUE " gives
    // true), and numeric text converts by its number ("0" gives false). Any other text, missing,
    // null, errors and objects give no result.
    const Case cases[] = {
        {"empty", ScriptValue(), false},
        {"missing", ScriptValue::missing(), std::nullopt},
        {"null", ScriptValue::null(), std::nullopt},
        {"zero int16", ScriptValue::fromInt16(0), false},
        {"negative int32", ScriptValue(-7), true},
        {"small double", ScriptValue(0.25), true},
        {"zero float", ScriptValue::fromFloat(0.0f), false},
        {"currency", ScriptValue::fromCurrency(10000), true},
        {"byte", ScriptValue::fromByte(1), true},
        {"boolean false", ScriptValue(false), false},
        {"text TRUE", ScriptValue(QStringLiteral(" TRUE ")), true},
        {"text false", ScriptValue(QStringLiteral("false")), false},
        {"numeric text", ScriptValue(QStringLiteral("0")), false},
        {"other text", ScriptValue(QStringLiteral("yes")), std::nullopt},
        {"error", ScriptValue::fromError(5), std::nullopt},
        {"object", ScriptValue(std::make_shared<Named>()), std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.value.toBool(), c.expected) << c.label;
}

TEST(ScriptValue, KindsWithTheSamePayloadStayDistinct)
{
    // A date and a double, an error and an integer share their payload type but are different values.
    EXPECT_NE(ScriptValue::fromDate(2.5), ScriptValue(2.5));
    EXPECT_NE(ScriptValue::fromError(3), ScriptValue(3));
    EXPECT_NE(ScriptValue::fromInt16(3), ScriptValue(3));
    EXPECT_NE(ScriptValue(), ScriptValue::missing());
    // The currency payload comes back as the same integer it was built from, -12345, sign
    // included.
    EXPECT_EQ(ScriptValue::fromCurrency(-12345).integerPayload(), -12345);
    EXPECT_EQ(ScriptValue::fromFloat(1.5f).kind(), ScriptValue::Kind::Float);
}

TEST(ScriptValue, CopiesShareTheObject)
{
    auto object = std::make_shared<Named>();
    const ScriptValue original(object);
    const ScriptValue copy = original;
    EXPECT_EQ(copy.object().get(), object.get());
    EXPECT_EQ(copy, original);
    // The three owners are `object`, `original` and `copy`. A count of 3 shows that copying the
    // value shares the pointer rather than cloning the object.
    EXPECT_EQ(object.use_count(), 3);
    // Two distinct objects of the same type compare unequal, so object equality goes by identity.
    EXPECT_NE(original, ScriptValue(std::make_shared<Named>()));
    // A non-object value has no object and returns null.
    EXPECT_EQ(ScriptValue(QStringLiteral("x")).object(), nullptr);
}
