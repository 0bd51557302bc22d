/*
 * Walks a property list as a tree while boost.serialization asks for values in turn. load_start
 * steps into a child of the current element, found by the key PrepareNamedValue left or by the
 * array index, and load_end returns to the parent and moves its index on. The typed load calls
 * read whichever element is then current, so they belong between those two. Class numbers run
 * alongside: LoadClassID settles the current class, and versions and names are looked up under it
 * afterwards.
 */
#include "model/plist_iarchive.h"

#include "core/assertion.h"

#include <boost/assert.hpp>
#include "core/throw_with_backtrace.h"

#include <boost/archive/archive_exception.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace Utilities::serialization {

namespace {

// The metadata an element carries: an array's first element when it is a
// dictionary with the marker entry, a dictionary's "__bs_metadata" value.
platform::DictionaryRef CarriedMetadata(const platform::ValueRef& element)
{
    if (const platform::ArrayRef array = platform::As<platform::Array>(element)) {
        if (array->empty()) return {};
        const platform::DictionaryRef first = platform::As<platform::Dictionary>(array->at(0));
        // The marker entry tells metadata from an ordinary dictionary item, which has to stay part
        // of the sequence.
        return first && first->contains(kMetadataKey) ? first : platform::DictionaryRef();
    }
    if (const platform::DictionaryRef dictionary = platform::As<platform::Dictionary>(element)) {
        return platform::As<platform::Dictionary>(dictionary->find(kMetadataKey));
    }
    return {};
}

// The number as an integer of the range [low, high], when it is exactly one.
bool ExactInteger(const platform::Number& number, int64_t low, int64_t high, int64_t& result)
{
    if (number.isReal()) {
        const double value = number.toDouble();
        // The negated test also refuses NaN, which fails both comparisons. 2.0 passes as 2, while
        // 2.5 is cut to 2 and no longer matches.
        if (!(value >= double(low) && value <= double(high)) || std::trunc(value) != value) return false;
        // 2^63 passes the comparison above but does not fit.
        if (value >= 9223372036854775807.0) return false;
        result = int64_t(value);
        return true;
    }
    result = number.toInt64();
    return result >= low && result <= high;
}

}  // namespace

// Picks the element that reading starts in and finds the archive-wide class metadata. A lone value
// carries none, so ClassMetadata then gives null and the defaults apply.
plist_iarchive::plist_iarchive(platform::ValueRef propertyList)
    : common_iarchive(boost::archive::no_header | boost::archive::no_tracking), mRoot(std::move(propertyList))
{
    BOOST_ASSERT(mRoot);
    if (const platform::DictionaryRef root = platform::As<platform::Dictionary>(mRoot)) {
        mClassMetadata = platform::As<platform::Dictionary>(root->find(kMetadataKey));
        mCurrentElement.object = mRoot;
    } else if (const platform::ArrayRef root = platform::As<platform::Array>(mRoot)) {
        mCurrentElement.object = mRoot;
        if (const platform::DictionaryRef metadata = CarriedMetadata(mRoot)) {
            mClassMetadata = metadata;
            // Item 0 is the metadata, so reading by position starts behind it.
            mCurrentElement.index = 1;
        }
    } else {
        // A lone value is the one element of an array.
        mCurrentElement.object = platform::Array::Create({mRoot});
    }
}

// ---- Elements ----

void plist_iarchive::load_start(ERepresentation representation)
{
    // Nothing is opened for rep_None, and load_end skips it too, which keeps mStack balanced.
    if (representation == rep_None) return;
    platform::ValueRef newElement;
    if (const platform::ArrayRef arrayRef = platform::As<platform::Array>(mCurrentElement.object)) {
        BOOST_ASSERT(not mCurrentKey);
        BOOST_ASSERT(mCurrentElement.index < arrayRef->size());
        newElement = arrayRef->at(mCurrentElement.index);
    } else {
        const platform::DictionaryRef dictRef = platform::As<platform::Dictionary>(mCurrentElement.object);
        BOOST_ASSERT(dictRef);
        BOOST_ASSERT(mCurrentKey);
        newElement = dictRef->find(*mCurrentKey);
        BOOST_ASSERT(newElement);
        // A key serves one child. Left set, it would trip the assertion above as soon as that
        // child is an array whose items are read.
        mCurrentKey.reset();
    }
    Element element{newElement, 0, CarriedMetadata(newElement), std::nullopt};
    // An array of metadata, a, b is read from index 1. A dictionary keeps 0, as its entries are
    // found by key.
    if (element.metadata && newElement->kind() == platform::ValueKind::Array) element.index = 1;
    // The class is kept in the parent before the move, and the child starts without one; otherwise
    // LoadClassID could give the child its parent's number.
    mCurrentElement.currentClass = mCurrentClass;
    mStack.push_back(std::move(mCurrentElement));
    mCurrentElement = std::move(element);
    mCurrentClass.reset();
}

