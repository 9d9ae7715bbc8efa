#pragma once

#include <variant>

#include "platform/app/Resources.h"
#include "vehicle/FieldTable.h"

namespace game {

// Reads every field of `table` that the JSON object holds into `record`, in table order. An absent
// field keeps its value; a field of the wrong type, or (for a refusing field) outside its range, is
// reported through the reader and keeps its value, which makes the whole load fail.
template <class R>
void ReadFields(const engine::FieldReader& reader, FieldTable<R> table, R& record) {
  for (const Field<R>& field : table)
    std::visit(
        [&](auto member) {
          if (field.refuse)
            reader.ReadInRange(field.name, record.*member, field.lo, field.hi);
          else
            reader.ReadInto(field.name, record.*member);
        },
        field.member);
}

}  // namespace game
