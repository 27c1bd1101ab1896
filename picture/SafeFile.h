#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include <sys/stat.h>

#include "picture/PictureError.h"

namespace velmira::picture {

// Decides whether the file now at an output's path may be replaced: none when it may, else
// the error that says why not. It is asked only when something is there.
using ReplaceCheck = std::function<std::optional<PictureError>(const std::string& path,
                                                               const struct stat& existing)>;

// Writes `bytes` as the file `relative` under the directory `base`, never through a link
// planted below `base` and never into a file that exists already. `base` is the directory the
// user named: it may be a link, and it and its missing parents are made. `relative` is a path
// of plain names (no ".", "..", or empty part); each of its directories is made when missing
// and must be a real directory, not a link. The bytes go to a new temporary file in the
// output's directory (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0644 less the umask), which is
// renamed into place once every byte is written and the file is closed; any failure removes
// it, so the name holds the old file or the whole new one, never a part. Throws PictureError
// naming the path and the system's reason.
void WriteFileSafely(const std::string& base, const std::string& relative,
                     std::span<const std::uint8_t> bytes, const ReplaceCheck& mayReplace = {});

// Removes every temporary file still being written and lets no new one be made. For the
// thread that ends the process on SIGINT or SIGTERM; the process is to end right after.
void RemoveTemporaryFiles();

}  // namespace velmira::picture
