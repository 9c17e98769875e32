// The reader over byte sources rather than files: what openParadoxReader
// uses, and what the fuzzer drives with bytes in memory.
#pragma once

#include "bytesource.h"
#include "paradoxtable.h"

#include <functional>

namespace engine::paradox {

// Opens the blob file when a value must be read from it; nullptr when the
// table has none.
using BlobOpener = std::function<std::unique_ptr<ByteSource>()>;

// `name` is the file named in messages.
ParadoxHeader readHeaderFrom(ByteSource& db, const QString& name);
std::unique_ptr<engine::TableReader> openReaderFrom(std::unique_ptr<ByteSource> db, const QString& name,
                                                    BlobOpener openBlobs, const QString& blobName);

} // namespace engine::paradox
