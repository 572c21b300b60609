#include "app/main_window.h"

#include <cstring>

namespace Tarvelin::MainWindow {

namespace {

// The clipboard, open for the lifetime of this object when opening worked.
class OpenClipboardScope {
public:
  explicit OpenClipboardScope(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
  OpenClipboardScope(const OpenClipboardScope &) = delete;
  OpenClipboardScope &operator=(const OpenClipboardScope &) = delete;
  ~OpenClipboardScope() {
    if (open_) CloseClipboard();
  }

  bool IsOpen() const { return open_; }

private:
  bool open_;
};

// A movable global memory block, freed unless ownership was handed on with Release.
class GlobalBlock {
public:
  explicit GlobalBlock(SIZE_T bytes) : block_(GlobalAlloc(GMEM_MOVEABLE, bytes)) {}
  GlobalBlock(const GlobalBlock &) = delete;
  GlobalBlock &operator=(const GlobalBlock &) = delete;
  ~GlobalBlock() {
    if (block_) GlobalFree(block_);
  }

  HGLOBAL Get() const { return block_; }
  void Release() { block_ = nullptr; }

private:
  HGLOBAL block_;
};

} // namespace

bool CopyToClipboard(const std::wstring &text) {
  OpenClipboardScope clipboard(Hwnd);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  // The text as it is, line ends untouched, plus one terminating zero code unit.
  const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
  GlobalBlock block(bytes);
  if (!block.Get()) return false;
  void *memory = GlobalLock(block.Get());
  if (!memory) return false;
  std::memcpy(memory, text.c_str(), bytes);
  GlobalUnlock(block.Get());
  if (!SetClipboardData(CF_UNICODETEXT, block.Get())) return false;
  // The system owns the block from here on.
  block.Release();
  return true;
}

} // namespace Tarvelin::MainWindow
