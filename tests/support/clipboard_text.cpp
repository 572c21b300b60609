#include "support/clipboard_text.h"

#include <cstring>

namespace Tarvelin::Testing {

bool PutTextOnClipboard(HWND owner, const std::wstring &text) {
  if (!OpenClipboard(owner)) return false;
  EmptyClipboard();
  bool placed = false;
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    if (!placed) GlobalFree(block);
  }
  CloseClipboard();
  return placed;
}

std::optional<ClipboardText> ReadClipboardText(HWND owner) {
  if (!OpenClipboard(owner)) return std::nullopt;
  std::optional<ClipboardText> result;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
      result = ClipboardText{text, GlobalSize(data)};
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return result;
}

} // namespace Tarvelin::Testing
