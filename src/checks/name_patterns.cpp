/*
 * Matches installed-program names against fixed product-name lists, ignoring ASCII case. Each
 * alternative is folded once in the constructor, and Matches folds only the name's characters
 * while searching. The two accessors build their patterns once, on first call.
 */
#include "checks/name_patterns.h"

#include <algorithm>

namespace Tarvelin::Probe {

namespace {

// The invariant case equivalences that the product names need: a-z with A-Z, and the
// Kelvin sign with K. Nothing else folds (no Turkish i, no full-width letters).
wchar_t FoldCase(wchar_t c) {
  if (c >= L'a' && c <= L'z') return static_cast<wchar_t>(c - L'a' + L'A');
  if (c == L'\u212A') return L'K';
  return c;
}

// The pattern side was already folded by the constructor, so only the name character is folded
// here.
bool EqualFolded(wchar_t nameChar, wchar_t foldedPatternChar) { return FoldCase(nameChar) == foldedPatternChar; }

} // namespace

NamePattern::NamePattern(std::initializer_list<std::wstring_view> alternatives, Anchor anchor) : anchor_(anchor) {
  for (std::wstring_view alternative : alternatives) {
    std::wstring folded(alternative);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldCase);
    alternatives_.push_back(std::move(folded));
  }
}

bool NamePattern::Matches(std::wstring_view name) const {
  for (const std::wstring &alternative : alternatives_) {
    // substr clamps, so a name shorter than the alternative simply fails; "vmware player 17"
    // matches the Start pattern, while "Setup VMware Player" does not.
    std::wstring_view searched = anchor_ == Anchor::Start ? name.substr(0, alternative.size()) : name;
    if (std::search(searched.begin(), searched.end(), alternative.begin(), alternative.end(), EqualFolded) !=
        searched.end())
      return true;
  }
  return false;
}

const NamePattern &EmulatorRe() {
  static const NamePattern pattern(
      {L"BlueStacks", L"LDPlayer", L"雷電模擬器", L"Nox", L"夜神", L"MuMu", L"MEmu", L"逍遙"},
      NamePattern::Anchor::Anywhere);
  return pattern;
}

const NamePattern &OtherVmRe() {
  static const NamePattern pattern({L"VMware Workstation", L"VMware Player", L"Oracle VM VirtualBox"},
                                   NamePattern::Anchor::Start);
  return pattern;
}

} // namespace Tarvelin::Probe
