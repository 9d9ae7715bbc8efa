/*
 * Settles on a data folder: a chosen path is merely recorded, a temporary one is created and later
 * deleted.
 */
#include "app/ScratchDataDir.h"

#include <cstdlib>
#include <system_error>

namespace furrow {

ScratchDataDir::~ScratchDataDir() {
  std::error_code ec;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (temporary_) std::filesystem::remove_all(path_, ec);
}

bool ScratchDataDir::Make(const std::string& chosen) {
  if (!chosen.empty()) {
    path_ = chosen;
    return true;
  }
  std::error_code ec;
  std::string pattern = (std::filesystem::temp_directory_path(ec) / (prefix_ + "-XXXXXX")).string();
  if (ec || !::mkdtemp(pattern.data())) return false;
  path_ = pattern;
  temporary_ = true;
  return true;
}

}  // namespace furrow
