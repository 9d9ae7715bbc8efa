#pragma once

#include <filesystem>
#include <string>
#include <utility>

namespace furrow {

// The data folder of a subcommand that must never write into the player's own folder: the one given
// with --data-dir, or else a private temporary folder removed when this goes.
class ScratchDataDir {
 public:
  // `prefix` names the temporary folder ("furrow-lab" -> /tmp/furrow-lab-XXXXXX).
  explicit ScratchDataDir(std::string prefix) : prefix_(std::move(prefix)) {}
  ~ScratchDataDir();
  ScratchDataDir(const ScratchDataDir&) = delete;
  ScratchDataDir& operator=(const ScratchDataDir&) = delete;

  // `chosen` when it is set, else a new temporary folder; false when none could be made.
  bool Make(const std::string& chosen);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::string prefix_;
  std::filesystem::path path_;
  bool temporary_ = false;
};

}  // namespace furrow