void plist_iarchive::load_end(ERepresentation representation)
{
    if (representation == rep_None) return;
    BOOST_ASSERT(!mStack.empty());
    mCurrentElement = std::move(mStack.back());
    mStack.pop_back();
    // Moves an array on to its next item. For a dictionary parent the index plays no part in
    // finding entries.
    ++mCurrentElement.index;
    // Back in the parent, its class is current again: an optional read
    // without metadata looks up its item version after its flag's element.
    mCurrentClass = mCurrentElement.currentClass;
}

// Leaves the name for the next load_start, which uses it up.
void plist_iarchive::PrepareNamedValue(const char* name)
{
    if (platform::As<platform::Array>(mCurrentElement.object)) return;  // read by position
    const platform::DictionaryRef dict = platform::As<platform::Dictionary>(mCurrentElement.object);
    BOOST_ASSERT(dict);
    mCurrentKey = name;
}

bool plist_iarchive::HasEntry(const char* name) const
{
    const platform::DictionaryRef dict = platform::As<platform::Dictionary>(mCurrentElement.object);
    return dict && dict->contains(name);
}

bool plist_iarchive::EntryIsArray(const char* name) const
{
    const platform::DictionaryRef dict = platform::As<platform::Dictionary>(mCurrentElement.object);
    return dict && platform::As<platform::Array>(dict->find(name));
}

// Inside a dictionary the entry is read directly, without opening an element, so mStack and the
// current class stay as they are. Elsewhere the state is an array element holding an optional
// boolean, which the tribool load in plist_archive.h unpacks.
void plist_iarchive::LoadTribool(const char* name, boost::logic::tribool& value)
{
    if (const platform::DictionaryRef dict = platform::As<platform::Dictionary>(mCurrentElement.object)) {
        const platform::ValueRef entry = dict->find(name);
        if (!entry) {
            value = boost::logic::indeterminate;
            return;
        }
        const platform::BooleanRef booleanRef = platform::As<platform::Boolean>(entry);
        BOOST_ASSERT(booleanRef);
        value = booleanRef->value();
        return;
    }
    PrepareNamedValue(name);
    LoadValueElement(value);
}

// Counts the items without the metadata: an array of four that starts with metadata has size 3.
// The collection's own element must be current.
uint64_t plist_iarchive::CollectionSize() const
{
    const platform::ArrayRef array = platform::As<platform::Array>(mCurrentElement.object);
    BOOST_ASSERT(array);
    return array->size() - (mCurrentElement.metadata ? 1 : 0);
}

// ---- Values ----

const platform::Number& plist_iarchive::CurrentNumber() const
{
    // A plain value is the whole element, so no child may have been read from it. The returned
    // reference relies on mCurrentElement.object keeping the number alive and must not be held
    // past load_end.
    BOOST_ASSERT(mCurrentElement.index == 0);
    const platform::NumberRef numberRef = platform::As<platform::Number>(mCurrentElement.object);
    BOOST_ASSERT(numberRef);
    return *numberRef;
}

void plist_iarchive::load(bool& value)
{
    BOOST_ASSERT(mCurrentElement.index == 0);
    const platform::BooleanRef booleanRef = platform::As<platform::Boolean>(mCurrentElement.object);
    BOOST_ASSERT(booleanRef);
    value = booleanRef->value();
}

int64_t plist_iarchive::LoadInteger(int64_t low, int64_t high) const
{
    int64_t number = 0;
    const bool good = ExactInteger(CurrentNumber(), low, high, number);
    BOOST_ASSERT(good);
    return number;
}

