/*
 * Test helpers that put content on the Windows clipboard and read Unicode text back, as other
 * programs would. Each public function holds the clipboard open only for its own duration, through
 * an RAII scope. Content goes into movable global blocks or a bitmap, held by wrappers that free
 * them unless SetClipboardData accepted them. Once accepted, the system owns them.
 */
#include "support/clipboard_text.h"

#include <cstring>

namespace Tarvelin::Testing {

namespace {

// The clipboard, open for this object's lifetime when opening worked.
class OpenClipboardScope {
public:
  // OpenClipboard fails while another window has the clipboard open; open_ records the result so
  // the destructor closes only what this object opened.
  explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }
  OpenClipboardScope(const OpenClipboardScope &) = delete;
  OpenClipboardScope &operator=(const OpenClipboardScope &) = delete;
  bool IsOpen() const { return open_; }

private:
  bool open_;
};

// A bitmap or memory block for the clipboard: deleted here unless the clipboard took it.
template <class Handle, auto Free> class ClipboardData {
public:
  explicit ClipboardData(Handle handle) : handle_(handle) {}
  ~ClipboardData() {
    if (handle_) Free(handle_);
  }
  ClipboardData(const ClipboardData &) = delete;
  ClipboardData &operator=(const ClipboardData &) = delete;
  bool PutOnClipboard(UINT format) {
    // A null handle (the allocation failed) or a refused SetClipboardData leaves handle_ set, so
    // the destructor frees it.
    if (!handle_ || !SetClipboardData(format, handle_)) return false;
    handle_ = nullptr; // the system's from here on
    return true;
  }

private:
  Handle handle_;
};

using Block = ClipboardData<HGLOBAL, GlobalFree>;

// A movable block holding a copy of the bytes; null when it cannot be made.
HGLOBAL BlockHolding(const void *bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  void *memory = block ? GlobalLock(block) : nullptr;
  if (!memory) {
    if (block) GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, bytes, size);
  GlobalUnlock(block);
  return block;
}

// The size counts the terminating null that CF_UNICODETEXT needs: two characters take (2 + 1) * 2
// = 6 bytes.
HGLOBAL TextBlock(const std::wstring &text) { return BlockHolding(text.c_str(), (text.size() + 1) * sizeof(wchar_t)); }

} // namespace

bool PutTextOnClipboard(HWND owner, const std::wstring &text) {
  const OpenClipboardScope clipboard(owner);
  // EmptyClipboard removes all earlier content and makes owner the clipboard's owner, so the call
  // replaces everything.
  if (!clipboard.IsOpen() || !EmptyClipboard()) return false;
  return Block(TextBlock(text)).PutOnClipboard(CF_UNICODETEXT);
}

bool PutMixedContentOnClipboard(HWND owner, UINT registered) {
  const OpenClipboardScope clipboard(owner);
  if (!clipboard.IsOpen() || !EmptyClipboard()) return false;
  const char data[] = "a program's own data";
  Block text(TextBlock(L"別人的內容"));
  Block own(BlockHolding(data, sizeof data));
  ClipboardData<HBITMAP, DeleteObject> bitmap(CreateBitmap(4, 4, 1, 32, nullptr));
  // If one format fails, the && skips the rest. Those stay in their wrappers and are freed, while
  // formats already placed remain on the clipboard.
  return text.PutOnClipboard(CF_UNICODETEXT) && own.PutOnClipboard(registered) && bitmap.PutOnClipboard(CF_BITMAP);
}

std::optional<ClipboardText> ReadClipboardText(HWND owner) {
  const OpenClipboardScope clipboard(owner);
  if (!clipboard.IsOpen()) return std::nullopt;
  std::optional<ClipboardText> result;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *text = static_cast<const wchar_t *>(GlobalLock(data))) {
      // Text stops at the first null. Bytes is GlobalSize, the size of the whole block, which can
      // exceed the text plus its terminator.
      result = ClipboardText{text, GlobalSize(data)};
      GlobalUnlock(data);
    }
  }
  return result;
}

} // namespace Tarvelin::Testing
