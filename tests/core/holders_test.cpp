/*
 * Pins down how reference-counted platform values are cast, printed and held. A cast to the wrong
 * kind gives an empty reference, while building an MCFObject from the wrong kind throws. Several
 * tests read retainCount around these steps to show that no reference is leaked or dropped twice.
 * lexical_cast is tested in both directions between the string types and std::string.
 */
#include "core/cf_holders.h"
#include "core/error.h"
#include "core/mcf_object.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using Utilities::CFTypeRef;
using Utilities::MCFObject;

// The name is also the expected kind: the cast test compares it with the type each cast asks for,
// so its spelling matters.
struct Sample {
    const char* name;
    CFTypeRef value;
};

const Sample kSamples[] = {
    {"CFString", platform::MakeString("text")},
    {"CFNumber", platform::MakeInt(3)},
    {"CFBoolean", platform::MakeBool(true)},
    {"CFData", platform::Data::Create(std::string_view("bytes"))},
    {"CFArray", platform::Array::Create()},
    {"CFDictionary", platform::Dictionary::Create()},
};

TEST(DynamicCFCastTest, GivesTheValueOnlyForItsOwnKind)
{
    for (const auto& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::string kind = sample.name;
        // Compared with itself after the casts, not with a fixed number. The temporaries that the
        // casts return must have given back whatever they took.
        const long count = sample.value->retainCount();
        EXPECT_EQ(bool(Utilities::DynamicCFCast<platform::String>(sample.value)), kind == "CFString");
        EXPECT_EQ(bool(Utilities::DynamicCFCast<platform::Number>(sample.value)), kind == "CFNumber");
        EXPECT_EQ(bool(Utilities::DynamicCFCast<platform::Data>(sample.value)), kind == "CFData");
        EXPECT_EQ(bool(Utilities::DynamicCFCast<platform::Array>(sample.value)), kind == "CFArray");
        EXPECT_EQ(bool(Utilities::DynamicCFCast<platform::Dictionary>(sample.value)), kind == "CFDictionary");
        EXPECT_EQ(sample.value->retainCount(), count);
    }
    // An empty reference has no kind to ask for, and the cast must answer with another empty one.
    EXPECT_FALSE(Utilities::DynamicCFCast<platform::String>(CFTypeRef()));
}

