#pragma once

#include "checks/seam.h"
#include "checks/wmi.h"

#include <windows.h>

#include <oleauto.h>
#include <wbemidl.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Tarvelin::Testing {

// What a stand-in object answers when asked for a property.
struct FakeValue {
  // A failing result makes Get return it at once and leave the VARIANT untouched.
  HRESULT Result = WBEM_S_NO_ERROR;
  // Only VT_BSTR, VT_I4 and VT_ARRAY | VT_BSTR get a payload in Get; any other type sets just the
  // VARIANT's type.
  VARTYPE Type = VT_EMPTY;
  std::wstring Text;       // VT_BSTR: exactly these characters, NULs included
  bool NullString = false; // VT_BSTR without a string
};

inline FakeValue Named(std::wstring text) { return {WBEM_S_NO_ERROR, VT_BSTR, std::move(text)}; }
// VT_I4 comes back as 7, and VT_ARRAY | VT_BSTR as a one-element list; the text is used only for
// VT_BSTR.
inline FakeValue OfType(VARTYPE type) { return {WBEM_S_NO_ERROR, type, L""}; }
inline FakeValue NullString() { return {WBEM_S_NO_ERROR, VT_BSTR, L"", true}; }
// Get fails with WBEM_E_NOT_FOUND and writes nothing into the VARIANT.
inline FakeValue Refused() { return {HRESULT(WBEM_E_NOT_FOUND), VT_EMPTY, L""}; }

// One answer of IEnumWbemClassObject::Next.
struct FakeStep {
  HRESULT Result;
  // Kept apart from Returned, so a step can report one object while handing out no pointer (see
  // EmptyPointer).
  std::optional<FakeValue> Object; // none: no object handed out
  ULONG Returned;
};

inline FakeStep Object(FakeValue value) { return {WBEM_S_NO_ERROR, std::move(value), 1}; }
// The usual end of a result set: WBEM_S_FALSE with zero objects; TakeStep also gives this once the
// queue is empty.
inline FakeStep NoMoreObjects() { return {WBEM_S_FALSE, std::nullopt, 0}; }
inline FakeStep TimesOut() { return {WBEM_S_TIMEDOUT, std::nullopt, 0}; }
inline FakeStep NextFails(HRESULT result) { return {result, std::nullopt, 0}; }
// Claims one object returned and success, yet writes a null pointer into the caller's slot.
inline FakeStep EmptyPointer() { return {WBEM_S_NO_ERROR, std::nullopt, 1}; }

// Declared early because Counted keeps a reference to it; Drop and Unexpected are defined after
// FakeWmi since they write to its log.
class FakeWmi;

// Reference count shared by every interface of one stand-in; the last release is logged.
class Counted {
public:
  Counted(FakeWmi &world, std::wstring name) : world_(world), name_(std::move(name)) {}
  Counted(const Counted &) = delete;
  Counted &operator=(const Counted &) = delete;
  virtual ~Counted() = default;

  ULONG References() const { return references_; }
  const std::wstring &Name() const { return name_; }

protected:
  // Returns the new count, as AddRef must.
  ULONG Add() { return ++references_; }
  ULONG Drop();
  HRESULT Unexpected(const wchar_t *method);
  FakeWmi &World() { return world_; }

  // IUnknown and the named interface both get `self` as that interface's pointer, with one
  // reference added; any other IID gets a null pointer and E_NOINTERFACE.
  template <class Interface> HRESULT Answer(Interface *self, REFIID iid, void **out) {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(Interface)) {
      *out = self;
      Add();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }

private:
  FakeWmi &world_;
  std::wstring name_;
  ULONG references_ = 0;
};

// A class object whose only working method is Get; its storage belongs to FakeWmi, so a release to
// zero is logged but frees nothing.
class FakeObject : public IWbemClassObject, public Counted {
public:
  FakeObject(FakeWmi &world, std::wstring name, FakeValue value) : Counted(world, std::move(name)), value_(value) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
    return Answer<IWbemClassObject>(this, iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT *value, CIMTYPE *type, LONG *flavor) override;

