// One step of a recursive transfer: a file to download or upload, the start
// or the end of a folder, or an item to delete on the server or on the local
// disk. The transfer engine queues steps during its counting pass and runs
// them later, so a step carries everything needed to run it without looking
// the item up again. Steps do not change after they are made, except through
// the three setters.
#pragma once

#include "model/coded_ffname.h"
#include "model/required_ptr.h"
#include "system/file_ref.h"

#include <boost/shared_ptr.hpp>

#include <cstdint>
#include <optional>
#include <string>

class TransferSpec {
public:
    // A file step from a listing entry: its name, size and date. A folder
    // entry is a failed assertion that is logged; the step is made anyway.
    explicit TransferSpec(const CodedFFname& entry);
    // A folder-start step from a listing entry: its name and date; the text
    // is not kept. A file entry is a logged assertion, as above.
    TransferSpec(const CodedFFname& entry, const std::string& text);
    // Every field false, zero or empty; the factories below set the rest.
    TransferSpec() = default;

    bool IsFile() const { return !mDeletion && !mFolder; }
    bool IsUpToDateFile() const { return IsFile() && mUpToDate; }
    bool IsFileToTransfer() const { return IsFile() && !mUpToDate; }
    bool IsDeletion() const { return mDeletion; }
    bool IsFileDeletion() const { return mDeletion && !mFolder; }
    bool IsFolderDeletion() const { return mDeletion && mFolder; }
    bool IsFolderStart() const { return !mDeletion && mFolder && mFolderStart; }
    bool IsFolderStartWithMark1() const { return IsFolderStart() && mMark1; }
    bool IsFolderStartWithMark2Only() const { return IsFolderStart() && mMark2 && !mMark1; }
    bool IsFolderEnd() const { return !mDeletion && mFolder && !mFolderStart; }

    // Only the first argument is kept; the others are what the mirror
    // comparison passes along.
    void SetUpToDate(bool upToDate, int64_t, bool) { mUpToDate = upToDate; }
    void SetFolderMark1() { mMark1 = true, mMark2 = false; }
    void SetFolderMark2() { mMark1 = false, mMark2 = true; }

    // The window's current item for this step: a cleared entry with the
    // name (cut to 511 bytes), date, size and code 1 for a folder, 3 else.
    CodedFFname ToCodedFFname() const;

    const std::string& GetName() const { return mName; }
    const std::optional<Utilities::FileRef>& GetLocalItem() const { return mLocalItem; }
    const std::optional<Utilities::FileRef>& GetSecondReference() const { return mSecondReference; }
    const std::optional<Utilities::FileRef>& GetThirdReference() const { return mThirdReference; }
    bool IsBinary() const { return mBinary; }
    bool IsMacBinary() const { return mMacBinary; }
    bool IsUniqueName() const { return mUniqueName; }
    uint32_t GetUploadFormat() const { return mUploadFormat; }
    int64_t GetSize() const { return mSize; }
    int64_t GetDate() const { return mDate; }

private:
    friend Utilities::required_ptr<TransferSpec> MakeFolderEndTransferSpec();
    friend Utilities::required_ptr<TransferSpec> MakeDeleteTransferSpec(const std::string&, bool, int64_t);
    friend Utilities::required_ptr<TransferSpec> MakeLocalDeleteTransferSpec(const Utilities::FileRef&, bool, int64_t);
    friend Utilities::required_ptr<TransferSpec> MakeUploadFileTransferSpec(const std::string&, const Utilities::FileRef&,
                                                                            const Utilities::FileRef&, bool, bool, bool,
                                                                            uint32_t, int64_t, int64_t);
    friend Utilities::required_ptr<TransferSpec> MakeUploadFolderTransferSpec(const std::string&, bool,
                                                                              const Utilities::FileRef&,
                                                                              const Utilities::FileRef&, int64_t);

    std::string mName;
    bool mFolder = false;
    bool mFolderStart = false;
    bool mMark1 = false;
    bool mMark2 = false;
    bool mDeletion = false;
    std::optional<Utilities::FileRef> mLocalItem;
    std::optional<Utilities::FileRef> mSecondReference;
    std::optional<Utilities::FileRef> mThirdReference;
    bool mBinary = false;
    bool mMacBinary = false;
    bool mUniqueName = false;
    uint32_t mUploadFormat = 0;
    int64_t mSize = 0;
    int64_t mDate = 0;
    bool mUpToDate = false;
};

using TransferSpecPtr = boost::shared_ptr<TransferSpec>;

Utilities::required_ptr<TransferSpec> MakeFileTransferSpec(const CodedFFname& entry);
Utilities::required_ptr<TransferSpec> MakeFolderTransferSpec(const CodedFFname& entry, const std::string& text);
// The marker that follows a folder's contents.
Utilities::required_ptr<TransferSpec> MakeFolderEndTransferSpec();
// Deletion of a remote item.
Utilities::required_ptr<TransferSpec> MakeDeleteTransferSpec(const std::string& name, bool folder, int64_t date);
// Deletion of a local item (a stray item of a mirror download); no name.
Utilities::required_ptr<TransferSpec> MakeLocalDeleteTransferSpec(const Utilities::FileRef& item, bool folder,
                                                                  int64_t date);
Utilities::required_ptr<TransferSpec> MakeUploadFileTransferSpec(const std::string& name, const Utilities::FileRef& item,
                                                                 const Utilities::FileRef& secondReference, bool binary,
                                                                 bool macBinary, bool uniqueName, uint32_t uploadFormat,
                                                                 int64_t size, int64_t date);
// The start (folderStart) or end of a folder to upload; the folder is both
// the local item and the second reference.
Utilities::required_ptr<TransferSpec> MakeUploadFolderTransferSpec(const std::string& name, bool folderStart,
                                                                   const Utilities::FileRef& folder,
                                                                   const Utilities::FileRef& thirdReference,
                                                                   int64_t date);
