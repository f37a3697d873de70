// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// Runs a piece of a test as a user without root's powers, for the faults that root does
// not see (files and devices it may read whatever their mode).

#include <functional>
#include <string>
#include <vector>

namespace support {

// Runs `run` as a user without root's powers, which opens any device whatever its mode or
// lock: as it is, when the tests run as such a user; under root, in a child process that
// has become the user nobody. Returns the lines `run` gave, or nothing with `skipped` set
// when root could not give up its powers.
std::vector<std::string> AsOrdinaryUser(const std::function<std::vector<std::string>()>& run,
                                        bool& skipped);

}  // namespace support
