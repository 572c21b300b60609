#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Tarvelin::Probe {

// A fixed set of product names to look for in installed-program names. Case is ignored
// the invariant way, independent of any locale: ASCII letters match both cases, and K
// also matches U+212A KELVIN SIGN; every other character matches only itself.
class NamePattern {
public:
  enum class Anchor { Anywhere, Start };

  NamePattern(std::initializer_list<std::wstring_view> alternatives, Anchor anchor);

  bool Matches(std::wstring_view name) const;

private:
  std::vector<std::wstring> alternatives_; // case-folded
  Anchor anchor_;
};

// Android emulators: any alternative anywhere in the name. Built on first use.
const NamePattern &EmulatorRe();

// Other virtual-machine products: an alternative at the very start of the name.
const NamePattern &OtherVmRe();

} // namespace Tarvelin::Probe