  // This and every other unsupported method only logs "unexpected" and returns E_NOTIMPL, so any
  // call the script did not plan for shows up in the log.
  HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet **) override { return Unexpected(L"GetQualifierSet"); }
  HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT *, CIMTYPE) override { return Unexpected(L"Put"); }
  HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return Unexpected(L"Delete"); }
  HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT *, SAFEARRAY **) override {
    return Unexpected(L"GetNames");
  }
  HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return Unexpected(L"BeginEnumeration"); }
  HRESULT STDMETHODCALLTYPE Next(LONG, BSTR *, VARIANT *, CIMTYPE *, LONG *) override { return Unexpected(L"Next"); }
  HRESULT STDMETHODCALLTYPE EndEnumeration() override { return Unexpected(L"EndEnumeration"); }
  HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet **) override {
    return Unexpected(L"GetPropertyQualifierSet");
  }
  HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject **) override { return Unexpected(L"Clone"); }
  HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR *) override { return Unexpected(L"GetObjectText"); }
  HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject **) override {
    return Unexpected(L"SpawnDerivedClass");
  }
  HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject **) override { return Unexpected(L"SpawnInstance"); }
  HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject *) override { return Unexpected(L"CompareTo"); }
  HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR *) override { return Unexpected(L"GetPropertyOrigin"); }
  HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return Unexpected(L"InheritsFrom"); }
  HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject **, IWbemClassObject **) override {
    return Unexpected(L"GetMethod");
  }
  HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject *, IWbemClassObject *) override {
    return Unexpected(L"PutMethod");
  }
  HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return Unexpected(L"DeleteMethod"); }
  HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return Unexpected(L"BeginMethodEnumeration"); }
  HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR *, IWbemClassObject **, IWbemClassObject **) override {
    return Unexpected(L"NextMethod");
  }
  HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return Unexpected(L"EndMethodEnumeration"); }
  HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet **) override {
    return Unexpected(L"GetMethodQualifierSet");
  }
  HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR *) override { return Unexpected(L"GetMethodOrigin"); }

private:
  // The same answer for each Get, whatever property name is asked for.
  FakeValue value_;
};

// Next is its only working method; all the others log as unexpected.
class FakeEnumerator : public IEnumWbemClassObject, public Counted {
public:
  using Counted::Counted;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
    return Answer<IEnumWbemClassObject>(this, iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject **objects, ULONG *returned) override;

  HRESULT STDMETHODCALLTYPE Reset() override { return Unexpected(L"Reset"); }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink *) override { return Unexpected(L"NextAsync"); }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject **) override { return Unexpected(L"Clone"); }
  HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return Unexpected(L"Skip"); }
};

// The services proxy; CoSetProxyBlanket reaches it through IClientSecurity.
class FakeServices : public IWbemServices, public IClientSecurity, public Counted {
public:
  using Counted::Counted;

