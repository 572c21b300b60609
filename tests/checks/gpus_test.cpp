/*
 * Tests the adapter listing: VenDevRe's search for vendor and device ids, ReadVramBytes' reading
 * of video memory from one driver key, and ListGpus' walk over the instance subkeys of the display
 * class key. Each test builds its own class key in a RegistryFixture scratch tree through Write
 * and Sub, and ListGpus reads from there. Listing failures come from FakeListSubkeys, installed
 * through GpuListingSeam and driven by the shared g_listing. Access denial comes from RefusedKey
 * and allocation failures from AllocationWatch. In these cases ListGpus returns the adapters it
 * found instead of failing.
 */
#include "checks/gpus.h"
#include "checks/seam.h"
#include "support/allocation_watch.h"
#include "support/registry_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace Tarvelin;
using namespace Tarvelin::Probe;
using Tarvelin::Testing::AllocationWatch;
using Tarvelin::Testing::RegistryFixture;
using Tarvelin::Testing::ScratchKey;

namespace {

// The display class key as RegistryFixture::LocalMachine gives it; Sub appends an instance subkey
// name.
const std::wstring kClass =
    RegistryFixture::LocalMachine(L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}");
constexpr int64_t kGiB = 1073741824;

std::wstring Sub(const std::wstring &name) { return kClass + L"\\" + name; }

// One driver instance: text values written only when given.
struct Instance {
  // An optional text field left empty means the value is not written at all, which differs from
  // writing an empty string, as the description cases show.
  Instance(std::wstring name, std::optional<std::wstring> description, std::optional<std::wstring> deviceId,
           std::optional<uint64_t> vram = std::nullopt)
      : Name(std::move(name)), Description(std::move(description)), DeviceId(std::move(deviceId)), Vram(vram) {}

