#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

namespace game {

// One plain field of a record, described once: the name files, traces and read-outs know it by, the
// member it lives in, its unit and the range it is meant to hold. A record lists its fields in one
// table; the JSON reader, the lab trace, the recorder and the telemetry all walk that table instead
// of naming each field again.
//
// Values travel as double: every float, int and bool survives the round trip exactly, so copying a
// field through its table changes nothing.
template <class R>
struct Field {
  using Member = std::variant<float R::*, double R::*, int R::*, bool R::*>;

  std::string_view name;
  Member member;
  std::string_view unit;  // "" for flags and counts
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  // True: a file giving a value outside lo..hi is refused (the type alone does not keep it sane);
  // false: the range only documents what the code expects.
  bool refuse = false;

  double Get(const R& record) const {
    return std::visit([&](auto m) { return static_cast<double>(record.*m); }, member);
  }
  void Set(R& record, double value) const {
    std::visit(
        [&](auto m) {
          using T = std::remove_reference_t<decltype(record.*m)>;
          if constexpr (std::is_same_v<T, bool>)
            record.*m = value != 0.0;
          else
            record.*m = static_cast<T>(value);
        },
        member);
  }
  bool IsFlag() const { return std::holds_alternative<bool R::*>(member); }
  bool IsCount() const { return std::holds_alternative<int R::*>(member); }
};

template <class R>
using FieldTable = std::span<const Field<R>>;

// Shorthands for table rows: Num(name, member, unit, lo, hi) documents a range, Checked(...) also
// refuses a file value outside it, Flag(name, member) is a switch.
template <class R, class T>
constexpr Field<R> Num(std::string_view name, T R::*member, std::string_view unit,
                       double lo = -std::numeric_limits<double>::infinity(),
                       double hi = std::numeric_limits<double>::infinity()) {
  return Field<R>{name, member, unit, lo, hi, false};
}
template <class R, class T>
constexpr Field<R> Checked(std::string_view name, T R::*member, std::string_view unit, double lo, double hi) {
  return Field<R>{name, member, unit, lo, hi, true};
}
template <class R>
constexpr Field<R> Flag(std::string_view name, bool R::*member) {
  return Field<R>{name, member, "", 0.0, 1.0, false};
}

// The field called `name`; null when the table has none.
template <class R>
const Field<R>* FindField(FieldTable<R> table, std::string_view name) {
  for (const Field<R>& f : table)
    if (f.name == name) return &f;
  return nullptr;
}

// A field of one record paired with the field of the same name in another (a vehicle and a recording
// of it, a vehicle and its read-out). Built once; copying through the links then costs no lookups.
template <class A, class B>
struct FieldLink {
  const Field<A>* from;
  const Field<B>* to;
};

// Links every field of `toTable` that `fromTable` names too, in `toTable`'s order.
template <class A, class B>
std::vector<FieldLink<A, B>> LinkByName(FieldTable<A> fromTable, FieldTable<B> toTable) {
  std::vector<FieldLink<A, B>> links;
  for (const Field<B>& target : toTable)
    if (const Field<A>* source = FindField(fromTable, target.name)) links.push_back({source, &target});
  return links;
}

template <class A, class B>
void CopyFields(const std::vector<FieldLink<A, B>>& links, const A& from, B& to) {
  for (const FieldLink<A, B>& link : links) link.to->Set(to, link.from->Get(from));
}

}  // namespace game