  // IClientSecurity is checked first and cast so the caller gets that interface's table; every
  // other IID, IUnknown included, goes through Answer as IWbemServices.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
    if (iid == __uuidof(IClientSecurity)) {
      *out = static_cast<IClientSecurity *>(this);
      Add();
      return S_OK;
    }
    return Answer<IWbemServices>(this, iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  // Logs every argument and returns BlanketResult as is, success codes included.
  HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown *proxy, DWORD authentication, DWORD authorization, OLECHAR *principal,
                                       DWORD level, DWORD impersonation, void *identity, DWORD capabilities) override;
  // Logs the language, the query text, the flags and whether a context was passed, then hands out
  // the enumerator unless ExecResult fails.
  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext *context,
                                      IEnumWbemClassObject **enumerator) override;

  HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown *, DWORD *, DWORD *, OLECHAR **, DWORD *, DWORD *, void **,
                                         DWORD *) override {
    return Unexpected(L"QueryBlanket");
  }
  HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown *, IUnknown **) override { return Unexpected(L"CopyProxy"); }
  HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext *, IWbemServices **,
                                          IWbemCallResult **) override {
    return Unexpected(L"OpenNamespace");
  }
  HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink *) override { return Unexpected(L"CancelAsyncCall"); }
  HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink **) override {
    return Unexpected(L"QueryObjectSink");
  }
  HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext *, IWbemClassObject **,
                                      IWbemCallResult **) override {
    return Unexpected(L"GetObject");
  }
  HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"GetObjectAsync");
  }
  HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject *, LONG, IWbemContext *, IWbemCallResult **) override {
    return Unexpected(L"PutClass");
  }
  HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject *, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"PutClassAsync");
  }
  HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext *, IWbemCallResult **) override {
    return Unexpected(L"DeleteClass");
  }
  HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"DeleteClassAsync");
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **) override {
    return Unexpected(L"CreateClassEnum");
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"CreateClassEnumAsync");
  }
  HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject *, LONG, IWbemContext *, IWbemCallResult **) override {
    return Unexpected(L"PutInstance");
  }
  HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject *, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"PutInstanceAsync");
  }
  HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext *, IWbemCallResult **) override {
    return Unexpected(L"DeleteInstance");
  }
  HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"DeleteInstanceAsync");
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR, LONG, IWbemContext *, IEnumWbemClassObject **) override {
    return Unexpected(L"CreateInstanceEnum");
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"CreateInstanceEnumAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext *, IWbemObjectSink *) override {
    return Unexpected(L"ExecQueryAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext *,
                                                  IEnumWbemClassObject **) override {
    return Unexpected(L"ExecNotificationQuery");
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext *,
                                                       IWbemObjectSink *) override {
    return Unexpected(L"ExecNotificationQueryAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext *, IWbemClassObject *,
                                       IWbemClassObject **, IWbemCallResult **) override {
    return Unexpected(L"ExecMethod");
  }
  HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext *, IWbemClassObject *,
                                            IWbemObjectSink *) override {
    return Unexpected(L"ExecMethodAsync");
  }
};

class FakeLocator : public IWbemLocator, public Counted {
public:
  using Counted::Counted;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void **out) override {
    return Answer<IWbemLocator>(this, iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Add(); }
  ULONG STDMETHODCALLTYPE Release() override { return Drop(); }

  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR path, const BSTR user, const BSTR password, const BSTR locale,
                                          LONG flags, const BSTR authority, IWbemContext *context,
                                          IWbemServices **services) override;
};

// One scripted WMI service for the lifetime of this object: QueryWmiStrings gets its
// locator from here. Each call answers as scripted and is written to the log, as is the
// last release of every stand-in.
class FakeWmi {
public:
  // current_ lets the static CreateInstance, which the seam calls with no context, find this
  // object; it is cleared again on destruction.
  FakeWmi() : seam_(Probe::WmiSeam(), {CreateInstance}) { current_ = this; }
  ~FakeWmi() { current_ = nullptr; }
  FakeWmi(const FakeWmi &) = delete;
  FakeWmi &operator=(const FakeWmi &) = delete;

  HRESULT CreateResult = S_OK;
  // Only failure codes pass through; for any success code ConnectServer still returns
  // WBEM_S_NO_ERROR.
  HRESULT ConnectResult = WBEM_S_NO_ERROR;
  // Returned unchanged, so a test can also script a success code other than S_OK.
  HRESULT BlanketResult = S_OK;
  // As ConnectResult: only failure codes reach the caller, and a failure hands out no enumerator.
  HRESULT ExecResult = WBEM_S_NO_ERROR;
  std::deque<FakeStep> Steps; // Next's answers in order; after the last, no more objects

  const std::vector<std::wstring> &Log() const { return log_; }
  void Write(std::wstring line) { log_.push_back(std::move(line)); }

  // Names of the stand-ins still referenced by someone.
  std::vector<std::wstring> StillHeld() const {
    std::vector<std::wstring> held;
    // Fixed order: locator, services, enumerator, then the objects in hand-out order. For example,
    // if everything was released except the second object, the result is {"object 2"}.
    for (const Counted *fake : {static_cast<const Counted *>(&locator_), static_cast<const Counted *>(&services_),
                                static_cast<const Counted *>(&enumerator_)})
      if (fake->References() > 0) held.push_back(fake->Name());
    for (const auto &object : objects_)
      if (object->References() > 0) held.push_back(object->Name());
    return held;
  }

