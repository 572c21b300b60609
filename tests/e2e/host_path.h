#pragma once

#include <string>

namespace Tarvelin::Testing {

// A path that the build wrote in, as this process sees it: under Wine a Unix path becomes
// the same file on drive Z:.
inline std::wstring HostPath(const char *path) {
  std::wstring out;
  if (path[0] == '/') out = L"Z:";
  for (const char *c = path; *c != '\0'; ++c)
    out += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return out;
}

} // namespace Tarvelin::Testing
