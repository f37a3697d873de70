// SPDX-License-Identifier: GPL-2.0-or-later
#include "records/unique_name.h"

#include <cerrno>
#include <cstring>

namespace records {

// Tries the numbers upward from 1 and learns that a name is taken only from place itself, with no
// separate check beforehand: with a.png and a-2.png present, the third call gets a-3.png.
std::string NumberedName(std::string_view stem, int n, std::string_view ext) {
  std::string name(stem);
  if (n != 1) name += "-" + std::to_string(n);
  name += ext;
  return name;
}

platform::Result<std::string> PlaceUnderNewName(
    std::string_view stem, std::string_view ext,
    const std::function<int(const std::string&)>& place) {
  for (int n = 1; n <= kMaxNameNumber; ++n) {
    std::string name = NumberedName(stem, n, ext);
    const int error = place(name);
    if (error == 0) return name;
    // Only a taken name is worth another number; other errors end the search at once.
    if (error != EEXIST) {
      return platform::Status::Failure(name + ": " + std::strerror(error), error);
    }
  }
  return platform::Status::Failure(NumberedName(stem, 1, ext) + ": every numbered name is taken",
                                   EEXIST);
}

}  // namespace records