TEST(CFBooleanFromCFTypeTest, ReadsBooleansAndNumbers)
{
    struct Case {
        const char* name;
        CFTypeRef value;
        std::optional<bool> result;
    };
    // Numbers count as true when their whole part is not 0: -1 and 2 give true, 0.5 gives false.
    // The string "1" is not parsed and gives no boolean, like the empty reference.
    const Case cases[] = {
        {"true", platform::MakeBool(true), true},
        {"false", platform::MakeBool(false), false},
        {"0", platform::MakeInt(0), false},
        {"1", platform::MakeInt(1), true},
        {"-1", platform::MakeInt(-1), true},
        {"2", platform::MakeInt(2), true},
        {"0.5", platform::Number::CreateDouble(0.5), false},
        {"string", platform::MakeString("1"), std::nullopt},
        {"empty", CFTypeRef(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::BooleanRef boolean = Utilities::CFBooleanFromCFType(c.value);
        // Checked before the value, which may be read only through a reference that is not empty.
        ASSERT_EQ(bool(boolean), c.result.has_value());
        if (boolean) {
            EXPECT_EQ(boolean->value(), *c.result);
        }
    }
}

TEST(CFStringOutputTest, WritesUtf8ThroughStreamsAndLexicalCast)
{
    const Utilities::CFStringRef accented = platform::String::Create("K\xC3\xA4se");
    EXPECT_EQ(boost::lexical_cast<std::string>(accented), "K\xC3\xA4se");
    EXPECT_EQ(boost::lexical_cast<std::string>(platform::String::Create("")), "");
    std::ostringstream padded;
    // Width 6 less two characters leaves four dots in front, so the string has to be written as
    // one padded item.
    padded.width(6);
    padded.fill('.');
    padded << platform::String::Create("ab");
    EXPECT_EQ(padded.str(), "....ab");
}

TEST(MCFObjectTest, RefusesAValueOfAnotherKind)
{
    struct Case {
        // Kept as a callable so that the throwing constructor runs inside the try of the loop and
        // not while the table is being built.
        std::function<void()> make;
        std::string text;
    };
    const CFTypeRef dictionary = platform::Dictionary::Create();
    const CFTypeRef string = platform::MakeString("x");
    const Case cases[] = {
        {[&] { MCFObject<platform::Array> held(dictionary); }, "Cannot convert from CFDictionary to CFArray"},
        {[&] { MCFObject<platform::Dictionary> held(string); }, "Cannot convert from CFString to CFDictionary"},
        {[&] { MCFObject<platform::Number> held(string); }, "Cannot convert from CFString to CFNumber"},
        {[&] { MCFObject<platform::Data> held(string); }, "Cannot convert from CFString to CFData"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            c.make();
            ADD_FAILURE() << "made";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.text);
        }
    }
    // The refused holder must not keep a reference; only the local one is left.
    EXPECT_EQ(dictionary->retainCount(), 1);
}

TEST(MCFObjectTest, HoldsItsKindAndCountsReferences)
{
    const platform::ArrayRef array = platform::Array::Create({platform::MakeInt(1)});
    {
        // The count goes from 1 for the local reference to 2 with this holder and 3 with its copy,
        // and back to 1 when both end.
        const MCFObject<platform::Array> held(array);
        EXPECT_EQ(held->size(), 1u);
        EXPECT_EQ(array->retainCount(), 2);
        const MCFObject<platform::Array> copy = held;
        EXPECT_EQ(array->retainCount(), 3);
    }
    EXPECT_EQ(array->retainCount(), 1);

    // A handed-over reference becomes the holder's, kept or released.
    platform::ArrayRef extra = array;
    { const MCFObject<platform::Array> adopted(extra.detach(), true); EXPECT_EQ(array->retainCount(), 2); }
    // With true the holder takes over the reference that extra gave up, without adding one, hence
    // 2 inside the block and not 3. Its destructor then releases it.
    EXPECT_EQ(array->retainCount(), 1);
    extra = array;
    // Ownership passes even when the constructor throws. If the refused object were not released,
    // the count would stay at 2 with no owner left to lower it.
    EXPECT_THROW(MCFObject<platform::Dictionary>(extra.detach(), true), std::runtime_error);
    EXPECT_EQ(array->retainCount(), 1);
}

TEST(MCFObjectTest, NullObjectAndEmptyHolderAreErrors)
{
    try {
        MCFObject<platform::String> held(nullptr, false);
        ADD_FAILURE() << "made";
    } catch (const OSError& error) {
        EXPECT_EQ(error.GetCode(), -108);
    }
    // An empty holder may exist; the assertion comes when its object is asked for.
    const MCFObject<platform::String> empty;
    try {
        (void)empty.get();
        ADD_FAILURE() << "no assertion";
    } catch (const std::logic_error& error) {
        EXPECT_NE(std::string(error.what()).find("Assertion (mObject != nil) failed in"), std::string::npos);
        EXPECT_NE(std::string(error.what()).find("function \"unknown\""), std::string::npos);
    }
}

TEST(MCFObjectTest, LexicalCastMakesStringsFromValidUtf8Only)
{
    // The blanks show that the whole text is taken, where ordinary stream extraction into a string
    // would stop at the first one. The literal is split before the "e" because a hex escape takes
    // in every hex digit that follows, and e is one.
    const auto held = boost::lexical_cast<MCFObject<platform::String>>(std::string("Gr\xC3\xBC\xC3\x9F" "e 1 2"));
    EXPECT_EQ(held->utf8(), "Gr\xC3\xBC\xC3\x9F" "e 1 2");
    EXPECT_EQ(boost::lexical_cast<std::string>(held), "Gr\xC3\xBC\xC3\x9F" "e 1 2");
    // The byte FF occurs nowhere in valid UTF-8.
    EXPECT_THROW(boost::lexical_cast<MCFObject<platform::String>>(std::string("bad \xFF byte")), OSError);
}

}  // namespace
