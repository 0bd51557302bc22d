#include "model/transfer_spec.h"

#include "core/assertion.h"
#include "core/exception_logging.h"

#include <boost/make_shared.hpp>

#include <cstring>

namespace {

// The name field up to its terminator, never past its 512 bytes.
std::string EntryName(const CodedFFname& entry)
{
    return std::string(entry.name, strnlen(entry.name, sizeof entry.name));
}

// A step made from the wrong kind of entry is still made: the engine goes
// on, and the trace report shows which caller was wrong.
void LogFailedAssertion(const char* condition, const char* function, int line)
{
    try {
        AssertionFailed(condition, function, __FILE__, line);
    } catch (...) {
        LogCurrentException();
    }
}

}  // namespace

TransferSpec::TransferSpec(const CodedFFname& entry) : mName(EntryName(entry)), mSize(entry.size), mDate(entry.ldate)
{
    if (entry.code == FOLDER_FF_CODE) LogFailedAssertion("inCodedName.code != 1", __func__, __LINE__);
}

TransferSpec::TransferSpec(const CodedFFname& entry, const std::string&)
    : mName(EntryName(entry)), mFolder(true), mFolderStart(true), mDate(entry.ldate)
{
    if (entry.code == DOC_FF_CODE) LogFailedAssertion("inCodedName.code != 3", __func__, __LINE__);
}

CodedFFname TransferSpec::ToCodedFFname() const
{
    CodedFFname entry;
    // A plain byte copy, as the listing name field takes it.
    const size_t length = std::min(mName.size(), sizeof entry.name - 1);
    std::memcpy(entry.name, mName.data(), length);
    entry.name[length] = '\0';
    entry.ldate = mDate;
    entry.size = mSize;
    entry.code = mFolder ? FOLDER_FF_CODE : DOC_FF_CODE;
    return entry;
}

Utilities::required_ptr<TransferSpec> MakeFileTransferSpec(const CodedFFname& entry)
{
    return boost::make_shared<TransferSpec>(entry);
}

Utilities::required_ptr<TransferSpec> MakeFolderTransferSpec(const CodedFFname& entry, const std::string& text)
{
    return boost::make_shared<TransferSpec>(entry, text);
}

Utilities::required_ptr<TransferSpec> MakeFolderEndTransferSpec()
{
    auto spec = boost::make_shared<TransferSpec>();
    spec->mFolder = true;
    return spec;
}

Utilities::required_ptr<TransferSpec> MakeDeleteTransferSpec(const std::string& name, bool folder, int64_t date)
{
    auto spec = boost::make_shared<TransferSpec>();
    spec->mName = name;
    spec->mDeletion = true;
    spec->mFolder = folder;
    spec->mDate = date;
    return spec;
}

Utilities::required_ptr<TransferSpec> MakeLocalDeleteTransferSpec(const Utilities::FileRef& item, bool folder,
                                                                  int64_t date)
{
    auto spec = boost::make_shared<TransferSpec>();
    spec->mDeletion = true;
    spec->mFolder = folder;
    spec->mLocalItem = item;
    spec->mDate = date;
    return spec;
}

Utilities::required_ptr<TransferSpec> MakeUploadFileTransferSpec(const std::string& name, const Utilities::FileRef& item,
                                                                 const Utilities::FileRef& secondReference, bool binary,
                                                                 bool macBinary, bool uniqueName, uint32_t uploadFormat,
                                                                 int64_t size, int64_t date)
{
    auto spec = boost::make_shared<TransferSpec>();
    spec->mName = name;
    spec->mLocalItem = item;
    spec->mSecondReference = secondReference;
    spec->mBinary = binary;
    spec->mMacBinary = macBinary;
    spec->mUniqueName = uniqueName;
    spec->mUploadFormat = uploadFormat;
    spec->mSize = size;
    spec->mDate = date;
    return spec;
}

Utilities::required_ptr<TransferSpec> MakeUploadFolderTransferSpec(const std::string& name, bool folderStart,
                                                                   const Utilities::FileRef& folder,
                                                                   const Utilities::FileRef& thirdReference,
                                                                   int64_t date)
{
    auto spec = boost::make_shared<TransferSpec>();
    spec->mName = name;
    spec->mFolder = true;
    spec->mFolderStart = folderStart;
    spec->mLocalItem = folder;
    spec->mSecondReference = folder;
    spec->mThirdReference = thirdReference;
    spec->mDate = date;
    return spec;
}
