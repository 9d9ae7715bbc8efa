#pragma once

namespace furrow {

// The furrow executable: subcommands play, run, lab and scenario. Exit codes: 0 success, 2 bad
// arguments, 1 runtime failure.
int RunFurrow(int argc, char** argv);

}  // namespace furrow
