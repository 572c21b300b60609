#include "checks/wmi.h"

#include <windows.h>

#include <oleauto.h>
#include <wbemidl.h>
#include <wrl/client.h>

namespace Tarvelin::Probe {

namespace {

using Microsoft::WRL::ComPtr;

WmiPlatform g_platform{CoCreateInstance};

// Each enumeration step waits at most this long for the service's next object.
constexpr LONG kNextTimeoutMs = 15000;

// Owns one BSTR.
class Bstr {
public:
  Bstr() = default;
  Bstr(const Bstr &) = delete;
  Bstr &operator=(const Bstr &) = delete;
  ~Bstr() {
    if (value_) SysFreeString(value_);
  }

  void Reset(const wchar_t *text) {
    if (value_) SysFreeString(value_);
    value_ = SysAllocString(text);
  }
  BSTR Get() const { return value_; }

private:
  BSTR value_ = nullptr;
};

// Owns one VARIANT, initialised empty and cleared on destruction (clearing an
// empty VARIANT does nothing; it also frees whatever a failed read may have left).
class Variant {
public:
  Variant() { VariantInit(&value_); }
  Variant(const Variant &) = delete;
  Variant &operator=(const Variant &) = delete;
  ~Variant() { VariantClear(&value_); }

  VARIANT *Put() { return &value_; }
  const VARIANT &Get() const { return value_; }

private:
  VARIANT value_;
};

} // namespace

std::optional<std::vector<std::wstring>> QueryWmiStrings(const std::wstring &wmiNamespace, const std::wstring &query,
                                                         const std::wstring &property) noexcept {
  try {
    // Locals are destroyed in reverse order of declaration, so this order gives the
    // clean-up order on every path: enumerator, services, locator, then the strings
    // namespace, "WQL", query. Each holder releases or frees only what it obtained.
    Bstr queryText;
    Bstr language;
    Bstr namespacePath;
    ComPtr<IWbemLocator> locator;
    ComPtr<IWbemServices> services;
    ComPtr<IEnumWbemClassObject> enumerator;

    if (FAILED(g_platform.CreateInstance(__uuidof(WbemLocator), nullptr, CLSCTX_INPROC_SERVER, __uuidof(IWbemLocator),
                                         reinterpret_cast<void **>(locator.GetAddressOf()))))
      return std::nullopt;

    namespacePath.Reset(wmiNamespace.c_str());
    language.Reset(L"WQL");
    queryText.Reset(query.c_str());

    if (FAILED(locator->ConnectServer(namespacePath.Get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                      services.GetAddressOf())))
      return std::nullopt;
    if (FAILED(CoSetProxyBlanket(services.Get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE)))
      return std::nullopt;
    if (FAILED(services->ExecQuery(language.Get(), queryText.Get(),
                                   WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                   enumerator.GetAddressOf())))
      return std::nullopt;

    std::vector<std::wstring> texts;
    for (;;) {
      // Declared before the value so that the value is cleared before the object is released.
      ComPtr<IWbemClassObject> object;
      ULONG returned = 0;
      // A failure, a time-out or the end of the objects ends the list; it is not a failed query.
      HRESULT next = enumerator->Next(kNextTimeoutMs, 1, object.GetAddressOf(), &returned);
      if (FAILED(next) || returned == 0 || !object) break;

      Variant value;
      if (FAILED(object->Get(property.c_str(), 0, value.Put(), nullptr, nullptr))) return std::nullopt;
      const VARIANT &v = value.Get();
      // Only a string counts; the text ends at its first NUL.
      if (v.vt == VT_BSTR && v.bstrVal) texts.emplace_back(v.bstrVal);
    }
    return texts;
  } catch (...) {
    return std::nullopt;
  }
}

WmiPlatform &WmiSeam() { return g_platform; }

} // namespace Tarvelin::Probe
