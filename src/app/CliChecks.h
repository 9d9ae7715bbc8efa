#pragma once

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

namespace furrow {

// Refuses "nan", "inf" and the like, which a range check alone lets through.
inline CLI::Validator FiniteNumber() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        double v = 0.0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v)) return "Value " + text + " is not a finite number";
        return {};
      },
      "FINITE");
}

}  // namespace furrow
