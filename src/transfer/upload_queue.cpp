// Between the walk of a recursive upload and the window's queue: each item
// becomes a transfer step, and a queued file's step loads the record again
// when its turn comes.
#include "core/assertion.h"
#include "model/coded_ffname.h"
#include "transfer/uploader.h"

TransferSpecPtr next_upload(Uploader& u, int16_t& result)
{
    CodedFFname entry;
    bool folderStart = false, binary = false, macbinary = false, storeUnique = false;
    std::optional<Utilities::FileRef> file;
    result = enumerate_upload_items(u, entry, folderStart, binary, macbinary, storeUnique, file);
    if (result <= 0) return {};
    // A step names its local items; an item the walk did not set is a
    // broken walk, never a step that points nowhere.
    if (!u.file_ref) AssertionFailed("u.file_ref", __func__, __FILE__, __LINE__);
    if (entry.code == FOLDER_FF_CODE) {
        return MakeUploadFolderTransferSpec(entry.name, folderStart, *u.file_ref, u.folder_ref.value_or(*u.file_ref),
                                            entry.ldate)
            .get_shared();
    }
    return MakeUploadFileTransferSpec(entry.name, *u.file_ref, u.current_ref.value_or(*u.file_ref), binary, macbinary,
                                      storeUnique, uint32_t(u.upload_format), u.encoded_size, entry.ldate)
        .get_shared();
}

void upload_from_transfer_spec(Uploader& u, const TransferSpecPtr& spec)
{
    if (!spec) AssertionFailed("spec", __func__, __FILE__, __LINE__);
    u.upload_state = 0;
    u.file_ref = spec->GetLocalItem();
    u.current_ref = spec->GetSecondReference();
    u.folder_ref = spec->GetThirdReference();
    u.upload_format = int16_t(spec->GetUploadFormat());
    u.encoded_size = spec->GetSize();
}
