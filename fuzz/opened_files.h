// A watch on the files a piece of code opens, for a fuzz target's oracle: "nothing outside
// these folders is opened", checked by what the process really asks the kernel to open,
// whatever library asks it.
#pragma once

#include <functional>
#include <string>
#include <vector>

// Runs `what` in a child process of its own, watched, and gives the first path it opened or
// tried to open outside the `prefixes`; empty when none. A path outside is refused to the
// child, never opened, so that a FIFO or a terminal cannot hold it. Where no watch can be had
// (not x86-64 Linux, or seccomp refused) `what` is not run and the answer is empty.
std::string opened_outside(const std::vector<std::string>& prefixes,
                           const std::function<void()>& what);
