// The standard types the program tests against, as program-wide LazyType
// values: each resolves once (until the registry's caches are flushed) and
// every copy shares that resolution.
#pragma once

#include "types/abstract_type.h"

#include <string>
#include <vector>

namespace StandardTypes {

const LazyType& Alias();                // com.ludralabs.alias
const LazyType& Folder();               // public.folder
const LazyType& Directory();            // public.directory
const LazyType& Text();                 // public.text
const LazyType& Html();                 // public.html
const LazyType& Data();                 // public.data
const LazyType& UnknownFile();          // com.ludralabs.unknown-file
const LazyType& UnknownFolder();        // com.ludralabs.unknown-folder
const LazyType& Application();          // com.apple.application
const LazyType& Image();                // public.image
const LazyType& Video();                // public.video
const LazyType& Audio();                // public.audio
const LazyType& StuffItDecodable();     // com.ludralabs.stuffit-decodable
const LazyType& ResourcePreserving();   // com.ludralabs.resource-preserving
const LazyType& MacBinary();            // com.apple.macbinary-archive
const LazyType& BinHex();               // com.apple.binhex-archive
const LazyType& AppleSingle();          // com.ludralabs.applesingle
const LazyType& MacHost();              // com.ludralabs.machost
const LazyType& StuffItX();             // com.stuffit.archive.sitx
const LazyType& StuffIt();              // com.stuffit.archive.sit
const LazyType& StuffItArchive();       // com.allume.stuffit-archive
const LazyType& Gzip();                 // org.gnu.gnu-zip-archive
const LazyType& Zip();                  // public.zip-archive
const LazyType& TarGzip();              // org.gnu.gnu-zip-tar-archive

// Every constant above, in that order (the cache flush resets them all).
const std::vector<LazyType>& All();

}  // namespace StandardTypes