  std::wstring Name;
  std::optional<std::wstring> Description;
  std::optional<std::wstring> DeviceId;
  std::optional<uint64_t> Vram; // as a REG_QWORD "HardwareInformation.qwMemorySize"
};

// The key is created first, so an instance with no values still appears as a subkey during the
// walk.
void Write(const ScratchKey &scratch, const Instance &instance) {
  scratch.CreateKey(Sub(instance.Name));
  if (instance.Description) scratch.SetText(Sub(instance.Name), L"DriverDesc", *instance.Description);
  if (instance.DeviceId) scratch.SetText(Sub(instance.Name), L"MatchingDeviceId", *instance.DeviceId);
  if (instance.Vram) scratch.SetQword(Sub(instance.Name), L"HardwareInformation.qwMemorySize", *instance.Vram);
}

// Builds the Gpu that ListGpus is expected to return for a 10DE id: vendor NVIDIA, VenDev in upper
// case, and memory 0 unless given.
Gpu Nvidia(const std::wstring &name, const wchar_t *device = L"2684", int64_t vram = 0) {
  return {name, L"NVIDIA", L"VEN_10DE&DEV_" + std::wstring(device), vram};
}

// ---------------------------------------------------------------- the matcher

TEST(VenDevRe, FindsTheLeftmostWholeMatch) {
  // The search takes the leftmost place where VEN_, four upper-case hex digits, &DEV_ and four
  // more follow one another. An invalid id such as VEN_XYZ1 or DEV_12G4 is passed over for a later
  // whole match, and nothing has to follow the device digits. Lower-case letters, three digits, an
  // underscore separator or full-width digits give no match.
  const struct {
    const wchar_t *text;
    const wchar_t *vendor; // nullptr: no match
    const wchar_t *device;
  } cases[] = {
      {L"PCI\\VEN_10DE&DEV_2684&SUBSYS_16F110DE", L"10DE", L"2684"},
      {L"VEN_1002&DEV_73BF", L"1002", L"73BF"},
      {L"PCI\\VEN_XYZ1&VEN_8086&DEV_3E92", L"8086", L"3E92"},
      {L"PCI\\VEN_10DE&DEV_12G4&VEN_8086&DEV_3E92", L"8086", L"3E92"},
      {L"VEN_VEN_10DE&DEV_1234", L"10DE", L"1234"},
      {L"PCI\\VEN_10DE&DEV_2684VEN_1002&DEV_0001", L"10DE", L"2684"},
      {L"PCI\\ven_10de&dev_2684", nullptr, nullptr},
      {L"PCI\\VEN_10de&DEV_2684", nullptr, nullptr},
      {L"PCI\\VEN_10DE&DEV_268", nullptr, nullptr},
      {L"PCI\\VEN_10DE_DEV_2684", nullptr, nullptr},
      {L"PCI\\VEN_１０DE&DEV_2684", nullptr, nullptr}, // full-width digits are not hexadecimal
      {L"", nullptr, nullptr},
  };
  for (const auto &c : cases) {
    std::optional<VenDevMatch> match = VenDevRe.Search(c.text);
    ASSERT_EQ(match.has_value(), c.vendor != nullptr) << c.text;
    if (match) {
      EXPECT_EQ(match->Vendor, c.vendor);
      EXPECT_EQ(match->Device, c.device);
    }
  }
}

// ---------------------------------------------------------------- ReadVramBytes

std::vector<uint8_t> Bytes(uint64_t value, size_t length) {
  std::vector<uint8_t> bytes;
  // Lays value out little-endian in up to eight bytes and fills any byte past the eighth with
  // 0xEE; for example Bytes(0x10000, 3) is 00 00 01, and Bytes(x, 12) ends in four 0xEE bytes that
  // a reader must ignore.
  for (size_t i = 0; i < length; ++i)
    bytes.push_back(static_cast<uint8_t>(i < 8 ? value >> (8 * i) : 0xEE));
  return bytes;
}

// A registry value type with raw data written unchanged, so a type and a length that disagree can
// be stored.
struct Stored {
  DWORD Type;
  std::vector<uint8_t> Data;
};

// The table shows the reading order. qwMemorySize is used when it holds at least eight bytes of
// any non-text type, read little-endian from the first eight as a signed 64-bit number. Otherwise
// MemorySize is read as an unsigned 32-bit number from its first four bytes, where 4 and 6 bytes
// are taken but 3 and 8 are not. With neither, the result is 0. For example, a 7-byte qwMemorySize
// beside a DWORD 0x80000000 gives 2147483648.
TEST(ReadVramBytes, EveryFormAndLength) {
  // With the top bit set this reads as a negative int64_t, which the cases expect unchanged.
  const uint64_t top = 0x8000000000000001ull;
  const struct {
    const char *label;
    std::optional<Stored> wide, narrow; // qwMemorySize, MemorySize
    int64_t expected;
  } cases[] = {
      {"64-bit value", Stored{REG_QWORD, Bytes(8 * kGiB, 8)}, Stored{REG_DWORD, Bytes(1, 4)}, 8 * kGiB},
      {"64-bit value with the top bit set", Stored{REG_QWORD, Bytes(top, 8)}, std::nullopt, static_cast<int64_t>(top)},
      {"DWORD type with 8 bytes is 64-bit", Stored{REG_DWORD, Bytes(12 * kGiB, 8)}, std::nullopt, 12 * kGiB},
      {"8 binary bytes", Stored{REG_BINARY, Bytes(6 * kGiB, 8)}, std::nullopt, 6 * kGiB},
      {"8 binary bytes, top bit set", Stored{REG_BINARY, Bytes(top, 8)}, std::nullopt, static_cast<int64_t>(top)},
      {"12 binary bytes: the first 8", Stored{REG_BINARY, Bytes(3 * kGiB, 12)}, std::nullopt, 3 * kGiB},
      {"REG_NONE bytes", Stored{REG_NONE, Bytes(5 * kGiB, 8)}, std::nullopt, 5 * kGiB},
      {"7 bytes and nothing else", Stored{REG_BINARY, Bytes(4 * kGiB, 7)}, std::nullopt, 0},
      {"7 bytes, then the 32-bit value", Stored{REG_BINARY, Bytes(4 * kGiB, 7)},
       Stored{REG_DWORD, Bytes(0x80000000, 4)}, 2147483648},
      {"32-bit value with the top bit set", std::nullopt, Stored{REG_DWORD, Bytes(0xFFFFFFFF, 4)}, 4294967295},
      {"4-byte QWORD is 32-bit, not 64-bit", Stored{REG_QWORD, Bytes(2 * kGiB, 4)}, Stored{REG_BINARY, Bytes(512, 4)},
       512},
      {"text is no form", Stored{REG_SZ, {'8', 0, 0, 0}}, Stored{REG_BINARY, Bytes(0xF0000000, 4)}, 0xF0000000},
      {"6 binary bytes: the first 4, unsigned", std::nullopt, Stored{REG_BINARY, Bytes(0x1FFFFFFFFull, 6)}, 0xFFFFFFFF},
      {"3 binary bytes", std::nullopt, Stored{REG_BINARY, Bytes(0x10000, 3)}, 0},
      {"8-byte MemorySize is not the 32-bit form", std::nullopt, Stored{REG_DWORD, Bytes(kGiB, 8)}, 0},
      {"empty bytes", Stored{REG_BINARY, {}}, Stored{REG_BINARY, {}}, 0},
      {"nothing", std::nullopt, std::nullopt, 0},
  };
  for (const auto &c : cases) {
    RegistryFixture fixture;
    fixture.Scratch().CreateKey(Sub(L"0000"));
    if (c.wide) fixture.Scratch().SetRaw(Sub(L"0000"), L"HardwareInformation.qwMemorySize", c.wide->Type, c.wide->Data);
    if (c.narrow)
      fixture.Scratch().SetRaw(Sub(L"0000"), L"HardwareInformation.MemorySize", c.narrow->Type, c.narrow->Data);
    RegKey key = OpenKey(fixture.Scratch().Get(), Sub(L"0000"));
    ASSERT_TRUE(key);
    EXPECT_EQ(ReadVramBytes(key.Get()), c.expected) << c.label;
  }
}

// ---------------------------------------------------------------- ListGpus

TEST(ListGpus, NoClassKey) {
  RegistryFixture fixture;
  // Both without the class key and with an empty one, ListGpus gives an empty list.
  EXPECT_TRUE(ListGpus().empty());
  fixture.Scratch().CreateKey(kClass);
  EXPECT_TRUE(ListGpus().empty());
}

TEST(ListGpus, Rules) {
  const std::wstring rtx = L"NVIDIA GeForce RTX 4090";
  const struct {
    const char *label;
    std::vector<Instance> instances;
    std::vector<Gpu> expected;
  } cases[] = {
      {"the three vendors",
       {{L"0000", rtx, L"PCI\\VEN_10DE&DEV_2684&SUBSYS_16F110DE", 24 * kGiB},
        {L"0001", L"AMD Radeon RX 7900 XTX", L"PCI\\VEN_1002&DEV_744C", 16 * kGiB},
        {L"0002", L"Intel(R) UHD Graphics 770", L"PCI\\VEN_8086&DEV_A780", std::nullopt}},
       {Nvidia(rtx, L"2684", 24 * kGiB),
        {L"AMD Radeon RX 7900 XTX", L"AMD", L"VEN_1002&DEV_744C", 16 * kGiB},
        {L"Intel(R) UHD Graphics 770", L"Intel", L"VEN_8086&DEV_A780", 0}}},
      {"duplicate keeps the first one's memory",
       {{L"0000", rtx, L"PCI\\VEN_10DE&DEV_2684", 24 * kGiB}, {L"0001", rtx, L"PCI\\VEN_10DE&DEV_2684", 8 * kGiB}},
       {Nvidia(rtx, L"2684", 24 * kGiB)}},
      {"same name, other device: both",
       {{L"0000", rtx, L"PCI\\VEN_10DE&DEV_2684"}, {L"0001", rtx, L"PCI\\VEN_10DE&DEV_2704"}},
       {Nvidia(rtx, L"2684"), Nvidia(rtx, L"2704")}},
      {"names differing in case: both",
       {{L"0000", L"GeForce", L"PCI\\VEN_10DE&DEV_2684"}, {L"0001", L"GEFORCE", L"PCI\\VEN_10DE&DEV_2684"}},
       {Nvidia(L"GeForce"), Nvidia(L"GEFORCE")}},
      {"lower-case device id", {{L"0000", rtx, L"pci\\ven_10de&dev_26a4&subsys_0000"}}, {Nvidia(rtx, L"26A4")}},
      {"description kept as read",
       {{L"0000", L"  Quadro \t", L"PCI\\VEN_10DE&DEV_1C30"}},
       {Nvidia(L"  Quadro \t", L"1C30")}},
      {"other vendor", {{L"0000", L"Red Hat QXL", L"PCI\\VEN_1B36&DEV_0100"}}, {}},
      {"no ids", {{L"0000", rtx, L"PCI\\CC_0300"}}, {}},
      {"bad hex id", {{L"0000", rtx, L"PCI\\VEN_10DE&DEV_26Z4"}}, {}},
      {"VEN_ twice", {{L"0000", rtx, L"PCI\\VEN_10DE&VEN_8086&DEV_3E92"}}, {{rtx, L"Intel", L"VEN_8086&DEV_3E92", 0}}},
      {"too short", {{L"0000", rtx, L"PCI"}, {L"0001", rtx, L""}, {L"0002", rtx, std::nullopt}}, {}},
      {"not on PCI",
       {{L"0000", rtx, L"ACPI\\VEN_10DE&DEV_2684"},
        {L"0001", rtx, L" PCI\\VEN_10DE&DEV_2684"},
        {L"0002", rtx, L"PCI_VEN_10DE&DEV_2684"}},
       {}},
      {"description missing or empty",
       {{L"0000", std::nullopt, L"PCI\\VEN_10DE&DEV_2684"}, {L"0001", L"", L"PCI\\VEN_10DE&DEV_2684"}},
       {}},
      {"instance names",
       {{L"000", rtx, L"PCI\\VEN_10DE&DEV_0001"},
        {L"00001", rtx, L"PCI\\VEN_10DE&DEV_0002"},
        {L"00a0", rtx, L"PCI\\VEN_10DE&DEV_0003"},
        {L"Properties", rtx, L"PCI\\VEN_10DE&DEV_0004"},
        {L"0 01", rtx, L"PCI\\VEN_10DE&DEV_0005"},
        {L"0006", rtx, L"PCI\\VEN_10DE&DEV_0006"},
        {L"٠٠٠٧", rtx, L"PCI\\VEN_10DE&DEV_0007"},      // Arabic-Indic digits
        {L"０００８", rtx, L"PCI\\VEN_10DE&DEV_0008"}}, // full-width digits
       {Nvidia(rtx, L"0006"), Nvidia(rtx, L"0007"), Nvidia(rtx, L"0008")}},
  };
  for (const auto &c : cases) {
    RegistryFixture fixture;
    for (const Instance &instance : c.instances)
      Write(fixture.Scratch(), instance);
    EXPECT_EQ(ListGpus(), c.expected) << c.label;
  }
}

TEST(ListGpus, ValuesOfOtherTypesCountAsMissing) {
  // Each instance has one value of a wrong type: DriverDesc as a DWORD, or MatchingDeviceId as
  // binary UTF-16 bytes or as REG_MULTI_SZ. These count as missing, while a DriverDesc stored as
  // REG_EXPAND_SZ is accepted, so only 0003 is listed.
  RegistryFixture fixture;
  Write(fixture.Scratch(), {L"0000", std::nullopt, L"PCI\\VEN_10DE&DEV_2684"});
  fixture.Scratch().SetDword(Sub(L"0000"), L"DriverDesc", 1);
  Write(fixture.Scratch(), {L"0001", L"GeForce", std::nullopt});
  fixture.Scratch().SetRaw(Sub(L"0001"), L"MatchingDeviceId", REG_BINARY,
                           Testing::Utf16Bytes(L"PCI\\VEN_10DE&DEV_2684"));
  Write(fixture.Scratch(), {L"0002", L"GeForce", std::nullopt});
  fixture.Scratch().SetText(Sub(L"0002"), L"MatchingDeviceId", L"PCI\\VEN_10DE&DEV_2684", REG_MULTI_SZ);
  Write(fixture.Scratch(), {L"0003", std::nullopt, L"PCI\\VEN_10DE&DEV_2684"});
  fixture.Scratch().SetText(Sub(L"0003"), L"DriverDesc", L"Expanded", REG_EXPAND_SZ);
  EXPECT_EQ(ListGpus(), std::vector<Gpu>{Nvidia(L"Expanded")});
}

// Takes every access away from one key for the lifetime of this object; the owner may
// still give it back, which the destructor does so that the scratch tree can go.
class RefusedKey {
public:
  // Installs an empty DACL, which grants no access to anyone.
  RefusedKey(HKEY parent, const std::wstring &path) : parent_(parent), path_(path) { Set(&empty_); }
  // A null DACL grants every access, so the fixture can delete the key afterwards.
  ~RefusedKey() { Set(nullptr); }

private:
  void Set(PACL dacl) {
    // empty_ is initialized here, before the descriptor refers to it; the constructor's call is
    // its first initialization.
    InitializeAcl(&empty_, sizeof empty_, ACL_REVISION);
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE); // a null DACL grants everything
    HKEY key = nullptr;
    // Only WRITE_DAC is requested, which the owner can still obtain while the DACL is empty.
    ASSERT_EQ(RegOpenKeyExW(parent_, path_.c_str(), 0, WRITE_DAC, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor), ERROR_SUCCESS);
    RegCloseKey(key);
  }

