/*
 * Builds one table of lazily resolved types from a list of identifiers and hands out its entries
 * by position. Each named accessor passes its enumerator to At, which indexes the vector that All
 * returns, so callers share the same objects. The vector is const and static, so the references
 * stay valid for the rest of the run.
 */
#include "types/standard_types.h"

namespace StandardTypes {

namespace {

// The order must match the list of identifiers in All, entry for entry: kAlias is 0 and picks the
// first string, kData is 5 and picks "public.data", kTarGzip is 23 and picks the last. An entry
// added or moved in only one of the two places would make accessors return a neighbour's type,
// with no error from the compiler.
enum Index {
    kAlias, kFolder, kDirectory, kText, kHtml, kData, kUnknownFile, kUnknownFolder, kApplication, kImage, kVideo,
    kAudio, kStuffItDecodable, kResourcePreserving, kMacBinary, kBinHex, kAppleSingle, kMacHost, kStuffItX,
    kStuffIt, kStuffItArchive, kGzip, kZip, kTarGzip,
};

const LazyType& At(Index index)
{
    // The index is not range-checked, so each enumerator needs its string in the list.
    return All()[size_t(index)];
}

}  // namespace

const std::vector<LazyType>& All()
{
    // Built on first use: the constants of other files may need them before main.
    static const std::vector<LazyType> constants = [] {
        std::vector<LazyType> made;
        for (const char* identifier :
             {"com.ludralabs.alias", "public.folder", "public.directory", "public.text", "public.html", "public.data",
              "com.ludralabs.unknown-file", "com.ludralabs.unknown-folder", "com.apple.application", "public.image",
              "public.video", "public.audio", "com.ludralabs.stuffit-decodable", "com.ludralabs.resource-preserving",
              "com.apple.macbinary-archive", "com.apple.binhex-archive", "com.ludralabs.applesingle",
              "com.ludralabs.machost", "com.stuffit.archive.sitx", "com.stuffit.archive.sit",
              "com.allume.stuffit-archive", "org.gnu.gnu-zip-archive", "public.zip-archive",
              "org.gnu.gnu-zip-tar-archive"}) {
            made.emplace_back(identifier);
        }
        return made;
    }();
    return constants;
}

const LazyType& Alias() { return At(kAlias); }
const LazyType& Folder() { return At(kFolder); }
const LazyType& Directory() { return At(kDirectory); }
const LazyType& Text() { return At(kText); }
const LazyType& Html() { return At(kHtml); }
const LazyType& Data() { return At(kData); }
const LazyType& UnknownFile() { return At(kUnknownFile); }
const LazyType& UnknownFolder() { return At(kUnknownFolder); }
const LazyType& Application() { return At(kApplication); }
const LazyType& Image() { return At(kImage); }
const LazyType& Video() { return At(kVideo); }
const LazyType& Audio() { return At(kAudio); }
const LazyType& StuffItDecodable() { return At(kStuffItDecodable); }
const LazyType& ResourcePreserving() { return At(kResourcePreserving); }
const LazyType& MacBinary() { return At(kMacBinary); }
const LazyType& BinHex() { return At(kBinHex); }
const LazyType& AppleSingle() { return At(kAppleSingle); }
const LazyType& MacHost() { return At(kMacHost); }
const LazyType& StuffItX() { return At(kStuffItX); }
const LazyType& StuffIt() { return At(kStuffIt); }
const LazyType& StuffItArchive() { return At(kStuffItArchive); }
const LazyType& Gzip() { return At(kGzip); }
const LazyType& Zip() { return At(kZip); }
const LazyType& TarGzip() { return At(kTarGzip); }

}  // namespace StandardTypes