  // Hand-outs, each with one reference for the receiver.
  IWbemServices *HandOutServices() {
    // The same services_ comes back on every call, each time with one more reference, so two
    // connections need two releases.
    services_.AddRef();
    return &services_;
  }
  IEnumWbemClassObject *HandOutEnumerator() {
    enumerator_.AddRef();
    return &enumerator_;
  }
  FakeStep TakeStep() {
    // An empty script therefore ends the result set at once; each scripted step is used exactly
    // once.
    if (Steps.empty()) return NoMoreObjects();
    FakeStep step = Steps.front();
    Steps.pop_front();
    return step;
  }
  IWbemClassObject *HandOutObject(const FakeValue &value) {
    // A new object for each step, named by its 1-based position, so the first is "object 1". The
    // unique_ptr keeps it alive after its last release, which lets StillHeld and the log still
    // name it.
    objects_.push_back(std::make_unique<FakeObject>(*this, L"object " + std::to_wstring(objects_.size() + 1), value));
    objects_.back()->AddRef();
    return objects_.back().get();
  }

private:
  // Logs whether the CLSID, the outer object and the IID were the expected ones, but the answer
  // does not depend on them; only the log shows a mismatch.
  static HRESULT WINAPI CreateInstance(REFCLSID type, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID *out) {
    FakeWmi &world = *current_;
    world.Write(std::wstring(L"CoCreateInstance ") + (type == __uuidof(WbemLocator) ? L"WbemLocator" : L"other") +
                (outer ? L" outer" : L" no outer") + L" context=" + std::to_wstring(context) + L" " +
                (iid == __uuidof(IWbemLocator) ? L"IWbemLocator" : L"other interface"));
    *out = nullptr;
    // *out is already null here, so a scripted failure leaves the caller no pointer.
    if (FAILED(world.CreateResult)) return world.CreateResult;
    world.locator_.AddRef();
    *out = static_cast<IWbemLocator *>(&world.locator_);
    return S_OK;
  }

  // Static because the seam takes a plain function; it holds the FakeWmi built most recently.
  static inline FakeWmi *current_ = nullptr;
  // Initialised from the current WMI seam with only CreateInstance set in the platform.
  ScopedSeam<Probe::WmiPlatform> seam_;
  std::vector<std::wstring> log_;
  FakeLocator locator_{*this, L"locator"};
  FakeServices services_{*this, L"services"};
  FakeEnumerator enumerator_{*this, L"enumerator"};
  std::vector<std::unique_ptr<FakeObject>> objects_;
};

// A release at zero is logged and returns 0 instead of wrapping the unsigned count, so extra
// releases show up in the log rather than as a huge count.
inline ULONG Counted::Drop() {
  if (references_ == 0) {
    world_.Write(L"release of unreferenced " + name_);
    return 0;
  }
  if (--references_ == 0) world_.Write(L"release " + name_);
  return references_;
}

// E_NOTIMPL lets the code under test see a failure, while the log names the method that was
// called.
inline HRESULT Counted::Unexpected(const wchar_t *method) {
  world_.Write(L"unexpected " + name_ + L"." + method);
  return E_NOTIMPL;
}

namespace FakeWmiText {

// Logs only whether a pointer was passed, never its address or contents, so log lines are the same
// from run to run.
inline std::wstring Null(const void *pointer) { return pointer ? L"set" : L"null"; }
inline std::wstring Number(long long value) { return std::to_wstring(value); }

} // namespace FakeWmiText

inline HRESULT FakeLocator::ConnectServer(const BSTR path, const BSTR user, const BSTR password, const BSTR locale,
                                          LONG flags, const BSTR authority, IWbemContext *context,
                                          IWbemServices **services) {
  using namespace FakeWmiText;
  // A null path is written as "(null)" rather than dereferenced.
  World().Write(L"ConnectServer " + std::wstring(path ? path : L"(null)") + L" user=" + Null(user) + L" password=" +
                Null(password) + L" locale=" + Null(locale) + L" flags=" + Number(flags) + L" authority=" +
                Null(authority) + L" context=" + Null(context));
  *services = nullptr;
  if (FAILED(World().ConnectResult)) return World().ConnectResult;
  *services = World().HandOutServices();
  return WBEM_S_NO_ERROR;
}

