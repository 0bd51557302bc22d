// Everything a connection needs to reach one remote item: its address and
// the options of the session (today the connection retry count). Shortcuts,
// recent connections, dragged items, the Get Info and mirror windows and a
// transfer window's current location hold one.
//
// Use: construct from a location and options, or from a sized-text stream;
// convert to and from the packed address record with
// CodedURLFromItemAccessSpec and ItemAccessSpecFromCodedURL.
#pragma once

#include "model/coded_ffname.h"
#include "model/coded_url.h"
#include "model/remote_item_spec.h"
#include "model/required_ptr.h"
#include "model/sized_text.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>

class SessionOptions {
public:
    SessionOptions() = default;

    void SetRetryCount(uint32_t count) { mRetryCount = count; }
    uint32_t GetRetryCount() const { return mRetryCount; }
    // The count zero-extended, as the transfer engine reads it.
    void ToInteger(uint64_t& value) const { value = mRetryCount; }

    void Read(SizedTextReader& reader);
    void Write(SizedTextWriter& writer) const;

    bool operator==(const SessionOptions& other) const = default;

private:
    uint32_t mRetryCount = 0;
};

SessionOptions SessionOptionsFromInteger(uint32_t value);

class ItemAccessSpec {
public:
    // An empty location is a failed assertion.
    ItemAccessSpec(RemoteItemSpecConstPtr location, const SessionOptions& options);
    // The location's stream record, then the options; a failed read throws
    // the reader's exception.
    explicit ItemAccessSpec(SizedTextReader& reader);

    void Write(SizedTextWriter& writer) const;

    RemoteItemSpecConstPtr GetRemoteItemSpec() const { return mLocation; }
    const SessionOptions& GetSessionOptions() const { return mOptions; }

    // Equal locations (RemoteItemSpec::operator==) and equal options.
    bool operator==(const ItemAccessSpec& other) const;

private:
    RemoteItemSpecConstPtr mLocation;
    SessionOptions mOptions;
};

using ItemAccessSpecPtr = boost::shared_ptr<ItemAccessSpec>;
using ItemAccessSpecConstPtr = boost::shared_ptr<const ItemAccessSpec>;
// May be empty.
using ItemAccessSpecConstOptionalPtr = boost::shared_ptr<const ItemAccessSpec>;

// The record's location, with the low 32 bits of its connection options as
// the retry count; throws the URLParseError of an address that does not parse.
Utilities::required_ptr<ItemAccessSpec> ItemAccessSpecFromCodedURL(const CodedURL& record);
// The location's record with the retry count in its connection options.
CodedURL CodedURLFromItemAccessSpec(ItemAccessSpecConstPtr spec, bool includePassword);

// The named entry inside the folder, with a copy of the folder's options.
ItemAccessSpecPtr ItemAccessSpecForCodedFFname(ItemAccessSpecConstPtr folder, const CodedFFname& entry);
// The listing entry of the location (its address as the name when nameIsAddress).
CodedFFname CodedFFnameFromItemAccessSpec(ItemAccessSpecConstPtr spec, bool nameIsAddress);