  HKEY parent_;
  std::wstring path_;
  ACL empty_;
};

TEST(ListGpus, RefusedAdapterKeyEndsTheWalk) {
  RegistryFixture fixture;
  // 0000 and 0001 repeat adapter A, so only the first, with 1 GiB, is kept; 0003 is refused, and
  // the expected list stops before it, so D in 0004 is never listed.
  Write(fixture.Scratch(), {L"0000", L"A", L"PCI\\VEN_10DE&DEV_0001", kGiB});
  Write(fixture.Scratch(), {L"0001", L"A", L"PCI\\VEN_10DE&DEV_0001", 2 * kGiB});
  Write(fixture.Scratch(), {L"0002", L"B", L"PCI\\VEN_10DE&DEV_0002"});
  Write(fixture.Scratch(), {L"0003", L"C", L"PCI\\VEN_10DE&DEV_0003"});
  Write(fixture.Scratch(), {L"0004", L"D", L"PCI\\VEN_10DE&DEV_0004"});
  RefusedKey refused(fixture.Scratch().Get(), Sub(L"0003"));
  LSTATUS status = ERROR_SUCCESS;
  // Confirms that the refusal is in force, with ERROR_ACCESS_DENIED as the status, before ListGpus
  // runs.
  ASSERT_FALSE(OpenKey(fixture.Scratch().Get(), Sub(L"0003"), KEY_WOW64_64KEY, &status));
  ASSERT_EQ(status, ERROR_ACCESS_DENIED);
  EXPECT_EQ(ListGpus(), (std::vector<Gpu>{Nvidia(L"A", L"0001", kGiB), Nvidia(L"B", L"0002")}));
}

