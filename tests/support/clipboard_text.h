#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace Tarvelin::Testing {

// Replaces the clipboard's content with `text` as Unicode text, as another program would.
bool PutTextOnClipboard(HWND owner, const std::wstring &text);

// Replaces the clipboard's content with text, a bitmap and data in the registered format (one
// a program made up for itself), all from one owner.
bool PutMixedContentOnClipboard(HWND owner, UINT registered);

struct ClipboardText {
  std::wstring Text;
  SIZE_T Bytes; // size of the block the clipboard holds
};

// The Unicode text on the clipboard, read the way a pasting program reads it; none when the
// clipboard cannot be opened or holds no text.
std::optional<ClipboardText> ReadClipboardText(HWND owner);

} // namespace Tarvelin::Testing