inline HRESULT FakeServices::SetBlanket(IUnknown *proxy, DWORD authentication, DWORD authorization, OLECHAR *principal,
                                        DWORD level, DWORD impersonation, void *identity, DWORD capabilities) {
  using namespace FakeWmiText;
  // The proxy counts as "services" only if it is the IWbemServices view of this object; the
  // IClientSecurity pointer or any other object logs "other proxy".
  World().Write(L"SetBlanket " +
                std::wstring(proxy == static_cast<IWbemServices *>(this) ? L"services" : L"other proxy") +
                L" authentication=" + Number(authentication) + L" authorization=" + Number(authorization) +
                L" principal=" + Null(principal) + L" level=" + Number(level) + L" impersonation=" +
                Number(impersonation) + L" identity=" + Null(identity) + L" capabilities=" + Number(capabilities));
  return World().BlanketResult;
}

inline HRESULT FakeServices::ExecQuery(const BSTR language, const BSTR query, LONG flags, IWbemContext *context,
                                       IEnumWbemClassObject **enumerator) {
  using namespace FakeWmiText;
  World().Write(L"ExecQuery " + std::wstring(language ? language : L"(null)") + L" " +
                std::wstring(query ? query : L"(null)") + L" flags=" + Number(flags) + L" context=" + Null(context));
  *enumerator = nullptr;
  // Fails before any hand-out, so the enumerator stays unreferenced.
  if (FAILED(World().ExecResult)) return World().ExecResult;
  *enumerator = World().HandOutEnumerator();
  return WBEM_S_NO_ERROR;
}

inline HRESULT FakeEnumerator::Next(LONG timeout, ULONG count, IWbemClassObject **objects, ULONG *returned) {
  using namespace FakeWmiText;
  World().Write(L"Next timeout=" + Number(timeout) + L" count=" + Number(count));
  FakeStep step = World().TakeStep();
  // Only objects[0] is written, whatever count was asked for; a step with a value makes a fresh
  // object carrying one reference for the caller.
  objects[0] = step.Object ? World().HandOutObject(*step.Object) : nullptr;
  *returned = step.Returned;
  return step.Result;
}

// "cleared" in the log shows whether the caller passed the VARIANT in as VT_EMPTY.
inline HRESULT FakeObject::Get(LPCWSTR name, LONG flags, VARIANT *value, CIMTYPE *type, LONG *flavor) {
  using namespace FakeWmiText;
  World().Write(L"Get " + Name() + L" " + std::wstring(name ? name : L"(null)") + L" flags=" + Number(flags) +
                L" value=" + (value->vt == VT_EMPTY ? L"cleared" : L"not cleared") + L" type=" + Null(type) +
                L" flavor=" + Null(flavor));
  // Returns before touching the VARIANT, so the caller's value keeps whatever it held before the
  // call.
  if (FAILED(value_.Result)) return value_.Result;
  value->vt = value_.Type;
  switch (value_.Type) {
  case VT_BSTR:
    // The length comes from size() rather than the first NUL, so embedded NULs survive: L"a\0b"
    // gives a three-character BSTR. NullString gives VT_BSTR with a null bstrVal.
    value->bstrVal =
        value_.NullString ? nullptr : SysAllocStringLen(value_.Text.data(), static_cast<UINT>(value_.Text.size()));
    break;
  case VT_I4: value->lVal = 7; break;
  case VT_ARRAY | VT_BSTR: {
    // A zero-based one-element array; SafeArrayPutElement stores its own copy of a BSTR, so the
    // local string is freed right after.
    value->parray = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG index = 0;
    BSTR element = SysAllocString(L"in a list");
    SafeArrayPutElement(value->parray, &index, element);
    SysFreeString(element);
    break;
  }
  // Any other type sets only vt, leaving the payload as the caller passed it.
  default: break;
  }
  return WBEM_S_NO_ERROR;
}

} // namespace Tarvelin::Testing