// A listing of the real subkeys with extra names and a failure after a number of names.
struct ListingAnswer {
  std::vector<std::wstring> Extra; // listed first, whether they exist or not
  // SIZE_MAX means the listing never fails.
  size_t FailAfter = SIZE_MAX;
} g_listing;

// Returns the Extra names, then the real subkey names. When there are more than FailAfter names,
// it cuts them to FailAfter and reports ERROR_ACCESS_DENIED; with four subkeys and FailAfter 2 it
// returns 0000 and 0001 with a failure.
std::vector<std::wstring> FakeListSubkeys(HKEY key, LSTATUS *status) {
  std::vector<std::wstring> names = g_listing.Extra;
  for (const std::wstring &name : SubkeyNames(key))
    names.push_back(name);
  *status = ERROR_SUCCESS;
  if (names.size() > g_listing.FailAfter) {
    names.resize(g_listing.FailAfter);
    *status = ERROR_ACCESS_DENIED;
  }
  return names;
}

TEST(ListGpus, ListingThatFailsPartWayKeepsWhatWasFound) {
  RegistryFixture fixture;
  for (const wchar_t *name : {L"0000", L"0001", L"0002", L"0003"})
    Write(fixture.Scratch(), {name, name, L"PCI\\VEN_8086&DEV_A780"});
  g_listing = {{}, 2};
  ScopedSeam seam(GpuListingSeam(), {FakeListSubkeys});
  EXPECT_EQ(ListGpus(), (std::vector<Gpu>{{L"0000", L"Intel", L"VEN_8086&DEV_A780", 0},
                                          {L"0001", L"Intel", L"VEN_8086&DEV_A780", 0}}));
}

