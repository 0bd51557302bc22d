/*
 * Builds descriptors and looks up their items. A record is two vectors kept in step, a keyword and
 * its item at the same position, so Put extends both together and Find can use the keyword's index
 * for the item. Item and Find hand out pointers into the item vector, which a later Append or Put
 * can leave dangling.
 */
#include "system/apple_event_descriptor_record.h"

AEDesc::AEDesc(DescType type, std::string_view data) : mType(type), mData(data) {}

AEDesc AEDesc::MakeList()
{
    AEDesc list;
    list.mType = typeAEList;
    list.mForm = Form::List;
    return list;
}

AEDesc AEDesc::MakeRecord(DescType type)
{
    AEDesc record;
    record.mType = type;
    record.mForm = Form::Record;
    return record;
}

const AEDesc* AEDesc::Item(size_t index) const
{
    if (index < 1 || index > mItems.size()) return nullptr;
    return &mItems[index - 1];
}

AEKeyword AEDesc::KeywordAt(size_t index) const
{
    if (mForm != Form::Record || index < 1 || index > mKeywords.size()) return 0;
    return mKeywords[index - 1];
}

bool AEDesc::Append(AEDesc item)
{
    if (mForm != Form::List) return false;
    mItems.push_back(std::move(item));
    return true;
}

const AEDesc* AEDesc::Find(AEKeyword keyword) const
{
    if (mForm != Form::Record) return nullptr;
    for (size_t i = 0; i < mKeywords.size(); ++i) {
        if (mKeywords[i] == keyword) return &mItems[i];
    }
    return nullptr;
}

bool AEDesc::Put(AEKeyword keyword, AEDesc item)
{
    if (mForm != Form::Record) return false;
    for (size_t i = 0; i < mKeywords.size(); ++i) {
        if (mKeywords[i] == keyword) {
            // The replaced item keeps its position, so the numbers used by Item and KeywordAt do
            // not shift.
            mItems[i] = std::move(item);
            return true;
        }
    }
    mKeywords.push_back(keyword);
    mItems.push_back(std::move(item));
    return true;
}
