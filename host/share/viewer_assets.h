// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The viewer's files, compiled into the program from host/share/viewer/ by the build.

#include <string_view>
#include <vector>

namespace share {

struct ViewerAsset {
  std::string_view name;  // "viewer.js"
  std::string_view bytes;
};

const std::vector<ViewerAsset>& ViewerAssets();

}  // namespace share
