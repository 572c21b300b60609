#pragma once

#include <wrl/client.h>

namespace Tarvelin::Platform {

// Takes over the one reference that a call handed back. MinGW-w64's ComPtr::Attach adds a
// reference of its own, so it cannot be used for this.
template <class Interface> Microsoft::WRL::ComPtr<Interface> Adopt(Interface *pointer) {
  Microsoft::WRL::ComPtr<Interface> owned;
  *owned.GetAddressOf() = pointer;
  return owned;
}

} // namespace Tarvelin::Platform
