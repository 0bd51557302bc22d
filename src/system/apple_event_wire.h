// The wire form of the events that another process of this user sends to
// the running program over its event socket, and of their replies. A frame
// is a four-byte big-endian length and that many bytes of body. An event's
// body is its class, its id and its parameters; a reply's body is one
// record. A descriptor is its type, its form (bytes, list or record) and
// then its bytes with their length, or its items with their count (a
// record's each after its keyword). All numbers are big-endian.
//
// Reading never trusts a length: a frame beyond kMaxEventFrameBytes, a
// count or length beyond what the body holds, or nesting deeper than a few
// levels makes the body invalid before anything is allocated for it.
#pragma once

#include "system/apple_event_descriptor_record.h"

#include <string>
#include <string_view>

inline constexpr size_t kMaxEventFrameBytes = 1 << 20;

struct AppleEventMessage {
    DescType eventClass = 0;
    DescType eventID = 0;
    AEDesc parameters = AEDesc::MakeRecord();  // keyword → descriptor
};

std::string EncodeEventFrame(const AppleEventMessage& event);
std::string EncodeReplyFrame(const AEDesc& reply);

enum class EventFrameResult { NeedMore, Complete, Invalid };
// Takes the first whole frame's body out of the front of the bytes read so
// far; Invalid for a length beyond kMaxEventFrameBytes.
EventFrameResult TakeEventFrame(std::string& bytes, std::string& body);

bool DecodeEventBody(std::string_view body, AppleEventMessage& event);
bool DecodeReplyBody(std::string_view body, AEDesc& reply);
