// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one rule for naming a file that the program adds beside others (a kept run, a
// screenshot): never overwrite, add -2, -3. The file takes the first name of STEM.EXT,
// STEM-2.EXT, STEM-3.EXT ... STEM-9999.EXT that no entry of any kind has. Whoever places
// the file makes sure that taking a name never replaces an entry (O_EXCL, renameat2 with
// RENAME_NOREPLACE, a hard link), so two writers at the same moment never share a name.

#include <functional>
#include <string>
#include <string_view>

#include "platform/status.h"

namespace records {

inline constexpr int kMaxNameNumber = 9999;

// STEM.EXT for n = 1, STEM-n.EXT above.
std::string NumberedName(std::string_view stem, int n, std::string_view ext);

// Places a file under STEM.EXT, STEM-2.EXT ... : `place(name)` puts the file there and
// returns 0, or EEXIST when an entry already has the name, or another errno value when it
// failed. Returns the name taken. On a failure of `place`, the Status has its errno value
// and says "NAME: reason"; when every name is taken, "STEM.EXT: every numbered name is
// taken" with EEXIST.
platform::Result<std::string> PlaceUnderNewName(
    std::string_view stem, std::string_view ext,
    const std::function<int(const std::string&)>& place);

}  // namespace records
