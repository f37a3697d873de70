// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/script_file.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

// Reads the whole file into memory before host::ParseScript sees it; a file that cannot be opened
// and a parse error both end in one message and nullopt.
std::optional<std::vector<host::ScriptCommand>> ReadScriptFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "ondokei: cannot read the script " << path << "\n";
    return std::nullopt;
  }
  std::ostringstream text;
  // An empty file sets failbit on `text` here, harmlessly: str() still gives "".
  text << in.rdbuf();
  platform::Result<std::vector<host::ScriptCommand>> parsed = host::ParseScript(text.str());
  if (!parsed.ok()) {
    std::cerr << "ondokei: " << path << ": " << parsed.error() << "\n";
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace app
