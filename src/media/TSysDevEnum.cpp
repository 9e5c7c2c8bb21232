/*
 * Lists the devices of one category through the system device enumerator. For each device it keeps
 * a record read from the device's property bag and the device's moniker. SelectCategory fills
 * devices_ and monikers_ together, so index i of both refers to the same device. GetDeviceMoniker
 * and IsPresent instead run a fresh enumeration on every call. When ClassEnumerator returns null,
 * each caller treats it as a category with no devices.
 */
#include "media/TSysDevEnum.h"

#include <QString>

#include "media/RuntimeErrors.h"
#include "media/framework/ClassFactory.h"
#include "media/framework/Identifiers.h"

namespace media {
namespace {

constexpr std::size_t kMaxFriendlyName = 255;

std::shared_ptr<IEnumMoniker> ClassEnumerator(const GUID& category) {
  std::shared_ptr<ICreateDevEnum> devices;
  CoCreateInstance<ICreateDevEnum>(CLSID_SystemDeviceEnum, devices);
  std::shared_ptr<IEnumMoniker> monikers;
  // Only S_OK counts, so any other result, such as a category with nothing in it, yields null just
  // like a failed creation.
  if (!devices || devices->CreateClassEnumerator(category, monikers, 0) != S_OK) return nullptr;
  return monikers;
}

std::string Utf8(const VARIANT& value) {
  // Only a UTF-16 string variant gives text; a variant of any other kind gives an empty string.
  const auto* text = std::get_if<std::u16string>(&value);
  return text ? QString::fromStdU16String(*text).toStdString() : std::string();
}

TDeviceRecord ReadRecord(const MonikerPtr& moniker) {
  TDeviceRecord record;
  UnknownPtr storage;
  moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, storage);
  auto bag = Query<IPropertyBag>(storage);
  // Without a property bag, the device still gets a record, with an empty name and the default
  // CLSID.
  if (!bag) return record;
  VARIANT name, clsid;
  bag->Read(u"FriendlyName", name, nullptr);
  record.FriendlyName = CutUtf8(Utf8(name), kMaxFriendlyName);
  // A missing CLSID keeps the default. A present but unparsable one throws out of SelectCategory,
  // and this device then gets neither a record nor a moniker.
  if (bag->Read(u"CLSID", clsid, nullptr) == S_OK) {
    const std::string text = Utf8(clsid);
    auto parsed = GUID::Parse(text);
    if (!parsed) throw EConvertError("'" + text + "' is not a valid GUID value");
    record.CLSID = *parsed;
  }
  return record;
}

}  // namespace

std::string CutUtf8(const std::string& text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

TSysDevEnum::TSysDevEnum(const GUID& category) { SelectCategory(category); }

void TSysDevEnum::SelectCategory(const GUID& category) {
  category_ = category;
  devices_.clear();
  monikers_.clear();
  auto monikers = ClassEnumerator(category);
  if (!monikers) return;
  std::vector<MonikerPtr> one;
  // Takes one moniker per call; the loop ends on S_FALSE at the end of the list or on any failure.
  while (monikers->Next(1, one) == S_OK && !one.empty()) {
    // Null monikers are skipped for both vectors, which keeps them index-aligned.
    if (one.front()) {
      devices_.push_back(ReadRecord(one.front()));
      monikers_.push_back(one.front());
    }
    // Emptied between calls, so front() is always the moniker just returned.
    one.clear();
  }
}

TDeviceRecord TSysDevEnum::DeviceRecord(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= devices_.size())
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return devices_[static_cast<std::size_t>(index)];
}

MonikerPtr TSysDevEnum::GetDeviceMoniker(int index) const {
  // The bounds come from the snapshot. If devices have gone since then, Skip or Next fails and the
  // result is null.
  if (index < 0 || static_cast<std::size_t>(index) >= devices_.size()) return nullptr;
  auto monikers = ClassEnumerator(category_);
  if (!monikers) return nullptr;
  std::vector<MonikerPtr> one;
  MonikerPtr moniker;
  // Skips index entries and takes the next one: index 2 skips two and returns the third.
  if (monikers->Skip(static_cast<ULONG>(index)) == S_OK && monikers->Next(1, one) == S_OK && !one.empty())
    moniker = one.front();
  monikers->Reset();
  return moniker;
}

MonikerPtr TSysDevEnum::EnumeratedMoniker(int index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= monikers_.size()) return nullptr;
  return monikers_[static_cast<std::size_t>(index)];
}

bool TSysDevEnum::IsPresent(int index) const {
  const MonikerPtr wanted = EnumeratedMoniker(index);
  if (!wanted) return false;
  auto monikers = ClassEnumerator(category_);
  if (!monikers) return false;
  std::vector<MonikerPtr> one;
  while (monikers->Next(1, one) == S_OK && !one.empty()) {
    // Matches by identity rather than position, so a device still counts as present after others
    // were added or removed before it.
    if (one.front() && one.front()->IsEqual(wanted) == S_OK) return true;
    one.clear();
  }
  return false;
}

}  // namespace media
