#include <cstdio>
#include <exception>
#include <new>

#include "app/FurrowCli.h"

int main(int argc, char** argv) {
  // Whatever escapes the game (memory running out for a huge window, say) ends it with one line and
  // the runtime-failure code instead of an abort.
  try {
    return furrow::RunFurrow(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "furrow: out of memory\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "furrow: %s\n", e.what());
  }
  return 1;
}