TEST(ListGpus, SubkeyGoneSinceTheListingIsSkipped) {
  RegistryFixture fixture;
  Write(fixture.Scratch(), {L"0001", L"B", L"PCI\\VEN_10DE&DEV_0002"});
  // 0000 is listed but never created; unlike a refused key, it is skipped and the walk goes on to
  // 0001.
  g_listing = {{L"0000"}};
  ScopedSeam seam(GpuListingSeam(), {FakeListSubkeys});
  EXPECT_EQ(ListGpus(), std::vector<Gpu>{Nvidia(L"B", L"0002")});
}

TEST(ListGpus, RunningOutOfMemoryAnywhereKeepsWhatWasFound) {
  RegistryFixture fixture;
  Write(fixture.Scratch(), {L"0000", L"A", L"PCI\\VEN_10DE&DEV_0001", kGiB});
  Write(fixture.Scratch(), {L"0001", L"A", L"PCI\\VEN_10DE&DEV_0001", 2 * kGiB});
  Write(fixture.Scratch(), {L"0002", L"B", L"PCI\\VEN_10DE&DEV_0002"});
  // found keeps the repeated A with 2 GiB; listed is what a complete walk returns once that repeat
  // is dropped.
  const std::vector<Gpu> found = {Nvidia(L"A", L"0001", kGiB), Nvidia(L"A", L"0001", 2 * kGiB), Nvidia(L"B", L"0002")};
  const std::vector<Gpu> listed = {found[0], found[2]};

  // Every allocation of the listing fails once, in turn, until one listing needs none to fail.
  bool duplicatesKept = false;
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE(testing::Message() << "allocation " << failAt << " fails");
    std::vector<Gpu> result;
    bool threw = false, failed;
    {
      AllocationWatch watch(failAt);
      // An exception of any type fails the test, so an allocation failure must be absorbed inside
      // ListGpus.
      try {
        result = ListGpus();
      } catch (...) {
        threw = true;
      }
      // Failed() is read before the watch goes out of scope, telling whether the chosen allocation
      // was reached.
      failed = watch.Failed();
    }
    ASSERT_FALSE(threw) << "ListGpus never fails";
    // No failure means failAt lay beyond the listing's last allocation, so the complete result
    // must appear and the loop ends.
    if (!failed) {
      EXPECT_EQ(result, listed);
      break;
    }
    // A walk that ends early gives the adapters before it; a failure while dropping the
    // duplicates leaves every adapter as found.
    const bool prefix = result.size() <= listed.size() && std::equal(result.begin(), result.end(), listed.begin());
    EXPECT_TRUE(prefix || result == found);
    duplicatesKept = duplicatesKept || result == found;
  }
  EXPECT_TRUE(duplicatesKept) << "some failure came while the duplicates were dropped";
}

