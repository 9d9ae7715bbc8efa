#pragma once

namespace furrow {

// The furrow executable: subcommands play, run and lab. Exit codes: 0 success, 2 bad
// arguments, 1 runtime failure.
int RunFurrow(int argc, char** argv);

}  // namespace furrow