void plist_iarchive::load(short& value)
{
    // 70000 is outside this range and fails the assertion instead of being cut to 16 bits.
    value = short(LoadInteger(std::numeric_limits<short>::min(), std::numeric_limits<short>::max()));
}

void plist_iarchive::load(int& value)
{
    value = int(LoadInteger(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void plist_iarchive::load(unsigned int& value)
{
    // Written as the int with the same bits.
    int signedValue = 0;
    load(signedValue);
    // A stored -1 comes back as 4294967295, while a stored 4294967295 would fail the int range.
    value = unsigned(signedValue);
}

void plist_iarchive::load(unsigned long long& value)
{
    // The writer stores a signed 64-bit number, so the full signed range is accepted and -1
    // becomes 18446744073709551615.
    value = static_cast<unsigned long long>(
        LoadInteger(std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()));
}

void plist_iarchive::load(unsigned long& value)
{
    unsigned long long wide = 0;
    load(wide);
    value = static_cast<unsigned long>(wide);
}

void plist_iarchive::load(float& value)
{
    // Converted without the exactness check that integers get.
    value = CurrentNumber().toFloat();
}

void plist_iarchive::load(std::string& value)
{
    BOOST_ASSERT(mCurrentElement.index == 0);
    const platform::StringRef stringRef = platform::As<platform::String>(mCurrentElement.object);
    BOOST_ASSERT(stringRef);
    value = stringRef->utf8();
}

// ---- Metadata ----

platform::ValueRef plist_iarchive::ClassMetadata(const char* key) const
{
    // Needs a class number from LoadClassID. Entries are grouped under that number as decimal
    // text, class 3 under "3"; a class without a group gives null.
    BOOST_ASSERT(mCurrentClass);
    if (!mClassMetadata) return {};
    const platform::DictionaryRef entries =
        platform::As<platform::Dictionary>(mClassMetadata->find(std::to_string(*mCurrentClass)));
    return entries ? entries->find(key) : platform::ValueRef();
}

int16_t plist_iarchive::LoadClassID()
{
    // A number stored with the element wins, then the class already current in it, then the
    // running count, which gives 0 to the first class that needs it and 1 to the second.
    int16_t id;
    const platform::NumberRef stored = mCurrentElement.metadata
        ? platform::As<platform::Number>(mCurrentElement.metadata->find("class id"))
        : platform::NumberRef();
    if (stored) {
        id = stored->toInt16();
    } else if (mCurrentClass) {
        id = *mCurrentClass;
    } else {
        id = mNextClassID++;
    }
    mCurrentClass = id;
    return id;
}

void plist_iarchive::load_override(boost::archive::class_id_type& id)
{
    id = boost::archive::class_id_type(LoadClassID());
}

void plist_iarchive::load_override(boost::archive::class_id_optional_type& id)
{
    id = boost::archive::class_id_optional_type(boost::archive::class_id_type(LoadClassID()));
}

void plist_iarchive::load_override(boost::archive::version_type& version)
{
    // The writer normally leaves out version 0, so a missing entry reads as 0.
    const platform::NumberRef number = platform::As<platform::Number>(ClassMetadata("version"));
    version = boost::archive::version_type(number ? unsigned(number->toInt64()) : 0);
}

void plist_iarchive::load_override(boost::archive::class_name_type& name)
{
    const platform::StringRef text = platform::As<platform::String>(ClassMetadata("class name"));
    const std::string value = text ? text->utf8() : std::string();
    // The limit leaves room for the closing zero that the copy below includes, so a name of
    // exactly the maximum key size is already refused.
    if (value.size() > BOOST_SERIALIZATION_MAX_KEY_SIZE - 1) {
        ThrowWithBacktrace(boost::archive::archive_exception(boost::archive::archive_exception::invalid_class_name));
    }
    std::memcpy(static_cast<char*>(name), value.c_str(), value.size() + 1);
}

void plist_iarchive::load_override(boost::archive::tracking_type& tracking)
{
    // Agrees with no_tracking in the constructor; the property list is not consulted.
    tracking = boost::archive::tracking_type(false);
}

void plist_iarchive::load_override(boost::archive::object_id_type&)
{
    // Object ids belong to tracked objects, and tracking is off, so arriving here is a failed
    // assertion.
    AssertionFailed("false", __func__, __FILE__, __LINE__);
}

}  // namespace Utilities::serialization