TEST(ListGpus, ThousandInstances) {
  RegistryFixture fixture;
  std::vector<Gpu> expected;
  // Subkeys 0000 to 0999 come in groups of five. Each group adds an NVIDIA and an AMD adapter with
  // the same name, and both stay because their VenDev differs. The lower-case repeat with other
  // memory, the other vendor and the entry without a description add nothing, so 400 adapters are
  // expected.
  for (int i = 0; i < 1000; ++i) {
    // Room for four digits and the terminator; %04d pads, so 7 becomes 0007.
    wchar_t name[8];
    swprintf(name, 8, L"%04d", i);
    const std::wstring index = std::to_wstring(i / 5);
    switch (i % 5) {
    case 0: // a new adapter
      Write(fixture.Scratch(), {name, L"GPU " + index, L"PCI\\VEN_10DE&DEV_2684", static_cast<uint64_t>(i) * kGiB});
      expected.push_back(Nvidia(L"GPU " + index, L"2684", static_cast<int64_t>(i) * kGiB));
      break;
    case 1: // the same adapter again
      Write(fixture.Scratch(), {name, L"GPU " + index, L"pci\\ven_10de&dev_2684", 1});
      break;
    case 2: // another vendor
      Write(fixture.Scratch(), {name, L"QXL " + index, L"PCI\\VEN_1B36&DEV_0100", kGiB});
      break;
    case 3: // lower case, different device
      Write(fixture.Scratch(), {name, L"GPU " + index, L"pci\\ven_1002&dev_73bf"});
      expected.push_back({L"GPU " + index, L"AMD", L"VEN_1002&DEV_73BF", 0});
      break;
    case 4: // no description
      Write(fixture.Scratch(), {name, std::nullopt, L"PCI\\VEN_10DE&DEV_2684", kGiB});
      break;
    }
  }
  // Neither Configuration nor 10000 is four digits, so these otherwise valid entries are left out.
  Write(fixture.Scratch(), {L"Configuration", L"x", L"PCI\\VEN_10DE&DEV_2684"});
  Write(fixture.Scratch(), {L"10000", L"x", L"PCI\\VEN_10DE&DEV_2684"});
  EXPECT_EQ(ListGpus(), expected);
}

} // namespace
